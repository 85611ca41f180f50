// Edit mode: the View mode item, the cursor placed by clicks, typed bytes
// stored in the window buffer, and the caret.
#include "edit/edit_mode.h"

#include "document/window_buffer.h"
#include "edit/typed_bytes.h"
#include "search/search_engine.h"
#include "view/paint_view.h"
#include "view/scrolling.h"

namespace {

constexpr int kHexFirst = 9;
constexpr int kHexLast = 56;
constexpr int kTextFirst = 59;
constexpr int kTextLast = 74;
constexpr uint8_t kBackspace = 8;

// The value of a hex digit, or -1.
int HexDigitValue(uint8_t ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// A running search scans the window it has loaded: moving the window under
// it would make it skip or repeat bytes, so a move for typing stops it
// first, as a vertical scroll does.
void MoveWindowForTyping(FileOffset base) {
    if (editor.searchRunning) {
        editor.foundAt = -1;
        FinishSearch(true);
    }
    LoadWindowAt(base);
}

// A cursor can lie outside the window (placed against a view not yet
// painted, or while a search shows another window): move the window to it
// first, from the view's first line when that reaches the cursor, so the
// next paint need not move it again.  False when no cursor is left to store at.
bool BringCursorIntoWindow() {
    if (WindowCovers(editor.cursor, editor.cursor)) return true;
    const FileOffset viewStart = editor.topLine * 16;
    FileOffset base = editor.cursor - editor.cursor % 16;
    if (viewStart <= editor.cursor && editor.cursor - viewStart < kWindowSize) base = viewStart;
    MoveWindowForTyping(base);
    // The save question's modal loop may have dropped the cursor meanwhile.
    return editor.editMode != 0 && editor.cursor >= 0 && editor.cursor < editor.fileSize &&
           WindowCovers(editor.cursor, editor.cursor);
}

void StoreAtCursor(uint8_t value) {
    RememberTypedByte(editor.cursor, editor.editMode == 1 && editor.nibble == 0);
    editor.windowBuffer[editor.cursor - editor.windowBase] = value;
    editor.modified = 1;
}

}  // namespace

void ShowModeBitmap(HWND window, HBITMAP bitmap) {
    ModifyMenu(editor.mainMenu, 204, MF_BYCOMMAND | MF_BITMAP, 204, bitmap);
    DrawMenuBar(window);
}

void ToggleEditMode(HWND window) {
    if (editor.searchRunning) return;
    if (editor.editMode != 0) {
        editor.editMode = 0;
        HideCaret(window);
        ShowModeBitmap(window, editor.viewBitmap);
        CommitWindow();
        editor.cursor = -1;
        editor.markLength = 0;
        InvalidateClient(window);
        return;
    }
    if (editor.fileSize <= 0) return;
    if (editor.readOnly) {
        MessageBox(window, "Error: The file is read only", editor.versionCaption, MB_OK);
        return;
    }
    editor.editMode = 1;
    ShowCaret(window);
    ShowModeBitmap(window, editor.editBitmap);
    // The window's first byte, kept inside the file: after a search that ran
    // to the end the window may start at the end of the file.
    editor.cursor = editor.windowBase < editor.fileSize ? editor.windowBase : editor.fileSize - 1;
    editor.markStart = editor.cursor;
    editor.markLength = 1;
    InvalidateClient(window);
}

void PlaceCursorAtClick(HWND window, int x, int y) {
    if (editor.editMode == 0) return;
    if (x < 0 || y < 0 || editor.charWidth == 0 || editor.charHeight == 0) return;
    const int c = x / editor.charWidth + editor.hScroll;
    const int r = y / editor.charHeight;
    int k;
    uint8_t newNibble = 0;
    uint8_t newMode;
    if (c >= kHexFirst && c <= kHexLast) {
        k = (c - kHexFirst) / 3;
        const int p = (c - kHexFirst) % 3;
        if (p == 0) return;   // the blank before the pair
        newNibble = static_cast<uint8_t>(p - 1);
        newMode = 1;
    } else if (c >= kTextFirst && c <= kTextLast) {
        k = c - kTextFirst;
        newMode = 2;
    } else {
        return;
    }
    if (r == 0) return;   // the status row
    const int64_t offset = 16 * (static_cast<int64_t>(editor.topLine) + r - 1) + k;
    if (offset >= editor.fileSize) return;
    editor.cursor = static_cast<FileOffset>(offset);
    editor.markStart = editor.cursor;
    editor.markLength = 1;
    editor.editMode = newMode;
    editor.nibble = newNibble;
    InvalidateClient(window);
}

void EnterCharacter(HWND window, uint8_t ch) {
    if (editor.editMode == 0 || editor.cursor < 0 || editor.cursor >= editor.fileSize) return;
    if (ch == kBackspace) {
        if (TakeBackTypedByte()) InvalidateClient(window);
        return;
    }
    if (editor.editMode == 2) {
        if (!IsShownByte(ch) || !BringCursorIntoWindow()) return;
        StoreAtCursor(ch);
        AdvanceCursor();
        InvalidateClient(window);
        return;
    }
    const int v = HexDigitValue(ch);
    if (v < 0 || !BringCursorIntoWindow()) return;
    const uint8_t b = editor.windowBuffer[editor.cursor - editor.windowBase];
    StoreAtCursor(static_cast<uint8_t>(editor.nibble == 0 ? v * 16 + b % 16 : b - b % 16 + v));
    editor.nibble = editor.nibble == 0 ? 1 : 0;
    if (editor.nibble == 0) AdvanceCursor();
    InvalidateClient(window);
}

void AdvanceCursor() {
    if (editor.cursor >= editor.fileSize - 1) return;   // stays on the last byte
    ++editor.cursor;
    editor.markStart = editor.cursor;
    editor.markLength = 1;
    editor.screenTop = 16 * editor.topLine;
    editor.pageLines = ComputePageLines();
    // The view follows once the cursor passes the first byte below the last
    // complete row.
    if (editor.cursor > static_cast<int64_t>(editor.screenTop) + 16 * (editor.pageLines - 1) &&
        editor.topLine < editor.lastTopLine) {
        ++editor.topLine;
        editor.screenTop = 16 * editor.topLine;
        SetScrollPos(editor.mainWindow, SB_VERT, ScrollPosFor(editor.topLine), TRUE);
    }
    if (!WindowCoversPage(editor.screenTop, editor.pageLines)) MoveWindowForTyping(editor.screenTop);
}

void HandleSetFocus(HWND window) {
    if (editor.charWidth == 0) return;   // nothing painted yet
    CreateCaret(window, nullptr, editor.charWidth, 0);
    if (editor.editMode != 0) ShowCaret(window);
}

void HandleKillFocus(HWND window) { DestroyCaret(); }
