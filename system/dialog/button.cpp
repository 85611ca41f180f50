// The BUTTON class: push buttons (plain and default), check boxes and radio
// buttons (plain and automatic) and group boxes.
#include <algorithm>
#include <string>

#include "dialog/control_common.h"
#include "dialog/control_look.h"
#include "dialog/dialog_manager.h"

namespace qsys::dialog {
namespace {

// Runs push buttons, check boxes, radio buttons and group boxes through one window procedure,
// which tells them apart by ButtonKind. WM_CREATE attaches a ButtonState to the window and later
// messages fetch it with StateOf, so the handlers check for null. A mouse press takes the capture,
// moves update `pressed`, and a release inside calls Click, which BM_CLICK also reaches. Click
// changes check marks by sending BM_SETCHECK and then notifies the parent. Paint draws from the
// state, the window text, the focus and the enabled flag.
struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pressed = false;   // the mouse is down inside
};

bool IsPush(UINT kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON; }
bool IsRadioKind(UINT kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

bool PointInside(HWND hwnd, LPARAM lParam) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    // Under capture the pointer can be left of or above the button, so the words are
    // sign-extended: 0xFFFF must read as -1, not 65535.
    int x = static_cast<short>(LOWORD(lParam));
    int y = static_cast<short>(HIWORD(lParam));
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

void Click(HWND hwnd) {
    ButtonState* state = StateOf<ButtonState>(hwnd);
    if (!state) return;
    // Only the automatic kinds change their own mark. A plain check box or radio button just
    // notifies, and its owner must send BM_SETCHECK.
    UINT kind = ButtonKind(hwnd);
    if (kind == BS_AUTOCHECKBOX) {
        SendMessage(hwnd, BM_SETCHECK, state->check ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (kind == BS_AUTORADIOBUTTON) {
        // Clears the other radio buttons of the group, plain ones included, so that this one ends
        // up as the one marked.
        for (HWND other : GroupOf(hwnd))
            if (other != hwnd && IsClass(other, "BUTTON") && IsRadioKind(ButtonKind(other)))
                SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
    }
    // Sent last, so the parent's handler already reads the new mark, and nothing here uses the
    // state afterwards if that handler destroys the button.
    NotifyParent(hwnd, BN_CLICKED);
}

// One row, centred in the button's rows (the others are the dialog's face):
// brackets at its two ends, the label centred between them.
void PaintPush(HWND hwnd, HDC hdc, const ButtonState& state, CellExtent size, bool focused) {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    const auto [text, attr] = TextLookOf(hwnd, GetSysColor(COLOR_BTNTEXT));
    const int row = size.rows / 2;
    FillCells(hdc, 0, 0, size.cols, size.rows, GetSysColor(COLOR_WINDOW));
    FillCells(hdc, 0, row, size.cols, 1, face);
    std::string label = WindowTextOf(hwnd);
    bool isDefault = EffectiveDefaultButton(GetParent(hwnd)) == hwnd;
    bool bracketed = IsWindowEnabled(hwnd) || GreyedButtonsBracketed();
    const char* open = !bracketed ? " " : isDefault ? "<" : "[";
    const char* close = !bracketed ? " " : isDefault ? ">" : "]";
    const int inside = std::max(0, size.cols - 2);
    const int labelCols = std::min(LabelWidth(label), inside);
    const int labelCol = 1 + (inside - labelCols) / 2;
    if (focused || state.pressed) {
        // The label and a blank either side of it, where there is room.
        int from = std::max(1, labelCol - 1), to = std::min(size.cols - 1, labelCol + labelCols + 1);
        FillCells(hdc, from, row, to - from, 1, GetSysColor(COLOR_HIGHLIGHT));
        LabelCells(hdc, labelCol, row, labelCols, label, GetSysColor(COLOR_HIGHLIGHTTEXT),
                   GetSysColor(COLOR_HIGHLIGHT), false, attr);
    } else {
        LabelCells(hdc, labelCol, row, labelCols, label, text, face, false, attr);
    }
    TextCells(hdc, 0, row, open, text, face);
    if (size.cols > 1) TextCells(hdc, size.cols - 1, row, close, text, face);
}

void PaintCheck(HWND hwnd, HDC hdc, const ButtonState& state, CellExtent size, bool focused) {
    COLORREF back = GetSysColor(COLOR_WINDOW);
    const auto [text, attr] = TextLookOf(hwnd, GetSysColor(COLOR_WINDOWTEXT));
    FillCells(hdc, 0, 0, size.cols, size.rows, back);
    int row = (size.rows - 1) / 2;
    bool radio = IsRadioKind(ButtonKind(hwnd));
    std::string mark = radio ? (state.check ? "(*)" : "( )") : (state.check ? "[X]" : "[ ]");
    if (!IsWindowEnabled(hwnd) && !GreyedMarksBracketed()) mark.front() = mark.back() = ' ';
    TextCells(hdc, 0, row, mark, text, back, attr);
    std::string label = WindowTextOf(hwnd);
    COLORREF fg = text, bg = back;
    if (focused) {
        fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
        bg = GetSysColor(COLOR_HIGHLIGHT);
    }
    LabelCells(hdc, 4, row, size.cols - 4, label, fg, bg, false, attr);
}

void PaintGroupBox(HWND hwnd, HDC hdc, CellExtent size) {
    COLORREF back = GetSysColor(COLOR_WINDOW);
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    for (int col = 0; col < size.cols; ++col) {
        bool left = col == 0, right = col == size.cols - 1;
        TextCells(hdc, col, 0, left ? "┌" : right ? "┐" : "─", text, back);
        if (size.rows > 1)
            TextCells(hdc, col, size.rows - 1, left ? "└" : right ? "┘" : "─", text, back);
    }
    for (int row = 1; row + 1 < size.rows; ++row) {
        TextCells(hdc, 0, row, "│", text, back);
        if (size.cols > 1) TextCells(hdc, size.cols - 1, row, "│", text, back);
    }
    // Drawn after the frame, so the caption replaces part of the top line; starting at 1 with two
    // columns less spares both corners.
    LabelCells(hdc, 1, 0, size.cols - 2, WindowTextOf(hwnd), text, back);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    ButtonState* state = StateOf<ButtonState>(hwnd);
    if (hdc && state) {
        CellExtent size = ClientCells(hwnd);
        bool focused = GetFocus() == hwnd;
        UINT kind = ButtonKind(hwnd);
        if (kind == BS_GROUPBOX)
            PaintGroupBox(hwnd, hdc, size);
        else if (IsPush(kind))
            PaintPush(hwnd, hdc, *state, size, focused);
        else
            PaintCheck(hwnd, hdc, *state, size, focused);
    }
    // Runs even without a state, because BeginPaint must be paired with EndPaint.
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonState* state = StateOf<ButtonState>(hwnd);
    UINT kind = ButtonKind(hwnd);
    switch (message) {
    case WM_CREATE:
        AttachState(hwnd, new ButtonState);
        return 0;
    case WM_NCDESTROY:
        DetachState<ButtonState>(hwnd);
        break;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased: PaintPush and PaintCheck fill the whole client area
        // first, while PaintGroupBox leaves its interior untouched.
        return 1;
    case WM_GETDLGCODE:
        if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadioKind(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (kind == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    case BM_GETCHECK:
        return state ? state->check : 0;
    case BM_SETCHECK:
        // Any nonzero wParam counts as checked, and an unchanged mark causes no repaint.
        if (state && !IsPush(kind) && state->check != (wParam ? 1u : 0u)) {
            state->check = wParam ? BST_CHECKED : BST_UNCHECKED;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE:
        // Adds 4 for pressed and 8 for focus to the check value: a checked, focused box gives 9.
        return state ? (state->check | (state->pressed ? 4 : 0) | (GetFocus() == hwnd ? 8 : 0)) : 0;
    case BM_SETSTATE:
        if (state) state->pressed = wParam != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_SETSTYLE:
        // Replaces the low four bits, which hold the button kind, and keeps the other style bits.
        SetWindowLong(hwnd, GWL_STYLE, (StyleOf(hwnd) & ~0x0FL) | (wParam & 0x0F));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(hwnd) && kind != BS_GROUPBOX) Click(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!state || kind == BS_GROUPBOX) return 0;
        SetFocus(hwnd);
        // With the capture, moves and the release arrive here even when the pointer has left the
        // button.
        SetCapture(hwnd);
        state->pressed = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_MOUSEMOVE:
        if (state && GetCapture() == hwnd) {
            bool inside = PointInside(hwnd, lParam);
            if (inside != state->pressed) {
                state->pressed = inside;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (state && GetCapture() == hwnd) {
            ReleaseCapture();
            bool clicked = state->pressed && PointInside(hwnd, lParam);
            // State and repaint are finished before Click, whose notification may destroy the
            // button.
            state->pressed = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            if (clicked) Click(hwnd);
        }
        return 0;
    case WM_CANCELMODE:
        if (state) state->pressed = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (state && message == WM_KILLFOCUS) state->pressed = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        // The default marking depends on the dialog as a whole, so a focus change refreshes the
        // parent's push buttons, not just this one.
        if (IsPush(kind)) RefreshPushButtons(GetParent(hwnd));
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT: {
        // The default procedure stores the text first, since painting reads it back from the
        // window.
        LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterButtonClass(HINSTANCE instance) {
    RegisterSystemClass(instance, "BUTTON", ButtonProc, 0, COLOR_WINDOW);
}

}  // namespace qsys::dialog
