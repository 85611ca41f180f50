// The view's position: scroll requests, the scroll bars, resizing and the
// navigation keys (which only post scroll requests).
#include "view/scrolling.h"

#include "document/status_text.h"
#include "document/window_buffer.h"
#include "search/search_engine.h"
#include "view/line_layout.h"

#include <cstring>

namespace {

constexpr int16_t kMostPageLines = 1023;
constexpr int kLinesPerUnitLimit = 32768;

int16_t ClampToShort(int value) {
    if (value < 0) return 0;
    return static_cast<int16_t>(value > INT16_MAX ? INT16_MAX : value);
}

// a · b ÷ c for a, b ≥ 0 and c > 0, rounded down or up: the product of a
// line and a bar position can pass 64 bits.
int64_t Scaled(int64_t a, int64_t b, int64_t c, bool roundUp) {
    const __int128 product = static_cast<__int128>(a) * b;
    return static_cast<int64_t>((product + (roundUp ? c - 1 : 0)) / c);
}

// The bar's range for the lines per unit, before a 16-bit bar's limit.
FileOffset RangeForScale() {
    if (editor.scrollScale == 1) return editor.lastTopLine;
    return editor.fileSize / (16 * editor.scrollScale) + 1;
}

// True when the range was cut to 32767 positions.
bool RangeIsCut() { return RangeForScale() > INT16_MAX; }

// The line a thumb position shows.  On a cut range the positions spread
// over 0 ... lastTopLine, the last one showing the last page; rounding up
// makes ScrollPosFor give the position back.
FileOffset LineForScrollPos(int16_t pos) {
    if (!RangeIsCut()) return pos * editor.scrollScale;
    if (pos <= 0) return 0;
    return Scaled(pos, editor.lastTopLine, editor.scrollMax, true);
}

// Whether the view's latest move came from a key, and the scroll requests
// the keyboard posted that have not arrived yet.
bool viewMovedByKey = false;
int keyScrollsPosted = 0;

// A move of one line that leaves the rest of the page as it is (no cursor,
// mark or message goes, no match marks, the new page in the window): the
// rows on the screen move by the line and only the one that comes in is
// painted.  Anything else paints the whole client area.
void ShowNewTop(HWND window, FileOffset old, bool pageChanged) {
    const FileOffset moved = editor.topLine - old;
    if (pageChanged || (moved != 1 && moved != -1) || editor.pageMarks || editor.committing ||
        editor.searchRunning || editor.charHeight == 0 ||
        !WindowCoversPage(editor.topLine * 16, editor.pageLines)) {
        InvalidateClient(window);
        return;
    }
    // The hex rows: the status row above them stays.
    const RECT rows = {editor.clientRect.left, static_cast<int16_t>(editor.clientRect.top + editor.charHeight),
                       editor.clientRect.right, editor.clientRect.bottom};
    ScrollWindow(window, 0, static_cast<int>(-moved * editor.charHeight), &rows, nullptr);
}

}  // namespace

void NoteViewMovedByKey() { viewMovedByKey = true; }

bool TakeViewMovedByKey() {
    const bool byKey = viewMovedByKey;
    viewMovedByKey = false;
    return byKey;
}

void InvalidateClient(HWND window) {
    RECT rect = {editor.clientRect.left, editor.clientRect.top, editor.clientRect.right,
                 editor.clientRect.bottom};
    InvalidateRect(window, &rect, TRUE);
}

void ReadClientRect(HWND window) {
    RECT rect;
    GetClientRect(window, &rect);
    editor.clientRect = {ClampToShort(rect.left), ClampToShort(rect.top), ClampToShort(rect.right),
                         ClampToShort(rect.bottom)};
}

int16_t ComputePageLines() {
    if (editor.charHeight == 0) return 0;
    const unsigned lines = static_cast<uint16_t>(editor.clientRect.bottom) / editor.charHeight;
    return static_cast<int16_t>(lines > static_cast<unsigned>(kMostPageLines) ? kMostPageLines : lines);
}

// On a cut range the lines 0 ... lastTopLine spread evenly over the bar.  A
// topLine set past lastTopLine (go-to, a found match) may give more than a
// 16-bit position holds: such a line stays at the bar's end.
int16_t ScrollPosFor(FileOffset line) {
    const int64_t pos = RangeIsCut() && editor.lastTopLine > 0
                            ? Scaled(line, editor.scrollMax, editor.lastTopLine, false)
                            : line / editor.scrollScale;
    return static_cast<int16_t>(pos > INT16_MAX ? INT16_MAX : pos);
}

void ComputeScrollRanges() {
    editor.lastTopLine = editor.fileSize / 16 - editor.pageLines + 2;
    if (editor.lastTopLine < 0) editor.lastTopLine = 0;
    // Every line's first byte must be an offset: only a file within a few
    // lines of the largest size has rows past its end that would not be.
    if (editor.lastTopLine > INT64_MAX / 16) editor.lastTopLine = INT64_MAX / 16;
    if (editor.lastTopLine < kLinesPerUnitLimit)
        editor.scrollScale = 1;
    else
        editor.scrollScale = editor.lastTopLine / kLinesPerUnitLimit + 1;
    FileOffset range = RangeForScale();
    // A 16-bit bar cannot count further; the thumb never needs more.
    if (range > INT16_MAX) range = INT16_MAX;
    editor.scrollMax = static_cast<int16_t>(range <= 0 ? 1 : range);
    SetScrollRange(editor.mainWindow, SB_VERT, 0, editor.scrollMax, TRUE);
    SetScrollPos(editor.mainWindow, SB_VERT, ScrollPosFor(editor.topLine), TRUE);
}

void HandleKeyDown(HWND window, WPARAM wParam, LPARAM lParam) {
    // While a byte is being edited no key scrolls.
    if (editor.editMode != 0 && editor.cursor >= 0) return;
    UINT message = WM_VSCROLL;
    WPARAM code;
    switch (LOBYTE(wParam)) {
    case VK_UP: code = SB_LINEUP; break;
    case VK_DOWN: code = SB_LINEDOWN; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_BOTTOM; break;   // this program's line 0
    case VK_END: code = SB_TOP; break;       // this program's last line
    case VK_LEFT: message = WM_HSCROLL; code = SB_LINELEFT; break;
    case VK_RIGHT: message = WM_HSCROLL; code = SB_LINERIGHT; break;
    default: return;
    }
    if (message == WM_VSCROLL && PostMessage(window, message, code, 0)) ++keyScrollsPosted;
    if (message == WM_HSCROLL) PostMessage(window, message, code, 0);
}

void HandleHScroll(HWND window, WPARAM wParam, LPARAM lParam) {
    const int16_t old = editor.hScroll;
    int value = editor.hScroll;
    switch (wParam) {
    case 7: value = 0; break;
    case 6: value = editor.hScrollMax; break;
    case 1: if (value < editor.hScrollMax) ++value; break;
    case 0: if (value > 0) --value; break;
    case 3: value += 10; if (value > editor.hScrollMax) value = editor.hScrollMax; break;
    case 2: value -= editor.hScrollMax; if (value < 0) value = 0; break;
    case 4: value = static_cast<int16_t>(LOWORD(lParam)); break;
    default: break;
    }
    editor.hScroll = static_cast<int16_t>(value);
    if (editor.hScroll == old) return;
    SetScrollPos(window, SB_HORZ, editor.hScroll, TRUE);
    InvalidateClient(window);
}

void HandleVScroll(HWND window, WPARAM wParam, LPARAM lParam) {
    // The keyboard's requests arrive in the order they were posted, before
    // any later input.
    viewMovedByKey = keyScrollsPosted > 0;
    if (keyScrollsPosted > 0) --keyScrollsPosted;
    if (editor.searchRunning) {
        editor.foundAt = -1;
        FinishSearch(true);
    }
    // The cursor is dropped, and its highlight and caret go from the screen
    // even when the view does not move; so does the mark of a Go to.
    bool dropped = false;
    if (editor.editMode != 0 && editor.cursor >= 0) {
        editor.cursor = -1;
        editor.markLength = 0;
        dropped = true;
    }
    if (editor.gotoMarked) {   // the byte gone to is marked until the view moves on
        editor.markLength = 0;
        editor.gotoMarked = 0;
        dropped = true;
    }
    char statusWas[sizeof editor.statusRow];
    std::memcpy(statusWas, editor.statusRow, sizeof statusWas);
    SetStatusMessage("");
    const bool statusChanged = std::memcmp(statusWas, editor.statusRow, sizeof statusWas) != 0;
    const FileOffset old = editor.topLine;
    editor.pageLines = ComputePageLines();
    FileOffset top = editor.topLine;
    switch (wParam) {
    case 7: top = 0; break;
    case 6: top = editor.lastTopLine; break;
    case 1: if (top < editor.lastTopLine) ++top; break;
    case 0: if (top > 0) --top; break;
    case 3: top += editor.pageLines - 1; if (top > editor.lastTopLine) top = editor.lastTopLine; break;
    case 2: top -= editor.pageLines - 1; if (top < 0) top = 0; break;
    case 4:
        top = LineForScrollPos(static_cast<int16_t>(LOWORD(lParam)));
        if (top > editor.lastTopLine) top = editor.lastTopLine;
        break;
    default: break;
    }
    if (top < 0) top = 0;
    editor.topLine = top;
    if (editor.topLine != old) SetScrollPos(window, SB_VERT, ScrollPosFor(editor.topLine), TRUE);
    if (editor.topLine != old) ShowNewTop(window, old, dropped || statusChanged);
    else if (dropped) InvalidateClient(window);
}

void HandleSize(HWND window, WPARAM wParam, LPARAM lParam) {
    ReadClientRect(window);
    editor.pageLines = ComputePageLines();
    ComputeScrollRanges();
    ComputeHorizontalRange(window);
}

void ComputeHorizontalRange(HWND window) {
    if (editor.charWidth == 0) return;   // the font is not measured yet
    editor.hScrollMax =
        static_cast<int16_t>(LineColumns() - static_cast<uint16_t>(editor.clientRect.right) / editor.charWidth);
    if (editor.hScrollMax <= 0) {
        editor.hScrollMax = 0;
        editor.hScroll = 0;
        InvalidateClient(window);
    }
    SetScrollRange(window, SB_HORZ, 0, editor.hScrollMax, TRUE);
}
