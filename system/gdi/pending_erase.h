// The erase of a paint's background, done row by row as the paint draws.
//
// A paint usually covers its whole client with opaque text, so filling the
// client with the class brush first writes most cells twice.  The fill is
// remembered instead: an opaque TextOut of the same device context fills
// only the cells of its row it does not write itself, and everything else
// that draws on or reads the screen settles the fill first.  Whoever looks
// sees the screen exactly as if the erase had been done at once.
#pragma once

#include <qwin.h>

#include "display/display.h"
#include "user/window_internal.h"

namespace qsys::gdi {

// Remembers a fill of `area` (screen cells inside the DC's clip) with
// `blank`, on the cells `owner` owns (every cell when owner is null).
void DeferErase(HDC hdc, HWND owner, const user::CellRect& area, const display::Cell& blank);

// Before drawing through `hdc`: an erase another context left pending is
// done now, so that it cannot cover what `hdc` draws.
void SettleEraseOfOthers(HDC hdc);

// Before `hdc` draws on `row`: the erase it left pending there is done now,
// except on the cells [keepLeft, keepRight), which the caller writes whole
// (every field of the cell).  The row then counts as erased.
void SettleEraseRow(HDC hdc, int row, int keepLeft, int keepRight);

// Does every erase still pending.  Cheap when there is none.
void SettlePendingErase();

}  // namespace qsys::gdi
