// Finding the matches on the page with the search's own scanner, so that
// the page marks exactly what Find Next and Find Previous would stop at.
#include "search/page_matches.h"

#include "search/search_engine.h"

#include <algorithm>
#include <cstring>

bool MarkPageMatches(FileOffset first, FileOffset last, uint8_t* marked) {
    const FileOffset base = editor.windowBase;
    const FileOffset held = std::min<FileOffset>(base + kWindowSize, editor.fileSize);
    first = std::max(first, base);
    last = std::min(last, held - 1);
    if (first > last) return false;
    std::memset(marked + (first - base), 0, static_cast<size_t>(last - first + 1));
    const int32_t length = editor.patternLength;
    if (length == 0) return false;

    const BytePattern pattern = CurrentPattern();
    // Matches that start before the page may reach into it.
    int32_t from = static_cast<int32_t>(std::max(base, first - length + 1) - base);
    const int32_t lastStart = static_cast<int32_t>(std::min(last, held - length) - base);
    const int32_t pageFirst = static_cast<int32_t>(first - base), pageEnd = static_cast<int32_t>(last - base) + 1;
    int32_t markedTo = pageFirst;   // bytes before it are marked already, or off the page
    bool any = false;
    for (int32_t at; (at = FindFirstMatch(pattern, editor.windowBuffer, from, lastStart)) >= 0; from = at + 1) {
        const int32_t end = std::min(at + length, pageEnd);
        for (int32_t i = std::max(at, markedTo); i < end; ++i) marked[i] = 1;
        markedTo = std::max(markedTo, end);
        any = any || end > std::max(at, pageFirst);
    }
    return any;
}
