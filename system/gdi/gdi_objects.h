// The graphics objects and device contexts behind their handles.
#pragma once

#include <qresource.h>
#include <qwin.h>

#include "user/window_internal.h"

namespace qsys::gdi {

struct GdiObject {
    enum class Kind { Brush, Font, Bitmap };
    Kind kind = Kind::Brush;
    COLORREF color = 0;
    bool nullBrush = false;
    bool stock = false;
    bool underline = false;                 // fonts
    const ImageTemplate* image = nullptr;   // bitmaps and icons
};

struct DeviceContext {
    HWND hwnd = nullptr;    // null: the whole screen, no window's cells
    int originCol = 0;
    int originRow = 0;
    user::CellRect clip;    // screen cells
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    uint8_t textAttr = 0;   // display::CellAttr bits for the text drawn
    uint8_t fontAttr = 0;   // and those of the font selected
    HGDIOBJ font = nullptr;
    HGDIOBJ brush = nullptr;
    bool forPaint = false;  // BeginPaint's: its erase may wait for the paint
};

inline int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int CeilDiv(int a, int b) { return -FloorDiv(-a, b); }

GdiObject* FindObject(HGDIOBJ handle);
DeviceContext* FindDC(HDC hdc);
// Writes one cell through a device context, if the clip and the window's
// ownership of the cell allow it.
// Fills the cells [left, right) of a screen row that `owner` owns (every one
// when owner is null) with `cell`, a run of them at a time.
void FillOwnedCells(int row, int left, int right, HWND owner, const display::Cell& cell);
void PutDCCell(const DeviceContext& dc, int col, int row, char32_t ch, COLORREF fg, bool opaque,
               uint8_t attr = 0);

}  // namespace qsys::gdi
