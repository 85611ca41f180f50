// The one caret, shown as the terminal's cursor.
#include "window_manager.h"

namespace qsys::user {

display::CursorState CaretCursor() {
    WindowManager& wm = WM();
    display::CursorState cursor;
    Window* w = FindWindowRecord(wm.caret.owner);
    // Shown only while it exists, is not hidden, its window has the focus and
    // the terminal has ours.
    if (!w || wm.caret.hideCount > 0 || wm.focus != w->handle || !wm.appActive) return cursor;
    int col = w->clientRect.left + CellOfX(wm.caret.pos.x);
    int row = w->clientRect.top + CellOfY(wm.caret.pos.y);
    if (!w->clientRect.contains(col, row) || !CellOwnedBy(*w, col, row)) return cursor;
    cursor.visible = true;
    cursor.x = col;
    cursor.y = row;
    return cursor;
}

void DestroyCaretOf(HWND hwnd) {
    if (WM().caret.owner == hwnd) WM().caret.owner = nullptr;
}

}  // namespace qsys::user

using namespace qsys::user;

void CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
    // Any size maps to the one cell under the caret's position.
    Caret& caret = WM().caret;
    if (!FindWindowRecord(hwnd)) return;
    caret.owner = hwnd;
    caret.hideCount = 1;
}

void DestroyCaret() { WM().caret.owner = nullptr; }

void ShowCaret(HWND hwnd) {
    Caret& caret = WM().caret;
    if (!caret.owner || (hwnd && hwnd != caret.owner)) return;
    if (caret.hideCount > 0) --caret.hideCount;
}

void HideCaret(HWND hwnd) {
    Caret& caret = WM().caret;
    if (!caret.owner || (hwnd && hwnd != caret.owner)) return;
    ++caret.hideCount;
}

void SetCaretPos(int x, int y) { WM().caret.pos = POINT{x, y}; }

void GetCaretPos(POINT* pt) {
    if (pt) *pt = WM().caret.pos;
}
