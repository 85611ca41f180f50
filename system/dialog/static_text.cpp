// The STATIC class: a left-aligned (or centred, right-aligned) word-wrapped
// label whose '&' underlines the mnemonic unless SS_NOPREFIX; SS_ICON shows
// a message box's icon mark.
#include <string>

#include "dialog/control_common.h"
#include "dialog/control_look.h"
#include "dialog/static_icon.h"
#include "dialog/text_wrap.h"

namespace qsys::dialog {
namespace {

// The mark covers three cells of the first row, so the whole area is filled first to leave no old
// contents around it.
void PaintIcon(HDC hdc, DWORD style, CellExtent size) {
    IconMark mark = IconMarkFor(style);
    FillCells(hdc, 0, 0, size.cols, size.rows, GetSysColor(COLOR_WINDOW));
    TextCells(hdc, 0, 0, mark.text, mark.fg, mark.bg);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) {
        CellExtent size = ClientCells(hwnd);
        DWORD style = StyleOf(hwnd);
        // The low four bits hold the kind of static; IconStyle puts the icon value above them, so
        // the two can be tested apart.
        if ((style & 0x0F) == SS_ICON) {
            PaintIcon(hdc, style, size);
        } else {
            COLORREF back = GetSysColor(COLOR_WINDOW);
            const auto [text, attr] = TextLookOf(hwnd, GetSysColor(COLOR_WINDOWTEXT));
            FillCells(hdc, 0, 0, size.cols, size.rows, back);
            bool prefix = !(style & SS_NOPREFIX);
            std::string label = WindowTextOf(hwnd);
            // The lines are views into label, which must therefore stay alive and unchanged until
            // the last one is drawn.
            auto lines = WrapText(label, size.cols, prefix);
            for (int row = 0; row < size.rows && row < static_cast<int>(lines.size()); ++row) {
                // The width must be measured the way the text was wrapped: a mnemonic's '&' takes
                // no cell, and counting it would shift centred and right-aligned lines to the
                // left.
                int width = prefix ? LabelWidth(lines[row]) : CellWidth(lines[row]);
                int col = 0;
                if ((style & 0x0F) == SS_CENTER) col = (size.cols - width) / 2;
                if ((style & 0x0F) == SS_RIGHT) col = size.cols - width;
                // A line can be wider than a very narrow control, since wrapping puts at least one
                // code point on each; it then starts at the left edge.
                if (col < 0) col = 0;
                LabelCells(hdc, col, row, size.cols - col, lines[row], text, back, !prefix, attr);
            }
        }
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, because Paint fills the whole client area itself.
        return 1;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETTEXT: {
        // The default procedure goes first, so that the repaint asked for next finds the new text.
        LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterStaticClass(HINSTANCE instance) {
    RegisterSystemClass(instance, "STATIC", StaticProc, 0, COLOR_WINDOW);
}

}  // namespace qsys::dialog
