// The scan in pieces: each piece reads the pattern's length less one byte
// past its end, so a match across two pieces is found in the first.
#include "select/match_scan.h"

#include "select/file_bytes.h"

#include <cstring>

namespace {

constexpr int32_t kPieceBytes = 64 * 1024;
constexpr int kPiecesBetweenAsks = 16;
uint8_t piece[kPieceBytes + 256];

FileOffset firstFound = -1;
bool KeepFirst(FileOffset at, FileOffset) {
    firstFound = at;
    return false;
}

// How many times the pattern of `length` exact bytes at `found` repeats,
// touching, within the piece's first `limit` bytes: as long as each byte
// equals the one a pattern's length before it.
FileOffset Repeats(int32_t found, int32_t length, int32_t limit) {
    constexpr int32_t kChunk = 4096;
    int32_t end = found + length;
    while (end + kChunk <= limit && memcmp(piece + end, piece + end - length, kChunk) == 0) end += kChunk;
    while (end < limit && piece[end] == piece[end - length]) ++end;
    return (end - found) / length;
}

}  // namespace

bool ScanShownMatches(const BytePattern& pattern, FileOffset from, bool (*onMatches)(FileOffset at, FileOffset count),
                      bool (*goOn)(FileOffset reached)) {
    if (pattern.length <= 0 || from < 0) return true;
    const FileOffset lastStart = editor.fileSize - pattern.length;
    FileOffset next = from;   // the first start the next match may have
    int pieces = 0;
    for (FileOffset at = from; at <= lastStart; at += kPieceBytes) {
        if (goOn && ++pieces % kPiecesBetweenAsks == 0 && !goOn(at)) return false;
        const FileOffset starts = lastStart - at + 1 < kPieceBytes ? lastStart - at + 1 : kPieceBytes;
        const size_t count = static_cast<size_t>(starts + pattern.length - 1);
        if (!ReadShownBytes(at, piece, count)) return true;
        for (FileOffset start = next > at ? next - at : 0; start < starts;) {
            const int32_t found =
                FindFirstMatch(pattern, piece, static_cast<int32_t>(start), static_cast<int32_t>(starts - 1));
            if (found < 0) break;
            const FileOffset repeats =
                pattern.plain ? Repeats(found, pattern.length, static_cast<int32_t>(count)) : 1;
            if (!onMatches(at + found, repeats)) return true;
            start = found + repeats * pattern.length;
            next = at + start;
        }
    }
    return true;
}

FileOffset FindShownMatch(const BytePattern& pattern, FileOffset from, bool (*goOn)(FileOffset reached)) {
    firstFound = -1;
    return ScanShownMatches(pattern, from, KeepFirst, goOn) ? firstFound : kScanStopped;
}
