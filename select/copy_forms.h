// The texts a copy of bytes can take: hex pairs, plain hex, a C array,
// Base64, or text with escapes.  The bytes may come in pieces (a copy runs
// window by window), so a writer keeps what one piece leaves for the next.
#pragma once

#include <cstddef>
#include <cstdint>

enum CopyForm : uint8_t {
    kCopyHexPairs,   // de ad be ef
    kCopyPlainHex,   // deadbeef
    kCopyCArray,     // unsigned char data[4] = { 0xde, ... };
    kCopyBase64,     // 3q2+7w==
    kCopyText,       // printable bytes as they are, others as \xNN
};

struct CopyWriter {
    CopyForm form = kCopyHexPairs;
    uint64_t total = 0;     // bytes the whole copy holds
    uint64_t written = 0;   // bytes formatted so far
    uint8_t carry[3] = {};  // Base64: the bytes of a group not yet complete
    uint8_t carried = 0;
};

// The most characters a piece of `count` bytes, or the end, can give.
constexpr size_t CopyPieceCapacity(size_t count) { return 6 * count + count / 2 + 64; }

void BeginCopy(CopyWriter& writer, CopyForm form, uint64_t total);
// Formats the next `count` bytes into `out`; returns the characters written.
size_t FormatCopyPiece(CopyWriter& writer, const uint8_t* bytes, size_t count, char* out);
// The end of the text (Base64 padding, the C array's close).
size_t FinishCopy(CopyWriter& writer, char* out);
