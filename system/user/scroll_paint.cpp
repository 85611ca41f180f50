// Drawing a window's scroll bars: arrows at both ends, a shaded track and
// the thumb, in the colours of the system scheme.
#include "scroll_bar.h"

namespace qsys::user {
namespace {

Cell BarCell(char32_t ch, int fgColor, int bgColor) {
    Cell cell;
    cell.ch = ch;
    cell.fg = GetSysColor(fgColor);
    cell.bg = GetSysColor(bgColor);
    return cell;
}

void PaintBar(Window& window, int bar) {
    ScrollBarState& state = bar == SB_VERT ? window.vscroll : window.hscroll;
    if (!state.visible || state.area.empty()) return;
    bool vertical = bar == SB_VERT;
    int length = BarLength(state, vertical);
    bool enabled = state.min != state.max;
    int thumb = ThumbCellShown(window, bar);
    state.paintedThumb = thumb;
    int arrowColor = enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
    for (int i = 0; i < length; ++i) {
        Cell cell;
        if (i == 0)
            cell = BarCell(vertical ? U'▲' : U'◄', arrowColor, COLOR_BTNFACE);
        else if (i == length - 1)
            cell = BarCell(vertical ? U'▼' : U'►', arrowColor, COLOR_BTNFACE);
        else if (i == thumb)
            cell = BarCell(U'█', COLOR_BTNSHADOW, COLOR_SCROLLBAR);
        else
            cell = BarCell(U'░', COLOR_BTNSHADOW, COLOR_SCROLLBAR);
        int col = vertical ? state.area.left : state.area.left + i;
        int row = vertical ? state.area.top + i : state.area.top;
        PutWindowCell(window, col, row, cell);
    }
}

}  // namespace

int ThumbCellShown(const Window& window, int bar) {
    const ScrollBarState& state = bar == SB_VERT ? window.vscroll : window.hscroll;
    // An empty range (a list box that keeps its bar) draws a greyed bar.
    if (state.min == state.max) return -1;
    return ThumbCell({state.min, state.max}, ShownThumbPos(window, bar), BarLength(state, bar == SB_VERT));
}

int BarLength(const ScrollBarState& state, bool vertical) {
    return vertical ? state.area.height() : state.area.width();
}

int BarCellIndex(const ScrollBarState& state, bool vertical, int col, int row) {
    return vertical ? row - state.area.top : col - state.area.left;
}

void PaintScrollBars(Window& window) {
    PaintBar(window, SB_VERT);
    PaintBar(window, SB_HORZ);
    // Where both bars meet, the corner cell is left blank.
    if (window.vscroll.visible && window.hscroll.visible) {
        int col = window.vscroll.area.left, row = window.hscroll.area.top;
        if (!window.vscroll.area.contains(col, row) && !window.hscroll.area.contains(col, row))
            PutWindowCell(window, col, row, BarCell(U' ', COLOR_BTNTEXT, COLOR_BTNFACE));
    }
}

}  // namespace qsys::user
