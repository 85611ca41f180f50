// The selection's two ends, the keys and the mouse drag that move them.
#include "select/selection.h"

#include "edit/cursor_keys.h"
#include "document/window_buffer.h"
#include "edit/edit_mode.h"
#include "search/search_engine.h"
#include "view/line_layout.h"
#include "view/scrolling.h"

namespace {

constexpr UINT kDragScrollMs = 50;

bool HasCursor() { return editor.editMode != 0 && editor.cursor >= 0 && editor.cursor < editor.fileSize; }

// Scrolls the view as little as keeps the line of `at` on a whole row.
void ShowLineOf(HWND window, FileOffset at) {
    const int16_t lines = ComputePageLines();
    if (lines < 2) return;
    const FileOffset line = at / 16;
    FileOffset top = editor.topLine;
    if (line < top) top = line;
    else if (line > top + lines - 2) top = line - (lines - 2);
    if (top == editor.topLine) return;
    editor.topLine = top;
    SetScrollPos(window, SB_VERT, ScrollPosFor(top), TRUE);
}

// The byte under client point x, y, as a drag sees it: a point beside the
// columns takes the nearest byte of its row, a row above or below the page
// the nearest row; false with no byte there (past the end of the file it
// takes the last byte).
bool ByteAtPoint(int x, int y, FileOffset* at) {
    if (editor.charWidth == 0 || editor.charHeight == 0 || editor.fileSize <= 0) return false;
    const int c = x / editor.charWidth + editor.hScroll;
    int k;
    if (c >= TextColumn()) k = c - TextColumn();
    else k = (c - HexColumn() + 1) / 3;
    if (c >= TextColumn() - 2 && c < TextColumn()) k = 15;
    if (k < 0) k = 0;
    if (k > 15) k = 15;
    const int16_t lines = ComputePageLines();
    int r = y < 0 ? 0 : y / editor.charHeight;
    if (r < 1) r = 1;
    if (r > lines - 1) r = lines - 1 < 1 ? 1 : lines - 1;
    FileOffset offset = 16 * (editor.topLine + r - 1) + k;
    if (offset >= editor.fileSize) offset = editor.fileSize - 1;
    *at = offset;
    return true;
}

// Moves the far end of a drag to `at`; in edit mode the cursor goes along.
void DragTo(HWND window, FileOffset at) {
    if (at == editor.selectEnd) return;
    editor.selectEnd = at;
    if (HasCursor()) {
        editor.cursor = editor.markStart = at;
        editor.markLength = 1;
        editor.nibble = 0;
    }
    InvalidateClient(window);
}

}  // namespace

bool SelectionBounds(FileOffset* first, FileOffset* last) {
    if (editor.selectAnchor < 0 || editor.selectEnd < 0) return false;
    *first = editor.selectAnchor < editor.selectEnd ? editor.selectAnchor : editor.selectEnd;
    *last = editor.selectAnchor < editor.selectEnd ? editor.selectEnd : editor.selectAnchor;
    return true;
}

void SelectBytes(HWND window, FileOffset first, FileOffset last) {
    if (editor.fileSize <= 0) return;
    if (first < 0) first = 0;
    if (last >= editor.fileSize) last = editor.fileSize - 1;
    if (first > last) return;
    editor.selectAnchor = first;
    editor.selectEnd = last;
    if (HasCursor()) {
        editor.cursor = editor.markStart = last;
        editor.markLength = 1;
        editor.nibble = 0;
        KeepCursorShown();
        const FileOffset top = 16 * editor.topLine;
        if (!WindowCoversPage(top, ComputePageLines())) MoveWindowForTyping(top);
    } else {
        ShowLineOf(window, first);
    }
    InvalidateClient(window);
}

void ClearSelection(HWND window) {
    if (editor.selectAnchor < 0) return;
    editor.selectAnchor = editor.selectEnd = -1;
    InvalidateClient(window);
}

bool ExtendSelectionByKey(HWND window, uint16_t vk, bool control) {
    CursorMove move;
    if (!CursorMoveForKey(vk, control, &move) || editor.fileSize <= 0) return false;
    if (editor.searchRunning) return true;   // the screen shows the scan, not the selection
    if (HasCursor()) {
        if (editor.selectAnchor < 0) editor.selectAnchor = editor.cursor;
        MoveCursorTo(window, CursorMoveTarget(move));
        editor.selectEnd = editor.cursor;
        InvalidateClient(window);
        return true;
    }
    // Without a cursor the selection's far end moves, from the first byte
    // shown when nothing is selected yet.
    FileOffset from = editor.selectEnd;
    if (editor.selectAnchor < 0 || from < 0) {
        from = 16 * editor.topLine < editor.fileSize ? 16 * editor.topLine : editor.fileSize - 1;
        editor.selectAnchor = from;
        editor.selectEnd = from;
    }
    const CursorStep step = CursorMoveTargetFrom(move, from);
    if (step.topLine != editor.topLine) {
        editor.topLine = step.topLine;
        SetScrollPos(window, SB_VERT, ScrollPosFor(editor.topLine), TRUE);
    }
    editor.selectEnd = step.cursor;
    ShowLineOf(window, step.cursor);
    InvalidateClient(window);
    return true;
}

void SelectionMouseDown(HWND window, int x, int y, bool shift) {
    if (editor.searchRunning || y < editor.charHeight) return;   // the status row holds no byte
    FileOffset at;
    if (!ByteAtPoint(x, y, &at)) return;
    // Shift keeps where the selection (or the cursor) began.
    FileOffset anchor = at;
    if (shift && editor.selectAnchor >= 0) anchor = editor.selectAnchor;
    else if (shift && HasCursor()) anchor = editor.cursor;
    ClearSelection(window);
    editor.selectAnchor = editor.selectEnd = anchor;
    DragTo(window, at);
    editor.selectDragging = 1;
    SetCapture(window);
}

void SelectionMouseMove(HWND window, int x, int y) {
    if (!editor.selectDragging) return;
    const int16_t lines = ComputePageLines();
    // On the status row or above, on the page's last row or below: the page
    // scrolls, as a terminal at the screen's edge has nothing beyond it.
    const int8_t scroll = y < editor.charHeight ? -1 : y >= (lines - 1) * editor.charHeight ? 1 : 0;
    if (scroll != editor.dragScroll) {
        if (scroll != 0) SetTimer(window, kDragScrollTimer, kDragScrollMs, nullptr);
        else KillTimer(window, kDragScrollTimer);
        editor.dragScroll = scroll;
    }
    FileOffset at;
    if (ByteAtPoint(x, y, &at)) DragTo(window, at);
}

bool SelectionMouseUp(HWND window, int x, int y) {
    if (!editor.selectDragging) return false;
    editor.selectDragging = 0;
    if (editor.dragScroll != 0) KillTimer(window, kDragScrollTimer);
    editor.dragScroll = 0;
    ReleaseCapture();
    if (editor.selectAnchor == editor.selectEnd) {
        // A click: nothing selected.
        ClearSelection(window);
        return false;
    }
    return true;
}

void SelectionDragTimer(HWND window) {
    if (!editor.selectDragging || editor.dragScroll == 0) {
        KillTimer(window, kDragScrollTimer);
        return;
    }
    const FileOffset top = editor.topLine + editor.dragScroll;
    if (top < 0 || top > editor.lastTopLine) return;
    editor.topLine = top;
    SetScrollPos(window, SB_VERT, ScrollPosFor(top), TRUE);
    FileOffset at = editor.selectEnd + 16 * editor.dragScroll;
    if (at < 0) at = editor.selectEnd % 16;
    if (at >= editor.fileSize) at = editor.fileSize - 1;
    DragTo(window, at);
    InvalidateClient(window);
}

void EscapeCommand(HWND window) {
    if (editor.searchRunning || editor.selectAnchor < 0) StopSearchCommand(window);
    else ClearSelection(window);
}

void SelectAllCommand(HWND window) {
    if (editor.searchRunning || editor.fileSize <= 0) return;
    SelectBytes(window, 0, editor.fileSize - 1);
}
