// The graphics side shared with the window manager: device contexts on the
// shared screen, brushes and the bitmaps' text-mode forms.
#pragma once

#include <qresource.h>
#include <qwin.h>

#include "display/display.h"
#include "user/window_internal.h"

namespace qsys::gdi {

// Draws a bitmap's (or icon's) text-mode form with its top-left cell at
// (col, row), only inside `clip` (screen cells) and, when `owner` is not
// null, only on cells that window owns.  Returns the form's width in cells
// (0 for a handle that is not a bitmap).
int DrawBitmapCells(display::Screen& screen, int col, int row, HBITMAP bitmap,
                    const user::CellRect& clip, HWND owner);
// The size of a bitmap's text-mode form in cells (0 x 0 when not a bitmap).
void BitmapCellSize(HBITMAP bitmap, int* width, int* height);

// The colour a brush paints with; false for the null brush or a stale handle.
// (HBRUSH)(COLOR_x + 1) stands for the system colour COLOR_x.
bool BrushColor(HBRUSH brush, COLORREF* color);

// FillRect for WM_ERASEBKGND: through a paint's context the fill waits for
// the paint, row by row, and looks to anyone as if done at once.
int EraseBackground(HDC hdc, const RECT* rect, HBRUSH brush);

// A device context whose pixel (0, 0) is the top-left of screen cell
// (originCol, originRow), drawing only into the cells of `clip` that the
// window owns (screen cells).  A context for a paint (forPaint) holds its
// background erase back until the paint draws (EraseBackground).
HDC CreateWindowDC(HWND hwnd, int originCol, int originRow, const user::CellRect& clip,
                   bool forPaint = false);
void ReleaseWindowDC(HDC hdc);

// Cell attributes (display::CellAttr) for the text a context draws from now
// on, beyond colours: what keeps parts apart where colours run out.
// Returns the previous ones.
uint8_t SetTextAttributes(HDC hdc, uint8_t attr);

}  // namespace qsys::gdi
