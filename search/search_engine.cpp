// The search: a one-millisecond timer drives a scan of the file through the
// window buffer.  A tick scans two windows, then more while less than
// kTickBudgetMs have passed, so the scan goes at the speed of the reads and
// the interface still answers between ticks.  Consecutive windows overlap
// by the pattern's length less one byte, so every match lies whole in some
// window and each start offset is tried once, in either direction.
#include "search/search_engine.h"

#include "document/status_text.h"
#include "document/window_buffer.h"
#include "edit/edit_mode.h"
#include "search/search_dialog.h"
#include "view/scrolling.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr UINT kFindNextItem = 202;
constexpr UINT kStopSearchItem = 203;

// How long a tick goes on scanning after its first two windows.  A build
// for comparison may set it to 0: two windows a tick.
#ifndef QUILLON_SEARCH_TICK_MS
#define QUILLON_SEARCH_TICK_MS 4
#endif
constexpr DWORD kTickBudgetMs = QUILLON_SEARCH_TICK_MS;
// A bound for a clock that does not move while a tick runs (a test's).
constexpr int kMostWindowsPerTick = 2048;
// The view follows the scan at about 60 frames a second, no more often.
constexpr DWORD kFrameMs = 16;
DWORD lastShownMs = 0;

constexpr uint8_t kForwards = 0;
constexpr uint8_t kBackwards = 1;
constexpr uint8_t kCounting = 2;

// The pattern as the scan uses it, made when a search starts.
BytePattern scanPattern;

void SetSearchTimer() { editor.searchTimer = SetTimer(nullptr, 0, 1, nullptr); }

void KillSearchTimer() {
    if (editor.searchTimer != 0) KillTimer(nullptr, editor.searchTimer);
    editor.searchTimer = 0;
}

// Window arithmetic treats an empty pattern as one byte long; it matches
// nowhere all the same.
int32_t SpanLength() { return std::max<int32_t>(editor.scanLength, 1); }

// The window that holds every match starting from `last` back as far as
// the window reaches: it ends with the last such match's last byte.
FileOffset BackwardWindowBase(FileOffset last) {
    const FileOffset end = std::min<FileOffset>(editor.fileSize, last + SpanLength());
    return std::max<FileOffset>(0, end - kWindowSize);
}

void BeginScan(uint8_t kind, FileOffset next, FileOffset windowAt) {
    if (editor.searchRunning) KillSearchTimer();
    if (editor.gotoMarked) editor.markLength = 0;   // a search ends the mark of a Go to
    editor.gotoMarked = 0;
    LoadWindowAt(windowAt);
    editor.scanLength = editor.patternLength;
    scanPattern = CurrentPattern();
    editor.searchKind = kind;
    editor.scanNext = next;
    editor.matchTotal = 0;
    editor.pageMarks = 1;
    editor.searchRunning = 1;
    EnableMenuItem(editor.mainMenu, kStopSearchItem, MF_ENABLED);
    SetStatusMessage(kind == kCounting ? "Counting ..." : "Searching ...");
    InvalidateClient(editor.mainWindow);
    SetSearchTimer();
}

void ShowProgress() {
    editor.previousPercent = editor.percent;
    ComputePercent(editor.windowBase);
    if (editor.percent != editor.previousPercent) UpdateTitle();
}

// The bytes of the window that lie in the file.
int32_t WindowBytes() {
    return static_cast<int32_t>(std::min<FileOffset>(kWindowSize, editor.fileSize - editor.windowBase));
}

void StepForward() {
    const FileOffset base = editor.windowBase;
    const int32_t bytes = WindowBytes();
    const bool reachesEnd = base + bytes >= editor.fileSize;
    int32_t from = static_cast<int32_t>(editor.scanNext - base);
    const int32_t last = bytes - SpanLength();
    for (;;) {
        const int32_t at = FindFirstMatch(scanPattern, editor.windowBuffer, from, last);
        if (at < 0) break;
        if (editor.searchKind != kCounting) {
            editor.foundAt = base + at;
            FinishSearch(false);
            return;
        }
        ++editor.matchTotal;
        from = at + 1;
    }
    if (reachesEnd) {
        if (editor.searchKind != kCounting) editor.foundAt = -1;
        FinishSearch(false);
        return;
    }
    editor.scanNext = base + last + 1;
    LoadWindowAt(editor.scanNext);
}

void StepBackward() {
    const FileOffset base = editor.windowBase;
    const int32_t last = static_cast<int32_t>(std::min<FileOffset>(editor.scanNext - base, WindowBytes() - SpanLength()));
    const int32_t at = FindLastMatch(scanPattern, editor.windowBuffer, 0, last);
    if (at >= 0) {
        editor.foundAt = base + at;
        FinishSearch(false);
        return;
    }
    if (base == 0) {
        editor.foundAt = -1;
        FinishSearch(false);
        return;
    }
    editor.scanNext = base - 1;
    LoadWindowAt(BackwardWindowBase(editor.scanNext));
}

void FormatCount(char* out, size_t size, FileOffset count) {
    char digits[32];
    FormatThousands(digits, sizeof digits, count);
    snprintf(out, size, "%s %s", digits, count == 1 ? "match" : "matches");
}

}  // namespace

BytePattern CurrentPattern() {
    BytePattern pattern;
    pattern.bytes = editor.pattern;
    pattern.anyBits = editor.patternAnyBits;
    pattern.length = editor.patternLength;
    pattern.ignoreCase = editor.ignoreCase != 0;
    PreparePattern(&pattern);
    return pattern;
}

void FindCommand(HWND window) {
    editor.searchRequest = 0;
    DLGPROC proc = MakeProcInstance(SearchDialogProc, editor.appInstance);
    DialogBox(editor.appInstance, "SEARCH", editor.mainWindow, proc);
    FreeProcInstance(proc);
    if (editor.fileSize == 0 || editor.searchRequest == 0) return;
    if (editor.searchRequest == 3) {
        StartCount();
        return;
    }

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

// Back from the byte before the last match, or without one from the byte
// before the top line.
void FindPreviousCommand(HWND window) {
    if (editor.fileSize == 0) return;
    editor.searchStart = (editor.foundAt != -1 ? editor.foundAt : editor.topLine * 16) - 1;
    StartSearchBackward(editor.searchStart);
}

void CountCommand(HWND window) {
    if (editor.fileSize == 0) return;
    StartCount();
}

void LeaveSearchOfThisFile(HWND window) {
    StopSearchCommand(window);
    editor.pageMarks = 0;
}

void StopSearchCommand(HWND window) {
    if (!editor.searchRunning) return;
    editor.foundAt = -1;
    FinishSearch(true);
}

void StartSearch(FileOffset offset) { BeginScan(kForwards, offset, offset); }

void StartSearchBackward(FileOffset last) {
    BeginScan(kBackwards, last, last < 0 ? 0 : BackwardWindowBase(last));
}

void StartCount() { BeginScan(kCounting, 0, 0); }

void SearchTick() {
    KillSearchTimer();
    const DWORD start = GetTickCount();
    for (int windows = 0; editor.searchRunning && windows < kMostWindowsPerTick; ++windows) {
        if (windows >= 2 && GetTickCount() - start >= kTickBudgetMs) break;
        SearchStep();
    }
    if (!editor.searchRunning) return;
    // Every window read asks for a paint: one that would come less than a
    // frame after the last is not made, and a later tick's is.
    const DWORD now = GetTickCount();
    if (now - lastShownMs < kFrameMs)
        ValidateRect(editor.mainWindow, nullptr);
    else
        lastShownMs = now;
    SetSearchTimer();
}

void SearchStep() {
    if (!editor.searchRunning) return;
    const bool backwards = editor.searchKind == kBackwards;
    if (backwards ? editor.scanNext < 0 : editor.scanNext >= editor.fileSize) {
        if (editor.searchKind != kCounting) editor.foundAt = -1;
        FinishSearch(false);
        return;
    }
    // The window the scan has reached, should anything have moved it.
    const FileOffset window = backwards ? BackwardWindowBase(editor.scanNext) : editor.scanNext;
    if (editor.windowBase != window) LoadWindowAt(window);
    ShowProgress();
    if (backwards)
        StepBackward();
    else
        StepForward();
}

void FinishSearch(bool aborted) {
    KillSearchTimer();
    if (!aborted && editor.searchKind == kCounting) {
        FormatCount(editor.statusMessage, sizeof editor.statusMessage, editor.matchTotal);
    } else if (aborted || editor.foundAt < 0) {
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
