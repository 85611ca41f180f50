// The search: a one-millisecond timer drives a scan of the file through the
// window buffer, at most two windows a tick.  The matcher carries its state
// in matchedCount from window to window, so every byte is examined once and
// nothing is re-read; on a mismatch it falls back along the pattern's own
// borders, so no occurrence is passed over.
#include "search/search_engine.h"

#include "document/status_text.h"
#include "document/window_buffer.h"
#include "edit/edit_mode.h"
#include "search/search_dialog.h"
#include "view/scrolling.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT kFindNextItem = 202;
constexpr UINT kStopSearchItem = 203;

// fallback[k - 1]: after k pattern bytes matched and a mismatch, how many
// of them still match (the longest proper border of the first k bytes,
// under BytesMatch's folding).  Built when a search starts.
int16_t fallback[256];

void SetSearchTimer() { editor.searchTimer = SetTimer(nullptr, 0, 1, nullptr); }

void KillSearchTimer() {
    if (editor.searchTimer != 0) KillTimer(nullptr, editor.searchTimer);
    editor.searchTimer = 0;
}

void BuildFallback() {
    int16_t border = 0;
    if (editor.scanLength > 0) fallback[0] = 0;
    for (int16_t i = 1; i < editor.scanLength; ++i) {
        while (border > 0 && !BytesMatch(editor.pattern[i], editor.pattern[border]))
            border = fallback[border - 1];
        if (BytesMatch(editor.pattern[i], editor.pattern[border])) ++border;
        fallback[i] = border;
    }
}

}  // namespace

bool BytesMatch(uint8_t fileByte, uint8_t patternByte) {
    if (editor.ignoreCase) {
        if (fileByte >= 'a' && fileByte <= 'z') fileByte -= 0x20;
        if (patternByte >= 'a' && patternByte <= 'z') patternByte -= 0x20;
    }
    return fileByte == patternByte;
}

void FindCommand(HWND window) {
    editor.searchRequest = 0;
    DLGPROC proc = MakeProcInstance(SearchDialogProc, editor.appInstance);
    DialogBox(editor.appInstance, "SEARCH", editor.mainWindow, proc);
    FreeProcInstance(proc);
    if (editor.fileSize == 0 || editor.searchRequest == 0) return;

    FileOffset start = (editor.searchFlags & kSearchEntireFile) ? 0 : editor.topLine * 16;
    if (editor.searchRequest == 2 && editor.foundAt != -1) start = editor.foundAt + 1;
    editor.searchStart = start;
    StartSearch(start);
}

void FindNextCommand(HWND window) {
    editor.searchRequest = 2;
    if (editor.foundAt == -1 || editor.fileSize == 0) return;
    editor.searchStart = editor.foundAt + 1;
    StartSearch(editor.searchStart);
}

void StopSearchCommand(HWND window) {
    if (!editor.searchRunning) return;
    editor.foundAt = -1;
    FinishSearch(true);
}

void StartSearch(FileOffset offset) {
    if (editor.searchRunning) KillSearchTimer();
    if (editor.gotoMarked) editor.markLength = 0;   // a search ends the mark of a Go to
    editor.gotoMarked = 0;
    LoadWindowAt(offset);
    editor.matchedCount = 0;
    editor.scanLength = editor.patternLength;
    BuildFallback();
    editor.searchRunning = 1;
    EnableMenuItem(editor.mainMenu, kStopSearchItem, MF_ENABLED);
    SetStatusMessage("Searching ...");
    InvalidateClient(editor.mainWindow);
    SetSearchTimer();
}

void SearchTick() {
    KillSearchTimer();
    SearchStep();
    SearchStep();
    if (editor.searchRunning) SetSearchTimer();
}

void SearchStep() {
    if (!editor.searchRunning) return;
    if (editor.windowBase >= editor.fileSize) {
        editor.foundAt = -1;
        FinishSearch(false);
        return;
    }
    editor.previousPercent = editor.percent;
    ComputePercent(editor.windowBase);
    if (editor.percent != editor.previousPercent) UpdateTitle();

    // The bytes of this window that lie in the file.
    FileOffset remaining = editor.fileSize - editor.windowBase;
    const int16_t end = remaining < kWindowSize ? static_cast<int16_t>(remaining) : kWindowSize;
    const uint8_t* window = editor.windowBuffer;
    const uint8_t* pattern = editor.pattern;
    const int16_t length = editor.scanLength;
    int16_t matched = editor.matchedCount;
    int16_t index = 0;

    // While nothing is matched, only a byte equal to the pattern's first can
    // start a match: memchr finds the next one, each byte still looked at
    // once.  A letter under case folding has two forms, so it goes by byte.
    const uint8_t first = pattern[0];
    const bool firstFolds = editor.ignoreCase && ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'));
    if (length == 0) {
        index = end;   // an empty pattern matches nowhere
    } else {
        for (; index < end; ++index) {
            if (matched == 0 && !firstFolds) {
                const void* next = std::memchr(window + index, first, static_cast<size_t>(end - index));
                if (!next) {
                    index = end;
                    break;
                }
                index = static_cast<int16_t>(static_cast<const uint8_t*>(next) - window);
            }
            const uint8_t byte = window[index];
            while (matched > 0 && !BytesMatch(byte, pattern[matched])) matched = fallback[matched - 1];
            if (!BytesMatch(byte, pattern[matched])) continue;
            if (++matched == length) {
                editor.scanIndex = index;
                editor.matchedCount = matched;
                editor.foundAt = editor.windowBase + index + 1 - length;
                FinishSearch(false);
                return;
            }
        }
    }
    editor.scanIndex = index;
    editor.matchedCount = matched;
    if (editor.searchRunning && editor.windowBase < editor.fileSize)
        LoadWindowAt(editor.windowBase + editor.scanIndex);
}

void FinishSearch(bool aborted) {
    KillSearchTimer();
    if (aborted || editor.foundAt < 0) {
        snprintf(editor.statusMessage, sizeof editor.statusMessage, "%s",
                 aborted ? "Search aborted" : "Not found");
        EnableMenuItem(editor.mainMenu, kFindNextItem, MF_GRAYED);
        editor.findNextEnabled = 0;
    } else {
        snprintf(editor.statusMessage, sizeof editor.statusMessage, "Found at: %llx",
                 static_cast<unsigned long long>(editor.foundAt));
        editor.markStart = editor.foundAt;
        editor.markLength = editor.patternLength;
        editor.topLine = editor.foundAt / 16;
        // In edit mode typing goes on at the match, in the column chosen.
        if (editor.editMode != 0) {
            editor.cursor = editor.foundAt;
            editor.nibble = 0;
        }
        ComputePercent(editor.windowBase);
        SetScrollPos(editor.mainWindow, SB_VERT, ScrollPosFor(editor.topLine), TRUE);
        if (editor.editMode != 0) KeepCursorShown();
        EnableMenuItem(editor.mainMenu, kFindNextItem, MF_ENABLED);
        editor.findNextEnabled = 1;
    }
    SetStatusMessage(editor.statusMessage);
    editor.searchRunning = 0;
    EnableMenuItem(editor.mainMenu, kStopSearchItem, MF_GRAYED);
    InvalidateClient(editor.mainWindow);
}
