// Helpers shared by the controls and the dialog manager.
#include "dialog/control_common.h"

#include <cctype>
#include <vector>

#include "gdi/gdi_internal.h"

namespace qsys::dialog {

// The message is sent, not posted, so the parent has handled it before this returns. The WORD cast
// keeps the id to 16 bits: an id of -1 arrives as 65535, not sign-extended across wParam.
void NotifyParent(HWND control, int code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    int id = GetDlgCtrlID(control);
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(id)),
                MAKELPARAM(reinterpret_cast<uintptr_t>(control), code));
}

// Measured once and kept: a width of 0 marks the cell as not yet measured. Without a DC or a
// usable extent, 8 x 16 stays for good, so neither side is ever 0 and callers can divide by them.
CellSize CharCell() {
    static CellSize cell{0, 0};
    if (cell.width == 0) {
        cell = {8, 16};
        if (HDC hdc = GetDC(nullptr)) {
            SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
            DWORD extent = GetTextExtent(hdc, "M", 1);
            if (LOWORD(extent) > 0 && HIWORD(extent) > 0) cell = {LOWORD(extent), HIWORD(extent)};
            ReleaseDC(nullptr, hdc);
        }
    }
    return cell;
}

CellExtent ScreenCells() {
    CellSize cell = CharCell();
    int cols = GetSystemMetrics(SM_CXSCREEN) / cell.width;
    int rows = GetSystemMetrics(SM_CYSCREEN) / cell.height;
    return {cols < 1 ? 1 : cols, rows < 1 ? 1 : rows};
}

CellExtent ClientCells(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    CellSize cell = CharCell();
    // Division drops a partial cell: 100 pixels at 8 per cell give 12 columns.
    int cols = (rc.right - rc.left) / cell.width;
    int rows = (rc.bottom - rc.top) / cell.height;
    return {cols < 1 ? 1 : cols, rows < 1 ? 1 : rows};
}

bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts each character once, at
// its lead byte.
static bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

int CellWidth(std::string_view text) {
    int n = 0;
    for (unsigned char c : text)
        if (!IsContinuation(c)) ++n;
    return n;
}

// A single '&' takes no cell and a pair takes one, so "&Save && Exit" is 11 cells wide.
int LabelWidth(std::string_view label) {
    int n = 0;
    for (size_t i = 0; i < label.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(label[i]);
        if (c == '&') {
            if (i + 1 < label.size() && label[i + 1] == '&') ++i; else continue;
        }
        if (!IsContinuation(c) || c == '&') ++n;
    }
    return n;
}

// The first '&' that is not part of a pair decides: "Save && E&xit" gives 'X'. A trailing '&'
// marks nothing, and a non-ASCII character after the mark gives 0 without looking further.
char MnemonicOf(std::string_view label) {
    for (size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != '&') continue;
        if (label[i + 1] == '&') { ++i; continue; }
        unsigned char c = static_cast<unsigned char>(label[i + 1]);
        return c < 0x80 ? static_cast<char>(std::toupper(c)) : 0;
    }
    return 0;
}

std::string WindowTextOf(HWND hwnd) {
    int length = GetWindowTextLength(hwnd);
    if (length <= 0) return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    int got = GetWindowText(hwnd, buffer.data(), length + 1);
    // Sized by what was actually copied, so text that became shorter since the length was asked
    // leaves no stray NULs at the end.
    return std::string(buffer.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

std::string ClassNameOf(HWND hwnd) {
    char name[64] = {};
    if (!GetClassName(hwnd, name, sizeof name)) return {};
    return name;
}

// Compares without regard to case. A failed name lookup yields an empty string, which matches no
// real class name.
bool IsClass(HWND hwnd, const char* name) {
    std::string actual = ClassNameOf(hwnd);
    std::string_view wanted(name);
    if (actual.size() != wanted.size()) return false;
    for (size_t i = 0; i < actual.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(actual[i])) !=
            std::toupper(static_cast<unsigned char>(wanted[i])))
            return false;
    return true;
}

void FillCells(HDC hdc, int col, int row, int cols, int rows, COLORREF color) {
    if (cols <= 0 || rows <= 0) return;
    CellSize cell = CharCell();
    // Right and bottom are exclusive, so adjoining fills do not overlap: column 2 with 3 columns
    // of 8 pixels covers x 16 to 39.
    RECT rc{col * cell.width, row * cell.height, (col + cols) * cell.width, (row + rows) * cell.height};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &rc, brush);
    DeleteObject(brush);
}

void FillFieldCells(HDC hdc, int col, int row, int cols, int rows, COLORREF fore, COLORREF back) {
    SetTextColor(hdc, fore);
    FillCells(hdc, col, row, cols, rows, back);
}

// Selects the same font that CharCell measures, which keeps text on the cell grid. These settings
// stay in the DC afterwards.
static void UseColours(HDC hdc, COLORREF fg, COLORREF bg) {
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    SetTextColor(hdc, fg);
    SetBkColor(hdc, bg);
    SetBkMode(hdc, OPAQUE);
}

void TextCells(HDC hdc, int col, int row, std::string_view text, COLORREF fg, COLORREF bg, uint8_t attr) {
    if (text.empty()) return;
    CellSize cell = CharCell();
    UseColours(hdc, fg, bg);
    // Unlike the colours, the attributes are put back after drawing, so they do not carry over to
    // later output on this DC.
    uint8_t previous = gdi::SetTextAttributes(hdc, attr);
    TextOut(hdc, col * cell.width, row * cell.height, text.data(), static_cast<int>(text.size()));
    gdi::SetTextAttributes(hdc, previous);
}

void LabelCells(HDC hdc, int col, int row, int maxCols, std::string_view label, COLORREF fg,
                COLORREF bg, bool noPrefix, uint8_t attr) {
    if (label.empty() || maxCols <= 0) return;
    CellSize cell = CharCell();
    UseColours(hdc, fg, bg);
    // One row high and maxCols wide; DrawText clips the label to this rectangle.
    RECT rc{col * cell.width, row * cell.height, (col + maxCols) * cell.width, (row + 1) * cell.height};
    uint8_t previous = gdi::SetTextAttributes(hdc, attr);
    DrawText(hdc, label.data(), static_cast<int>(label.size()), &rc,
             DT_SINGLELINE | DT_LEFT | (noPrefix ? DT_NOPREFIX : 0));
    gdi::SetTextAttributes(hdc, previous);
}

void RegisterSystemClass(HINSTANCE instance, LPCSTR name, WNDPROC proc, UINT style, int backgroundColor) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = kExtraBytes;
    wc.hInstance = instance;
    // A class background given as a colour index is stored plus one, so that index 0 is not taken
    // for a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(backgroundColor + 1));
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

}  // namespace qsys::dialog
