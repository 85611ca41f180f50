// Keyboard focus, activation of top-level windows, mouse capture, and the
// terminal's own focus.
#include <algorithm>

#include "window_manager.h"

namespace qsys::user {
namespace {

// A window counts as inside itself. The walk follows parents and not owners, so an owned pop-up is
// not inside its owner, and an unknown handle is inside nothing.
bool IsInside(HWND hwnd, const Window& ancestor) {
    for (Window* p = FindWindowRecord(hwnd); p; p = p->isChild() ? FindWindowRecord(p->parent) : nullptr)
        if (p == &ancestor) return true;
    return false;
}

// Leaves the manager's active handle to the caller. The record is looked up again between the two
// messages, because the window may be destroyed while handling the first.
void Deactivate(HWND hwnd, HWND next) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    w->active = false;
    InvalidateNonClient(*w);
    SendTo(*w, WM_NCACTIVATE, FALSE, 0);
    if ((w = FindWindowRecord(hwnd))) SendTo(*w, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(next));
}

// The window to activate when `going` stops being active: its owner, else
// the topmost other visible, enabled top-level window.
HWND NextToActivate(const Window& going) {
    WindowManager& wm = WM();
    if (Window* owner = FindWindowRecord(going.owner); owner && owner->visible() && !owner->destroying)
        return owner->handle;
    // The list ends with the topmost window, hence the walk from the back.
    for (auto it = wm.topLevel.rbegin(); it != wm.topLevel.rend(); ++it) {
        Window* w = FindWindowRecord(*it);
        if (w && w != &going && w->visible() && w->enabled() && !w->destroying) return *it;
    }
    return nullptr;
}

}  // namespace

// Does not check the handle, which callers do beforehand; null takes the focus from everyone. The
// new value is stored before any message goes out, so a procedure asking for the focus already
// sees it.
void SetFocusInternal(HWND hwnd) {
    WindowManager& wm = WM();
    HWND old = wm.focus;
    if (old == hwnd) return;
    wm.focus = hwnd;
    if (Window* o = FindWindowRecord(old)) SendTo(*o, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The focus may have moved again while the old window heard of it.
    if (wm.focus != hwnd) return;
    if (Window* n = FindWindowRecord(hwnd)) SendTo(*n, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

void ActivateWindow(HWND hwnd) {
    WindowManager& wm = WM();
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    // A child stands for its top-level window, the only kind that is activated.
    w = RootOf(*w);
    hwnd = w->handle;
    // The active window is drawn above the others.
    auto& z = wm.topLevel;
    auto it = std::find(z.begin(), z.end(), hwnd);
    // A window already on top is left alone, which spares a repaint. Raising comes before the test
    // for the active window, so activating that window again still brings it to the front.
    if (it != z.end() && it + 1 != z.end()) {
        z.erase(it);
        z.push_back(hwnd);
        MarkOwnershipStale();
        InvalidateScreenCells(w->windowRect);
    }
    if (wm.active == hwnd && wm.appActive) return;
    HWND old = wm.active;
    // Set before the messages below. When the default procedure answers WM_ACTIVATE with SetFocus,
    // that call finds its root already active and does not activate it a second time.
    wm.active = hwnd;
    wm.lastActive = hwnd;
    if (old && old != hwnd) Deactivate(old, hwnd);
    // Deactivate runs a window procedure, which may have destroyed this window or activated
    // another. In that case the later choice stands.
    if (!(w = FindWindowRecord(hwnd)) || wm.active != hwnd) return;
    w->active = true;
    InvalidateNonClient(*w);
    SendTo(*w, WM_NCACTIVATE, TRUE, 0);
    if ((w = FindWindowRecord(hwnd)))
        SendTo(*w, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    // The focus leaves a window that is no longer active.
    if (Window* f = FindWindowRecord(wm.focus); f && (w = FindWindowRecord(hwnd)) && !IsInside(wm.focus, *w))
        SetFocusInternal(nullptr);
}

// Needs the window's record and its parents' still in place, because IsInside walks them. A child
// gives up only focus and capture, while a top-level window also has to find a successor.
void WindowGoing(Window& window) {
    WindowManager& wm = WM();
    if (wm.focus && IsInside(wm.focus, window)) SetFocusInternal(nullptr);
    if (wm.capture && IsInside(wm.capture, window)) wm.capture = nullptr;
    if (window.isChild()) return;
    if (wm.active == window.handle) {
        HWND next = NextToActivate(window);
        window.active = false;
        wm.active = nullptr;
        if (wm.lastActive == window.handle) wm.lastActive = nullptr;
        Deactivate(window.handle, next);
        // While the terminal's focus is elsewhere no window may become active, so the successor is
        // only remembered for its return.
        if (next && wm.appActive) ActivateWindow(next);
        else if (next) wm.lastActive = next;
    } else if (wm.lastActive == window.handle) {
        wm.lastActive = NextToActivate(window);
    }
}

void TerminalFocus(bool in) {
    WindowManager& wm = WM();
    if (in) {
        if (wm.appActive) return;
        wm.appActive = true;
        HWND again = wm.lastActive;
        HWND focus = wm.focusBeforeOut;
        // Cleared at once, so that a remembered focus is used for one return only.
        wm.focusBeforeOut = nullptr;
        if (!FindWindowRecord(again)) return;
        ActivateWindow(again);
        // A window procedure that did not take the focus on WM_ACTIVATE gets
        // back the focus it had.
        Window* w = FindWindowRecord(again);
        if (w && !wm.focus && !w->iconic) {
            Window* f = FindWindowRecord(focus);
            // The old focus is restored only if it still exists, lies in the reactivated window
            // and can take input; otherwise the top-level window itself gets it.
            SetFocusInternal(f && IsInside(focus, *w) && TakesFocus(*f) ? focus : again);
        }
        return;
    }
    if (!wm.appActive) return;
    HWND active = wm.active;
    // Has to be saved before SetFocusInternal clears it below.
    wm.focusBeforeOut = wm.focus;
    // Turned off before any message is sent, so that a procedure calling SetFocus in answer does
    // not activate its window again.
    wm.appActive = false;
    // With no active window the earlier remembered one is kept.
    if (active) wm.lastActive = active;
    wm.active = nullptr;
    SetFocusInternal(nullptr);
    if (active) Deactivate(active, nullptr);
}

// One disabled or hidden ancestor is enough to refuse the focus.
bool TakesFocus(const Window& w) {
    for (const Window* p = &w; p; p = p->isChild() ? FindWindowRecord(p->parent) : nullptr)
        if (!p->enabled() || !p->visible()) return false;
    return true;
}

}  // namespace qsys::user

using namespace qsys::user;

// Returns the previous focus, or null when the window is unknown or disabled. An iconic root
// leaves the focus where it was.
HWND SetFocus(HWND hwnd) {
    WindowManager& wm = WM();
    HWND old = wm.focus;
    if (!hwnd) {
        SetFocusInternal(nullptr);
        return old;
    }
    Window* w = FindWindowRecord(hwnd);
    if (!w || !w->enabled()) return nullptr;
    Window* root = RootOf(*w);
    if (root->iconic) return old;
    // While the terminal's focus is elsewhere the focus is set without activating anything.
    if (wm.appActive && wm.active != root->handle) {
        ActivateWindow(root->handle);
        // Activation runs window procedures, and one of them may have destroyed this window.
        if (!FindWindowRecord(hwnd)) return old;
    }
    SetFocusInternal(hwnd);
    return old;
}

HWND GetFocus() { return WM().focus; }
HWND GetActiveWindow() { return WM().active; }

HWND SetActiveWindow(HWND hwnd) {
    HWND old = WM().active;
    if (FindWindowRecord(hwnd)) ActivateWindow(hwnd);
    return old;
}

HWND SetCapture(HWND hwnd) {
    HWND old = WM().capture;
    // An unknown handle ends the current capture instead of leaving it in place.
    WM().capture = FindWindowRecord(hwnd) ? hwnd : nullptr;
    return old;
}

void ReleaseCapture() { WM().capture = nullptr; }
HWND GetCapture() { return WM().capture; }
