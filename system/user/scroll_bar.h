// The scroll bars of a window: the state of the one being dragged, shared
// by the calls that set the thumb, the painting and the mouse handling.
#pragma once

#include "scroll_geometry.h"
#include "window_internal.h"

namespace qsys::user {

// The bar of `window` that `bar` (SB_HORZ or SB_VERT) names, or null.
ScrollBarState* ScrollBarOf(Window& window, int bar);
// Along-the-bar length in cells and the cell index of a screen cell.
int BarLength(const ScrollBarState& state, bool vertical);
int BarCellIndex(const ScrollBarState& state, bool vertical, int col, int row);

// While the thumb is dragged it is drawn at the drag position, not at pos.
struct ThumbDrag {
    HWND hwnd = nullptr;
    int bar = -1;
    int pos = 0;
};
ThumbDrag& CurrentThumbDrag();
// The position the thumb is drawn at.
int ShownThumbPos(const Window& window, int bar);
// The cell the thumb is drawn in, or -1 for a greyed bar.
int ThumbCellShown(const Window& window, int bar);

}  // namespace qsys::user
