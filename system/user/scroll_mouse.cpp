// The mouse on a window's scroll bar: arrows and track repeat while the
// button is held, the thumb follows the pointer while dragged.  Each action
// ends with SB_ENDSCROLL on release.
#include <algorithm>

#include "scroll_bar.h"

namespace qsys::user {
namespace {

constexpr uint64_t kFirstRepeatMs = 400;
constexpr uint64_t kRepeatMs = 50;

struct BarTarget {
    HWND hwnd;
    int bar;
    bool vertical;
    UINT message;

    ScrollBarState* state() const {
        Window* window = FindWindowRecord(hwnd);
        return window ? ScrollBarOf(*window, bar) : nullptr;
    }
    void send(int code, int pos = 0) const {
        // The whole position: its low word, as ever, and the rest for
        // ranges past 16 bits (a list of 100,000 entries).
        SendMessage(hwnd, message, static_cast<WPARAM>(code),
                    code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? static_cast<LPARAM>(pos) : 0);
    }
    // What part of the bar a screen cell is now (the thumb may have moved).
    ScrollPart partAt(int col, int row) const {
        Window* window = FindWindowRecord(hwnd);
        ScrollBarState* s = state();
        if (!s || !s->area.contains(col, row)) return ScrollPart::None;
        int length = BarLength(*s, vertical);
        int thumb = ThumbCell({s->min, s->max}, ShownThumbPos(*window, bar), length);
        return PartAtCell(BarCellIndex(*s, vertical, col, row), length, thumb);
    }
};

bool EndsTracking(const InputEvent& event) {
    using T = InputEvent::Type;
    return (event.type == T::MouseUp && event.button == 0) || event.type == T::Resize ||
           event.type == T::FocusOut;
}

int CodeFor(ScrollPart part) {
    switch (part) {
    case ScrollPart::ArrowBack: return SB_LINEUP;
    case ScrollPart::ArrowForward: return SB_LINEDOWN;
    case ScrollPart::PageBack: return SB_PAGEUP;
    case ScrollPart::PageForward: return SB_PAGEDOWN;
    default: return -1;
    }
}

// The window may answer a request with a message box (or paint one up):
// the box's loop takes the input from then on, the release of the button
// among it, and the action ends with the box.
struct MouseAction {
    uint32_t modalLoops = ModalLoopCount();
    bool over() const { return ModalLoopCount() != modalLoops || GetKeyState(VK_LBUTTON) >= 0; }
};

// Arrows and track: one request at once, then more while the button stays
// down on the same part (for the track, until the thumb reaches the pointer).
void TrackRepeating(const BarTarget& target, ScrollPart part, int col, int row) {
    MouseAction action;
    target.send(CodeFor(part));
    uint64_t due = NowMs() + kFirstRepeatMs;
    while (!action.over()) {
        uint64_t now = NowMs();
        InputEvent event;
        if (NextRawInput(event, due > now ? static_cast<int>(due - now) : 0)) {
            if (!IsWindow(target.hwnd) || EndsTracking(event)) break;
            if (event.type == InputEvent::Type::MouseMove) col = event.x, row = event.y;
            continue;
        }
        if (!IsWindow(target.hwnd)) return;
        if (action.over()) break;
        if (NowMs() < due) continue;
        if (target.partAt(col, row) == part) target.send(CodeFor(part));
        due = NowMs() + kRepeatMs;
    }
    if (IsWindow(target.hwnd)) target.send(SB_ENDSCROLL);
}

void TrackThumb(const BarTarget& target, int grabbedCell) {
    ThumbDrag& drag = CurrentThumbDrag();
    drag = {target.hwnd, target.bar, target.state()->pos};
    int lastCell = grabbedCell;
    bool moved = false;
    MouseAction action;
    while (!action.over()) {
        InputEvent event;
        if (!NextRawInput(event, -1)) continue;
        ScrollBarState* state = target.state();
        if (!state || EndsTracking(event)) break;
        if (event.type != InputEvent::Type::MouseMove) continue;
        // The thumb moves by whole cells; within its cell nothing changes.
        int length = BarLength(*state, target.vertical);
        int cell = std::clamp(BarCellIndex(*state, target.vertical, event.x, event.y), 1,
                              std::max(1, length - 2));
        if (cell == lastCell) continue;
        lastCell = cell;
        int pos = PosForCell({state->min, state->max}, cell, length);
        drag.pos = pos;
        moved = true;
        InvalidateNonClient(*FindWindowRecord(target.hwnd));
        target.send(SB_THUMBTRACK, pos);
    }
    int finalPos = drag.pos;
    drag = ThumbDrag{};
    Window* window = FindWindowRecord(target.hwnd);
    if (!window) return;
    InvalidateNonClient(*window);
    if (moved) target.send(SB_THUMBPOSITION, finalPos);
    target.send(SB_ENDSCROLL);
}

}  // namespace

bool ScrollBarMouseEvent(Window& window, const InputEvent& event, int hitTest) {
    if (hitTest != HTVSCROLL && hitTest != HTHSCROLL) return false;
    if (event.button != 0) return false;
    if (event.type != InputEvent::Type::MouseDown) return true;
    bool vertical = hitTest == HTVSCROLL;
    BarTarget target{window.handle, vertical ? SB_VERT : SB_HORZ, vertical,
                     static_cast<UINT>(vertical ? WM_VSCROLL : WM_HSCROLL)};
    ScrollBarState* state = target.state();
    if (!state || state->min == state->max) return true;   // a greyed bar does nothing
    ScrollPart part = target.partAt(event.x, event.y);
    if (part == ScrollPart::Thumb)
        TrackThumb(target, BarCellIndex(*state, vertical, event.x, event.y));
    else if (part != ScrollPart::None)
        TrackRepeating(target, part, event.x, event.y);
    return true;
}

}  // namespace qsys::user
