// Edit mode: the View mode item, the cursor placed by clicks, typed bytes
// stored in the window buffer, and the caret.
#include "edit/edit_mode.h"

#include <cstring>

#include "document/pending_draft.h"
#include "document/window_buffer.h"
#include "edit/typed_bytes.h"
#include "view/line_layout.h"
#include "search/search_engine.h"
#include "view/paint_view.h"
#include "view/scrolling.h"

namespace {

constexpr uint8_t kBackspace = 8;

// The value of a hex digit, or -1.
int HexDigitValue(uint8_t ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// The screen columns of the client area.
int VisibleColumns() {
    return editor.charWidth == 0 ? 0 : static_cast<uint16_t>(editor.clientRect.right) / editor.charWidth;
}

// The line columns of the cursor byte in the column typed into: both hex
// digits, or the character.
void CursorColumns(int* first, int* last) {
    const int k = editor.cursor % 16;
    *first = editor.editMode == 2 ? TextColumn() + k : HexColumn() + 3 * k;
    *last = editor.editMode == 2 ? *first : *first + 1;
}

// True when the cursor byte stands on the screen: on a hex row the client
// area shows whole, in columns it shows.  While a search runs the screen
// shows the window being scanned instead.
bool CursorShown() {
    if (editor.searchRunning || editor.charHeight == 0) return false;
    const FileOffset row = editor.cursor / 16 - editor.topLine;
    if (row < 0 || row > ComputePageLines() - 2) return false;
    int first, last;
    CursorColumns(&first, &last);
    return first >= editor.hScroll && last < editor.hScroll + VisibleColumns();
}

// A cursor can lie outside the window (placed against a view not yet
// painted): move the window to it first, from the view's first line when
// that reaches the cursor, so the next paint need not move it again.  False
// when no cursor is left to store at.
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
    KeepLoadedWindow();
    RememberTypedByte(editor.cursor, editor.editMode == 1 && editor.nibble == 0);
    const uint16_t index = static_cast<uint16_t>(editor.cursor - editor.windowBase);
    editor.windowBuffer[index] = value;
    editor.modified = 1;
    NoteChangedByte(index);
}

}  // namespace

// A running search scans the window it has loaded: moving the window under
// it would make it skip or repeat bytes, so a move for typing stops it
// first, as a vertical scroll does.  The save question this move may ask
// interrupts the user's typing: the keys that follow in the same run were
// meant for the bytes, not for the question.
void MoveWindowForTyping(FileOffset base) {
    if (editor.searchRunning) {
        editor.foundAt = -1;
        FinishSearch(true);
    }
    const BOOL wasTyping = SetModalInterruptsTyping(TRUE);
    LoadWindowAt(base);
    SetModalInterruptsTyping(wasTyping);
}

void ShowModeBitmap(HWND window, HBITMAP bitmap) {
    ModifyMenu(editor.mainMenu, 204, MF_BYCOMMAND | MF_BITMAP, 204, bitmap);
    DrawMenuBar(window);
    MarkModeOnStatusRow(window);
}

// The lamp is the only sign of the mode: where the menu bar is too narrow
// to show it, the status row names the mode in the blanks after its label.
void MarkModeOnStatusRow(HWND window) {
    constexpr int kModeColumn = 7;
    if (!IsWindowVisible(window)) return;   // the size it is shown at says
    bool lampShown = false;
    for (UINT i = 0; GetMenuState(editor.mainMenu, i, MF_BYPOSITION) != static_cast<UINT>(-1); ++i) {
        if (GetMenuItemID(editor.mainMenu, static_cast<int>(i)) != 204) continue;
        RECT lamp{};
        lampShown = GetMenuItemRect(window, editor.mainMenu, i, &lamp);
        break;
    }
    const char* mark = lampShown ? "     " : editor.editMode != 0 ? " EDIT" : " VIEW";
    if (memcmp(editor.statusRow + kModeColumn, mark, 5) == 0) return;
    memcpy(editor.statusRow + kModeColumn, mark, 5);
    InvalidateClient(window);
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
    // The focus may have come before anything was painted (a file named on
    // the command line): then no caret exists yet, and it is made now.
    if (GetFocus() == window) HandleSetFocus(window);
    else ShowCaret(window);
    ShowModeBitmap(window, editor.editBitmap);
    PlaceCursorOnTopLine(window);
}

void PlaceCursorOnTopLine(HWND window) {
    // The first byte shown.  A view past the end of the file shows nothing:
    // there the cursor takes the last byte, and the view the last page.
    const FileOffset top = editor.topLine * 16;
    editor.cursor = top < editor.fileSize ? top : editor.fileSize - 1;
    editor.markStart = editor.cursor;
    editor.markLength = 1;
    editor.nibble = 0;
    if (top >= editor.fileSize) {
        editor.topLine = editor.lastTopLine;
        SetScrollPos(window, SB_VERT, ScrollPosFor(editor.topLine), TRUE);
    }
    KeepCursorShown();
    const FileOffset shownTop = editor.topLine * 16;
    if (!WindowCoversPage(shownTop, ComputePageLines())) MoveWindowForTyping(shownTop);
    InvalidateClient(window);
}

void KeepCursorShown() {
    const int16_t lines = ComputePageLines();
    if (lines >= 2) {
        const FileOffset line = editor.cursor / 16;
        FileOffset top = editor.topLine;
        if (line < top) top = line;
        else if (line > top + lines - 2) top = line - (lines - 2);
        if (top != editor.topLine) {
            editor.topLine = top;
            SetScrollPos(editor.mainWindow, SB_VERT, ScrollPosFor(top), TRUE);
        }
    }
    const int columns = VisibleColumns();
    if (columns <= 0) return;   // nothing measured or nothing shown
    int first, last;
    CursorColumns(&first, &last);
    int left = editor.hScroll;
    if (last >= left + columns) left = last - columns + 1;
    if (first < left) left = first;
    if (left < 0) left = 0;
    if (left != editor.hScroll) {
        editor.hScroll = static_cast<int16_t>(left);
        SetScrollPos(editor.mainWindow, SB_HORZ, left, TRUE);
    }
}

void PlaceCursorAtClick(HWND window, int x, int y) {
    // While a search runs the screen shows the window being scanned, which
    // the rows counted from topLine are not: clicks wait, as typing does.
    if (editor.editMode == 0 || editor.searchRunning) return;
    if (x < 0 || y < 0 || editor.charWidth == 0 || editor.charHeight == 0) return;
    const int c = x / editor.charWidth + editor.hScroll;
    const int r = y / editor.charHeight;
    int k;
    uint8_t newNibble = 0;
    uint8_t newMode;
    // The hex pairs with the blank before each, and the characters.
    const int hexFirst = HexColumn() - 1, hexLast = HexColumn() + 46;
    const int textFirst = TextColumn(), textLast = TextColumn() + 15;
    if (c >= hexFirst && c <= hexLast) {
        k = (c - hexFirst) / 3;
        const int p = (c - hexFirst) % 3;
        if (p == 0) return;   // the blank before the pair
        newNibble = static_cast<uint8_t>(p - 1);
        newMode = 1;
    } else if (c >= textFirst && c <= textLast) {
        k = c - textFirst;
        newMode = 2;
    } else {
        return;
    }
    if (r == 0) return;   // the status row
    // A row past the file's last line holds no byte (and its offset might
    // not be one).
    const FileOffset line = editor.topLine + r - 1;
    if (line > editor.fileSize / 16 || 16 * line + k >= editor.fileSize) return;
    editor.cursor = 16 * line + k;
    editor.markStart = editor.cursor;
    editor.markLength = 1;
    editor.editMode = newMode;
    editor.nibble = newNibble;
    InvalidateClient(window);
}

void EnterCharacter(HWND window, uint8_t ch) {
    if (editor.editMode == 0 || editor.cursor < 0 || editor.cursor >= editor.fileSize) return;
    if (ch == kBackspace) {
        if (!editor.searchRunning && TakeBackTypedByte()) InvalidateClient(window);
        return;
    }
    const int v = HexDigitValue(ch);
    if (editor.editMode == 2 ? !IsShownByte(ch) : v < 0) return;
    // Only a byte on the screen is typed into.  While a search runs the
    // screen shows the window being scanned; otherwise a cursor out of
    // sight (after a resize or a horizontal scroll) is brought back into
    // view and this character goes nowhere.
    if (editor.searchRunning) return;
    if (!CursorShown()) {
        NoteViewMovedByKey();
        KeepCursorShown();
        InvalidateClient(window);
        return;
    }
    if (!BringCursorIntoWindow()) return;
    if (editor.editMode == 2) {
        StoreAtCursor(ch);
        AdvanceCursor();
        InvalidateClient(window);
        return;
    }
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
    // The view follows as soon as the cursor moves onto a row that is not
    // shown whole (one line down), or out of the columns shown.
    FollowCursor();
}

void FollowCursor() {
    KeepCursorShown();
    editor.screenTop = 16 * editor.topLine;
    editor.pageLines = ComputePageLines();
    if (!WindowCoversPage(editor.screenTop, editor.pageLines)) MoveWindowForTyping(editor.screenTop);
}

void HandleSetFocus(HWND window) {
    if (editor.charWidth == 0) return;   // nothing painted yet
    CreateCaret(window, nullptr, editor.charWidth, 0);
    if (editor.editMode != 0) ShowCaret(window);
}

void HandleKillFocus(HWND window) { DestroyCaret(); }
