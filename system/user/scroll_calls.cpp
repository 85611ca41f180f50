// The scroll-bar calls of the interface, and which bars the layout shows.
#include <algorithm>
#include <cstring>

#include "scroll_bar.h"

namespace qsys::user {

ScrollBarState* ScrollBarOf(Window& window, int bar) {
    if (bar == SB_VERT) return &window.vscroll;
    if (bar == SB_HORZ) return &window.hscroll;
    return nullptr;
}

bool ScrollBarWanted(const Window& window, int bar) {
    const ScrollBarState& state = bar == SB_VERT ? window.vscroll : window.hscroll;
    DWORD styleBit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (!(window.style & styleBit)) return false;
    if (state.min != state.max) return true;
    // Only a list box keeps an idle bar: the bits mean something else on
    // other classes, and a combo box's bar belongs to its dropped list.
    if (bar != SB_VERT || !(window.style & LBS_DISABLENOSCROLL) || !window.windowClass) return false;
    return strcasecmp(window.windowClass->name.c_str(), "LISTBOX") == 0;
}

ThumbDrag& CurrentThumbDrag() {
    static ThumbDrag drag;
    return drag;
}

int ShownThumbPos(const Window& window, int bar) {
    const ThumbDrag& drag = CurrentThumbDrag();
    if (drag.hwnd == window.handle && drag.bar == bar) return drag.pos;
    return bar == SB_VERT ? window.vscroll.pos : window.hscroll.pos;
}

}  // namespace qsys::user

using namespace qsys::user;

namespace {
int ClampToRange(const ScrollBarState& state, int pos) {
    return std::clamp(pos, std::min(state.min, state.max), std::max(state.min, state.max));
}
}  // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    Window* window = FindWindowRecord(hwnd);
    ScrollBarState* state = window ? ScrollBarOf(*window, bar) : nullptr;
    if (!state) return 0;
    int previous = state->pos;
    state->pos = ClampToRange(*state, pos);
    // Redrawn when the bar would look different from its last drawing: the
    // range may have changed without a redraw just before.
    if (redraw && state->visible && ThumbCellShown(*window, bar) != state->paintedThumb) InvalidateNonClient(*window);
    return previous;
}

int GetScrollPos(HWND hwnd, int bar) {
    Window* window = FindWindowRecord(hwnd);
    ScrollBarState* state = window ? ScrollBarOf(*window, bar) : nullptr;
    return state ? state->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    Window* window = FindWindowRecord(hwnd);
    ScrollBarState* state = window ? ScrollBarOf(*window, bar) : nullptr;
    if (!state) return;
    bool wasShown = state->visible;
    state->min = minPos;
    state->max = maxPos;
    state->pos = ClampToRange(*state, state->pos);
    // A bar that comes or goes changes the client area: the layout sends WM_SIZE.
    if (ScrollBarWanted(*window, bar) != wasShown)
        UpdateNonClientLayout(*window);
    else if (redraw && wasShown && ThumbCellShown(*window, bar) != state->paintedThumb)
        InvalidateNonClient(*window);
}

void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    Window* window = FindWindowRecord(hwnd);
    ScrollBarState* state = window ? ScrollBarOf(*window, bar) : nullptr;
    if (minPos) *minPos = state ? state->min : 0;
    if (maxPos) *maxPos = state ? state->max : 0;
}
