// The default handling of messages: text, painting and erasing, closing,
// the system commands, the system keys and the non-client mouse.
#include <algorithm>
#include <cstring>

#include "gdi/gdi_internal.h"
#include "window_manager.h"

namespace qsys::user {
namespace {

// Gives messages their default effect through one switch on the window's record. Much of it works
// by sending further messages: a press on the frame or a system key becomes WM_SYSCOMMAND, and
// SC_CLOSE becomes WM_CLOSE, so a window procedure can step in at each stage. Moving, minimizing
// and restoring act on the root window, while SC_CLOSE acts on the window it was sent to. Mouse
// positions arrive as packed pixels and are divided back into screen cells for the cell-based
// helpers.
InputEvent MouseDownAt(LPARAM screenPos) {
    InputEvent e;
    e.type = InputEvent::Type::MouseDown;
    e.x = static_cast<short>(LOWORD(screenPos)) / kCellWidth;
    e.y = static_cast<short>(HIWORD(screenPos)) / kCellHeight;
    return e;
}

void SetText(Window& w, const char* text) {
    std::string next = text ? text : "";
    // Raised only when a captioned popup's text really changes; PresentScreen clears it after the
    // frame is shown. WS_CAPTION is more than one bit, so the whole mask is compared.
    if (next != w.text && w.isPopup() && (w.style & WS_CAPTION) == WS_CAPTION) w.captionUnshown = true;
    w.text = std::move(next);
    InvalidateNonClient(w);
    if (w.iconic) MarkOwnershipStale();
}

// The size counts the terminating NUL: with size 5, "Notepad" is copied as "Note" plus the NUL,
// and 4 is returned.
LRESULT CopyText(const Window& w, WPARAM size, char* buffer) {
    if (!buffer || size == 0) return 0;
    size_t n = std::min(w.text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w.text.data(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

void NonClientPress(Window& w, WPARAM hit, LPARAM pos, bool twice) {
    HWND hwnd = w.handle;
    Window* root = RootOf(w);
    // An iconic window reacts only to a double click, whichever part was hit.
    if (w.iconic) {
        if (twice) SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, pos);
        return;
    }
    switch (hit) {
    case HTSYSMENU:
        if (twice) SendMessage(root->handle, WM_SYSCOMMAND, SC_CLOSE, pos);
        else MenuMouseEvent(w, MouseDownAt(pos), HTSYSMENU);
        break;
    case HTMENU:
        MenuMouseEvent(w, MouseDownAt(pos), HTMENU);
        break;
    case HTREDUCE:
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, pos);
        break;
    case HTCAPTION:
        if (!twice && IsMovable(*root)) {
            InputEvent press = MouseDownAt(pos);
            DragByCaption(*root, press.x, press.y);
        }
        break;
    case HTVSCROLL:
    case HTHSCROLL:
        ScrollBarMouseEvent(w, MouseDownAt(pos), static_cast<int>(hit));
        break;
    default:
        break;
    }
}

}  // namespace
}  // namespace qsys::user

using namespace qsys::user;

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT:
        SetText(*w, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return CopyText(*w, wParam, reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty pair marks the window as painted; without it WM_PAINT would keep coming back.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        COLORREF color;
        // With no class brush to give a colour, 0 reports that the background was not erased.
        if (!w->windowClass || !qsys::gdi::BrushColor(w->windowClass->background, &color)) return 0;
        RECT r{0, 0, w->clientRect.width() * kCellWidth, w->clientRect.height() * kCellHeight};
        qsys::gdi::EraseBackground(reinterpret_cast<HDC>(wParam), &r, w->windowClass->background);
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_ACTIVATE:
        // An iconic window is not given the focus. With no focus window, HandleKey sends keys to
        // the active window as system keys, which is how plain Enter reaches the restore in
        // WM_SYSKEYDOWN.
        if (LOWORD(wParam) != WA_INACTIVE && !w->iconic) SetFocus(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command, so they are masked off here;
        // MenuSysCommand still gets wParam whole.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            MinimizeWindow(*RootOf(*w));
            break;
        case SC_RESTORE:
            RestoreWindow(*RootOf(*w));
            break;
        case SC_MOVE:
            if (IsMovable(*RootOf(*w))) MoveByKeyboard(*RootOf(*w));
            break;
        case SC_KEYMENU:
        case SC_MOUSEMENU:
            MenuSysCommand(*RootOf(*w), wParam, lParam);
            break;
        default:
            break;
        }
        return 0;
    case WM_SYSKEYDOWN: {
        Window* root = RootOf(*w);
        // Alt is tested because keys also arrive as system keys without it when no window has the
        // focus; plain F4 must not close anything.
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_LPARAM)) {
            HWND target = WM().active ? WM().active : root->handle;
            SendMessage(target, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (wParam == VK_F10) {
            SendMessage(root->handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
        } else if (wParam == VK_RETURN && root->iconic) {
            SendMessage(root->handle, WM_SYSCOMMAND, SC_RESTORE, 0);
        }
        return 0;
    }
    case WM_SYSCHAR:
        // Alt+letter opens the menu with that mnemonic, Alt+Space the system menu.
        if ((lParam & KF_ALTDOWN_LPARAM) && wParam != 27 && !RootOf(*w)->iconic)
            SendMessage(RootOf(*w)->handle, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        if (w->style & WS_VSCROLL) {
            short delta = static_cast<short>(HIWORD(wParam));
            WPARAM code = delta > 0 ? SB_LINEUP : SB_LINEDOWN;
            // One wheel message scrolls three lines, whatever the size of its delta. The program's
            // handler may destroy the window at any step, so it is checked before each send.
            for (int i = 0; i < 3 && IsWindow(hwnd); ++i) SendMessage(hwnd, WM_VSCROLL, code, 0);
            if (IsWindow(hwnd)) SendMessage(hwnd, WM_VSCROLL, SB_ENDSCROLL, 0);
            return 0;
        }
        // A child without a vertical scroll bar passes the wheel up, so an ancestor that has one
        // can scroll.
        if (w->isChild()) return SendMessage(w->parent, WM_MOUSEWHEEL, wParam, lParam);
        return 0;
    }
    case WM_NCHITTEST:
        // The casts to short keep coordinates left of or above the screen negative.
        return HitTestCell(*w, static_cast<short>(LOWORD(lParam)) / kCellWidth,
                           static_cast<short>(HIWORD(lParam)) / kCellHeight);
    case WM_NCLBUTTONDOWN:
        NonClientPress(*w, wParam, lParam, false);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        NonClientPress(*w, wParam, lParam, true);
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_NCACTIVATE:
        return TRUE;
    default:
        return 0;
    }
}
