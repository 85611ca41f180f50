// The scan in pieces: each piece reads the pattern's length less one byte
// past its end, so a match across two pieces is found in the first.
#include "select/match_scan.h"

#include "select/file_bytes.h"

namespace {

constexpr int32_t kPieceBytes = 64 * 1024;
constexpr int kPiecesBetweenAsks = 16;
uint8_t piece[kPieceBytes + 256];

}  // namespace

FileOffset FindShownMatch(const BytePattern& pattern, FileOffset from, bool (*goOn)(FileOffset reached)) {
    if (pattern.length <= 0 || from < 0) return -1;
    const FileOffset lastStart = editor.fileSize - pattern.length;
    int pieces = 0;
    for (FileOffset at = from; at <= lastStart; at += kPieceBytes) {
        if (goOn && ++pieces % kPiecesBetweenAsks == 0 && !goOn(at)) return kScanStopped;
        const FileOffset starts = lastStart - at + 1 < kPieceBytes ? lastStart - at + 1 : kPieceBytes;
        const size_t count = static_cast<size_t>(starts + pattern.length - 1);
        if (!ReadShownBytes(at, piece, count)) return -1;
        const int32_t found = FindFirstMatch(pattern, piece, 0, static_cast<int32_t>(starts - 1));
        if (found >= 0) return at + found;
    }
    return -1;
}
