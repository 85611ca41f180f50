// Creating, showing, moving, enabling and destroying windows.
#include <algorithm>

#include "window_manager.h"

namespace qsys::user {

// Takes windows from creation to destruction and handles the changes of state in between.
// CreateWindow fills a record, hands it to the handle table, lays it out and sends WM_NCCREATE,
// WM_CREATE and WM_SIZE before ShowWindow makes it visible; DestroyWindow hides it and lets
// DestroyTree take it apart with its children. Messages go out through SendTo, which falls back on
// DefWindowProc for a window without a procedure. A window procedure may destroy windows, which is
// why records are often looked up again by handle after a message. Focus, capture, activation and
// the top-level list are shared through WM().
LRESULT SendTo(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = window.handle;
    WNDPROC proc = window.proc;
    if (!proc) return DefWindowProc(hwnd, message, wParam, lParam);
    return proc(hwnd, message, wParam, lParam);
}

namespace {

std::vector<HWND>& SiblingList(Window& window) {
    if (window.isChild()) {
        if (Window* parent = FindWindowRecord(window.parent)) return parent->children;
    }
    return WM().topLevel;
}

void Unlink(Window& window) {
    auto& list = SiblingList(window);
    list.erase(std::remove(list.begin(), list.end(), window.handle), list.end());
}

// Makes the cells a window covered show what is under it again.
void Uncover(Window& window) {
    // Must run while windowRect still holds the cells being given up, so callers that move or
    // resize the window call it before the new layout.
    CellRect cells = window.windowRect;
    MarkOwnershipStale();
    InvalidateScreenCells(cells);
}

void DestroyTree(Window& window) {
    WindowManager& wm = WM();
    HWND hwnd = window.handle;
    SendTo(window, WM_DESTROY, 0, 0);
    // Children go after their parent has heard of it, as in Windows.
    std::vector<HWND> children = window.children;
    for (HWND child : children)
        if (Window* c = FindWindowRecord(child)) {
            // Makes a DestroyWindow call from the child's own handlers return at once instead of
            // taking the child apart a second time.
            c->destroying = true;
            DestroyTree(*c);
        }
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    // The window manager's references to this handle are dropped before WM_NCDESTROY, the last
    // message sent to the window here.
    if (wm.caret.owner == hwnd) DestroyCaretOf(hwnd);
    if (wm.capture == hwnd) wm.capture = nullptr;
    if (wm.focus == hwnd) wm.focus = nullptr;
    if (wm.lastActive == hwnd) wm.lastActive = nullptr;
    if (wm.focusBeforeOut == hwnd) wm.focusBeforeOut = nullptr;
    if (wm.lastClick.hwnd == hwnd) wm.lastClick.valid = false;
    KillTimersOf(hwnd);
    SendTo(*w, WM_NCDESTROY, 0, 0);
    w = FindWindowRecord(hwnd);
    if (!w) return;
    // Only top-level windows hold a menu; for a child, CreateWindow stored that argument as the
    // control id.
    if (!w->isChild() && w->menu) ReleaseWindowMenu(*w);
    Unlink(*w);
    FreeWindowHandle(hwnd);
}

}  // namespace

void MinimizeWindow(Window& window) {
    if (window.iconic || window.isChild()) return;
    WindowManager& wm = WM();
    // The focus is dropped if it is on the window or on a child at any depth below it, which
    // RootOf finds. The active window is not changed here, and RestoreWindow checks for that.
    if (wm.focus) {
        Window* f = FindWindowRecord(wm.focus);
        if (f && RootOf(*f) == &window) SetFocusInternal(nullptr);
    }
    Uncover(window);
    window.iconic = true;
    window.style |= WS_MINIMIZE;
    UpdateNonClientLayout(window);
    InvalidateNonClient(window);
    MarkOwnershipStale();
}

void RestoreWindow(Window& window) {
    if (!window.iconic) return;
    Uncover(window);
    window.iconic = false;
    window.style &= ~static_cast<DWORD>(WS_MINIMIZE);
    UpdateNonClientLayout(window);
    MarkOwnershipStale();
    InvalidateRect(window.handle, nullptr, TRUE);
    InvalidateNonClient(window);
    // A window that stayed active while minimized only needs the focus back; otherwise it is
    // activated. While the terminal is without the focus, neither is done.
    if (WM().active == window.handle && WM().appActive) SetFocus(window.handle);
    else if (WM().appActive) ActivateWindow(window.handle);
}

}  // namespace qsys::user

using namespace qsys::user;

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    WindowManager& wm = WM();
    WindowClass* cls = FindClass(className);
    if (!cls) return nullptr;
    Window* parentWindow = FindWindowRecord(parent);
    // A child needs a live parent. For other windows the parent only supplies an owner and may be
    // missing.
    if ((style & WS_CHILD) && !parentWindow) return nullptr;

    auto record = std::make_unique<Window>();
    Window& w = *record;
    w.windowClass = cls;
    w.proc = cls->proc;
    w.instance = instance ? instance : cls->instance;
    // WS_VISIBLE is held back so that ShowWindow at the end finds the window hidden, sends
    // WM_SHOWWINDOW and invalidates it.
    w.style = style & ~static_cast<DWORD>(WS_VISIBLE);
    w.text = windowName ? windowName : "";
    w.extra.assign(static_cast<size_t>(cls->wndExtra), 0);
    if (style & WS_CHILD) {
        w.parent = parent;
        w.id = static_cast<int>(reinterpret_cast<intptr_t>(menu));
    } else {
        // A parent that is itself a child is replaced by its top-level window, so the owner is a
        // top-level window.
        if (parentWindow) w.owner = RootOf(*parentWindow)->handle;
        w.menu = menu;
        if (!w.menu && !cls->menuName.empty()) w.menu = LoadMenu(w.instance, cls->menuName.c_str());
    }
    bool useDefault = x == CW_USEDEFAULT || width == CW_USEDEFAULT;
    if (!(style & (WS_CHILD | WS_POPUP)) && (useDefault || !w.owner)) {
        // The main window always fills the terminal.
        w.requested = RECT{0, 0, 0, 0};
    } else {
        if (x == CW_USEDEFAULT) x = 0;
        if (y == CW_USEDEFAULT) y = 0;
        if (width == CW_USEDEFAULT) width = SharedScreen().width() * kCellWidth;
        if (height == CW_USEDEFAULT) height = SharedScreen().height() * kCellHeight;
        w.requested = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    }
    HWND hwnd = NewWindowHandle(std::move(record));
    if (!hwnd) return nullptr;   // every slot is in use
    Window* made = FindWindowRecord(hwnd);
    if (parentWindow && (style & WS_CHILD)) parentWindow->children.push_back(hwnd);
    else wm.topLevel.push_back(hwnd);

    UpdateNonClientLayout(*made);   // rects only: nothing is sent before WM_NCCREATE
    if (!SendTo(*made, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(param))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The WM_NCCREATE handler may have destroyed the window already; DestroyWindow then finds no
    // record and just returns FALSE.
    if (!FindWindowRecord(hwnd) || SendTo(*FindWindowRecord(hwnd), WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    made = FindWindowRecord(hwnd);
    if (!made) return nullptr;
    // Layout sends WM_SIZE only once this is set, so the first one is sent by hand below.
    made->created = true;
    const CellRect& c = made->clientRect;
    UINT kind = made->iconic ? SIZE_MINIMIZED : SIZE_RESTORED;
    SendTo(*made, WM_SIZE, kind, MAKELPARAM(c.width() * kCellWidth, c.height() * kCellHeight));
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    // Handlers run by ShowWindow may have destroyed the window; the caller then gets null.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    WindowManager& wm = WM();
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    // Covers a second call from a handler while the first is still at work.
    if (w->destroying) return TRUE;
    w->destroying = true;
    if (!w->isChild()) {
        // Windows this one owns go first.
        std::vector<HWND> owned;
        // Handles are gathered first because each DestroyWindow changes the top-level list.
        for (HWND t : wm.topLevel)
            if (Window* o = FindWindowRecord(t); o && o->owner == hwnd) owned.push_back(t);
        for (HWND o : owned) DestroyWindow(o);
    }
    w = FindWindowRecord(hwnd);
    if (!w) return TRUE;
    bool wasShown = IsShownOnScreen(*w);
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (wasShown) Uncover(*w);
    WindowGoing(*w);
    if (Window* again = FindWindowRecord(hwnd)) DestroyTree(*again);
    MarkOwnershipStale();
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindowRecord(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w && IsShownOnScreen(*w);
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w && w->enabled();
}

BOOL IsIconic(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w && w->iconic;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = !w->enabled();
    // An unchanged state sends no message. The result tells whether the window was disabled before
    // the call.
    if (enable == !wasDisabled) return wasDisabled;
    if (enable) {
        w->style &= ~static_cast<DWORD>(WS_DISABLED);
        // An active window that lost the focus while disabled (its modal
        // dialog went first) takes it back.
        if (WM().active == hwnd && !WM().focus && !w->iconic) SetFocusInternal(hwnd);
    } else {
        w->style |= WS_DISABLED;
        if (WM().capture == hwnd) WM().capture = nullptr;
        // A disabled window cannot keep the focus.
        if (Window* f = FindWindowRecord(WM().focus)) {
            // Walks from the focused window up through its parents, so disabling a dialog also
            // takes the focus from a control inside it. Owners are not followed.
            for (Window* p = f; p; p = p->isChild() ? FindWindowRecord(p->parent) : nullptr)
                if (p == w) {
                    SetFocusInternal(nullptr);
                    break;
                }
        }
    }
    SendTo(*w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    // The client area keeps its pixels: a window that draws itself
    // differently when disabled repaints on WM_ENABLE.
    if ((w = FindWindowRecord(hwnd))) InvalidateNonClient(*w);
    return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int cmdShow) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    BOOL wasVisible = w->visible();
    if (cmdShow == SW_HIDE) {
        if (!wasVisible) return FALSE;
        SendTo(*w, WM_SHOWWINDOW, FALSE, 0);
        if (!(w = FindWindowRecord(hwnd))) return wasVisible;
        bool wasShown = IsShownOnScreen(*w);
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        if (wasShown) Uncover(*w);
        WindowGoing(*w);
        return wasVisible;
    }
    if (!wasVisible) {
        SendTo(*w, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = FindWindowRecord(hwnd))) return FALSE;
        w->style |= WS_VISIBLE;
        MarkOwnershipStale();
        InvalidateRect(hwnd, nullptr, TRUE);
        InvalidateNonClient(*w);
        // Each window keeps its own update rectangle, so the children are invalidated as well.
        for (HWND child : w->children) InvalidateRect(child, nullptr, TRUE);
    }
    if (cmdShow == SW_SHOWMINIMIZED || cmdShow == SW_MINIMIZE) {
        MinimizeWindow(*w);
    } else if (cmdShow == SW_RESTORE) {
        RestoreWindow(*w);
    }
    // SW_SHOWMINIMIZED still activates the window; SW_MINIMIZE and SW_SHOWNOACTIVATE do not.
    if (!w->isChild() && cmdShow != SW_SHOWNOACTIVATE && cmdShow != SW_MINIMIZE && WM().appActive &&
        w->enabled())
        ActivateWindow(hwnd);
    return wasVisible;
}

void UpdateWindow(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    // Sends WM_PAINT straight to the procedure instead of waiting for the next paint pass; with
    // nothing to repaint, no message goes out.
    if (w && IsShownOnScreen(*w) && !w->updateRect.empty()) SendTo(*w, WM_PAINT, 0, 0);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return FALSE;
    if (!w->isChild() && !w->isPopup() && !w->owner) return TRUE;   // the main window fills the screen
    bool shown = IsShownOnScreen(*w);
    if (shown) Uncover(*w);
    w->requested = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    // WM_SIZE follows only if the client size in cells changes: going from 80 to 78 pixels wide
    // keeps 10 cells and sends none.
    UpdateNonClientLayout(*w);
    MarkOwnershipStale();
    if (shown) {
        InvalidateRect(hwnd, nullptr, TRUE);
        InvalidateNonClient(*w);
        for (HWND child : w->children) InvalidateRect(child, nullptr, TRUE);
    }
    return TRUE;
}
