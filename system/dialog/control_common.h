// Shared pieces of the standard controls and the dialog manager: the class
// names, per-window state kept through the window's first extra slot, the
// parent notification, cell geometry and the small drawing helpers.
#pragma once

#include <qwin.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qsys::dialog {

inline constexpr const char* kDialogClass = "QDialog";
inline constexpr const char* kComboListClass = "QComboList";

// Every control keeps a pointer to its state in extra slot 0.
inline constexpr int kStateSlot = 0;
inline constexpr int kExtraBytes = 2 * sizeof(LONG_PTR);

template <typename T>
T* StateOf(HWND hwnd) {
    return reinterpret_cast<T*>(GetWindowLong(hwnd, kStateSlot));
}
template <typename T>
void AttachState(HWND hwnd, T* state) {
    SetWindowLong(hwnd, kStateSlot, reinterpret_cast<LONG_PTR>(state));
}
template <typename T>
void DetachState(HWND hwnd) {
    delete StateOf<T>(hwnd);
    SetWindowLong(hwnd, kStateSlot, 0);
}

// WM_COMMAND to the parent: wParam the id, lParam MAKELPARAM(hwnd, code).
void NotifyParent(HWND control, int code);

// Size of one character cell in pixels (8 x 16 on a terminal).
struct CellSize {
    int width;
    int height;
};
CellSize CharCell();

// The window's client area in whole cells (at least 1 x 1).
struct CellExtent {
    int cols;
    int rows;
};
CellExtent ClientCells(HWND hwnd);
// The screen (the terminal) in whole cells (at least 1 x 1).
CellExtent ScreenCells();

// Modifier state while handling a key message.
bool ShiftDown();

// Number of code points of a UTF-8 text as drawn (each takes one cell).
int CellWidth(std::string_view text);
// The same for a label where '&' marks the mnemonic ("&&" is one '&').
int LabelWidth(std::string_view label);
// The mnemonic of a label, upper-cased ASCII, or 0.
char MnemonicOf(std::string_view label);

std::string WindowTextOf(HWND hwnd);
std::string ClassNameOf(HWND hwnd);
bool IsClass(HWND hwnd, const char* name);

// Drawing in cell coordinates on a DC of the window.
void FillCells(HDC hdc, int col, int row, int cols, int rows, COLORREF color);
// attr: display::CellAttr bits, for where colours run out (see control_look.h).
void TextCells(HDC hdc, int col, int row, std::string_view text, COLORREF fg, COLORREF bg, uint8_t attr = 0);
// A field's ground: blanks whose foreground is the field's text colour, so
// that where reverse video stands for a dark ground they are reversed with
// the text.
void FillFieldCells(HDC hdc, int col, int row, int cols, int rows, COLORREF fore, COLORREF back);

// Registers one of the system's window classes: its window extra bytes are
// kExtraBytes, its background the system colour given.
void RegisterSystemClass(HINSTANCE instance, LPCSTR name, WNDPROC proc, UINT style, int backgroundColor);
// A label whose '&' underlines the next character; clipped to maxCols.
void LabelCells(HDC hdc, int col, int row, int maxCols, std::string_view label, COLORREF fg,
                COLORREF bg, bool noPrefix = false, uint8_t attr = 0);

// The whole button text of a control style: low four bits of BS_ style.
inline UINT ButtonKind(HWND hwnd) { return static_cast<UINT>(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F; }
inline DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// Class registration of each control.
void RegisterButtonClass(HINSTANCE instance);
void RegisterStaticClass(HINSTANCE instance);
void RegisterEditClass(HINSTANCE instance);
void RegisterListBoxClass(HINSTANCE instance);
void RegisterComboBoxClass(HINSTANCE instance);
void RegisterDialogClass(HINSTANCE instance);

}  // namespace qsys::dialog
