// The COMBOBOX class as a drop-down list: a one-row box showing the
// selected string, and a list that drops below it in a pop-up window while
// the box holds the mouse capture and the keyboard.  CB_DIR lists drives.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "dialog/control_common.h"
#include "dialog/control_look.h"
#include "dialog/dialog_manager.h"
#include "dialog/item_list.h"
#include "dialog/utf8_text.h"
#include "dos/host_dos.h"

namespace qsys::dialog {
namespace {

// Implements a drop-down list with two window classes that share one ComboState: the box owns it,
// and the popup finds it through the box's handle kept in its window slot. OpenList creates and
// places the popup, then gives the box the mouse capture, so the box handles keys and mouse for
// both windows. While the list is dropped, that input moves `hot`; CloseList copies it to
// `selected` if the choice is confirmed. With the list closed, keys change `selected` at once
// through SelectNow. Code that changes items, `hot` or `top` calls RefreshPopup, which does
// nothing when no popup exists.
struct ComboState {
    ItemList list;
    int selected = -1;
    int listRows = 5;       // rows of the dropped list (from the template height)
    bool dropped = false;
    HWND popup = nullptr;
    int hot = -1;           // the item marked in the dropped list
    int top = 0;
};

// Null until OpenList has stored the box's handle in the popup, and again once the box is gone, so
// callers must check.
ComboState* ComboOfPopup(HWND popup) {
    HWND combo = reinterpret_cast<HWND>(GetWindowLong(popup, kStateSlot));
    return combo && IsWindow(combo) ? StateOf<ComboState>(combo) : nullptr;
}

// Three items with listRows 5 give 3 rows; an empty list still gives 1, which keeps sizes and page
// steps above zero.
int ShownRows(const ComboState& s) { return std::max(1, std::min(s.listRows, s.list.count())); }

// Scrolls by the least amount that shows the marked item: with 5 rows, top 0 and hot 7, top
// becomes 3 and items 3 to 7 show. With hot at -1 just the final clamp applies, which also pulls
// top back after the list has shrunk.
void KeepHotVisible(ComboState& s) {
    int rows = ShownRows(s);
    if (s.hot >= 0 && s.hot < s.top) s.top = s.hot;
    if (s.hot >= s.top + rows) s.top = s.hot - rows + 1;
    s.top = std::clamp(s.top, 0, std::max(0, s.list.count() - rows));
}

void RefreshPopup(ComboState& s) {
    if (!s.popup) return;
    KeepHotVisible(s);
    // The range ends at the largest valid top, so thumb position and top are the same number: 12
    // items in 5 rows give 0 to 7.
    SetScrollRange(s.popup, SB_VERT, 0, std::max(0, s.list.count() - ShownRows(s)), FALSE);
    SetScrollPos(s.popup, SB_VERT, s.top, TRUE);
    InvalidateRect(s.popup, nullptr, TRUE);
}

void OpenList(HWND hwnd) {
    ComboState* s = StateOf<ComboState>(hwnd);
    if (!s || s->dropped) return;
    NotifyParent(hwnd, CBN_DROPDOWN);
    // The parent's handler may have destroyed the box, moved the focus or opened the list itself,
    // so the state is fetched and tested again.
    s = StateOf<ComboState>(hwnd);
    // An empty list has nothing to choose: no box drops over the dialog.
    // The owner may still fill it on CBN_DROPDOWN.
    if (!s || s->dropped || GetFocus() != hwnd || s->list.count() == 0) return;

    CellSize cell = CharCell();
    CellExtent box = ClientCells(hwnd);
    int rows = ShownRows(*s);
    // Made roomy first so that the frame can be measured, then fitted.
    HWND popup = CreateWindow(kComboListClass, "", WS_POPUP | WS_BORDER | WS_VSCROLL, 0, 0,
                              (box.cols + 8) * cell.width, (rows + 8) * cell.height, TopLevelOf(hwnd), nullptr,
                              reinterpret_cast<HINSTANCE>(GetWindowLong(hwnd, GWL_HINSTANCE)), nullptr);
    if (!popup) return;
    // Must be set before the popup paints or scrolls, as ComboOfPopup depends on it.
    SetWindowLong(popup, kStateSlot, reinterpret_cast<LONG_PTR>(hwnd));
    s->popup = popup;
    s->dropped = true;
    s->hot = s->selected;
    // RefreshPopup then scrolls down from 0 just far enough to show the selected item.
    s->top = 0;
    RefreshPopup(*s);

    // The list drops right under the box (above it when there is no room
    // below), its items in line with the box's text; the frame and scroll
    // bar the window manager adds go around them.
    RECT window{}, client{};
    GetWindowRect(popup, &window);
    GetClientRect(popup, &client);
    POINT clientAt{0, 0};
    ClientToScreen(popup, &clientAt);
    int left = clientAt.x - window.left;
    // Adds what the frame and scroll bar take to the wanted client width. For a 20-column box with
    // 8-pixel cells the trial window is 224 wide; if its client area is 208, the width becomes 160
    // + 224 - 208 = 176.
    int width = box.cols * cell.width + (window.right - window.left) - client.right;
    int height = rows * cell.height + (window.bottom - window.top) - client.bottom;
    POINT below{0, cell.height};
    ClientToScreen(hwnd, &below);
    int x = below.x - left, y = below.y;
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // With a screen 400 high, a list 56 high and 16-pixel cells, a box at 344 would put the list
    // at 360 to 416, so it moves up to 288. If it does not fit above either, it stays below.
    if (y + height > screenHeight) {
        POINT above{0, 0};
        ClientToScreen(hwnd, &above);
        if (above.y - height >= 0) y = above.y - height;
    }
    MoveWindow(popup, x, y, width, height, FALSE);
    // Shown without activation, because the box must keep the focus: its WM_KILLFOCUS handler
    // closes the list.
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    // Lets the box see clicks outside the list as well, which is how DroppedMouse can dismiss it.
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Closes the dropped list; with `choose`, the marked item becomes the
// selection.
void CloseList(HWND hwnd, bool choose) {
    ComboState* s = StateOf<ComboState>(hwnd);
    if (!s || !s->dropped) return;
    // Cleared before the capture is released and the popup destroyed, so a nested call caused by
    // either step returns at the check above.
    s->dropped = false;
    HWND popup = s->popup;
    s->popup = nullptr;
    if (GetCapture() == hwnd) ReleaseCapture();
    if (popup && IsWindow(popup)) DestroyWindow(popup);
    bool changed = choose && s->list.valid(s->hot) && s->hot != s->selected;
    // Stored before CBN_SELCHANGE goes out, so a handler that asks for the current selection gets
    // the new one.
    if (changed) s->selected = s->hot;
    InvalidateRect(hwnd, nullptr, TRUE);
    if (changed) NotifyParent(hwnd, CBN_SELCHANGE);
    // The CBN_SELCHANGE handler may have destroyed the box; the state is not used from here on.
    if (IsWindow(hwnd)) NotifyParent(hwnd, CBN_CLOSEUP);
}

void SelectNow(HWND hwnd, ComboState& s, int index) {
    // Choosing the current item again is silent, so an arrow key at either end of the list sends
    // no CBN_SELCHANGE.
    if (!s.list.valid(index) || index == s.selected) return;
    s.selected = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyParent(hwnd, CBN_SELCHANGE);
}

// The item an arrow, page or letter key leads to from `from`, or -1.
int KeyTarget(const ComboState& s, WPARAM vk, int from, int page) {
    int count = s.list.count();
    if (count == 0) return -1;
    int to;
    switch (vk) {
    // Without a current item, up and down both lead to the first one.
    case VK_UP: case VK_LEFT: to = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: case VK_RIGHT: to = from < 0 ? 0 : from + 1; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from < 0 ? page : from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    default: return -1;
    }
    // Steps past an end stop there: from item 8 of 10 with a page of 4, page down gives 12, which
    // becomes 9.
    return std::clamp(to, 0, count - 1);
}

void KeyDown(HWND hwnd, ComboState& s, WPARAM vk) {
    if (s.dropped) {
        switch (vk) {
        case VK_RETURN: case VK_F4: CloseList(hwnd, true); return;
        case VK_ESCAPE: CloseList(hwnd, false); return;
        case VK_TAB: {
            CloseList(hwnd, true);
            // While the list is dropped the box asks for all keys, so the dialog manager does not
            // act on Tab and the box must request the focus move itself.
            if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_NEXTDLGCTL, ShiftDown() ? 1 : 0, 0);
            return;
        }
        }
        // A page is one row less than shown, so one item stays in view as a landmark: 5 rows step
        // by 4, and a single row still steps by 1.
        int to = KeyTarget(s, vk, s.hot, std::max(1, ShownRows(s) - 1));
        if (to >= 0) {
            s.hot = to;
            RefreshPopup(s);
        }
        return;
    }
    if (vk == VK_F4) {
        OpenList(hwnd);
        return;
    }
    int to = KeyTarget(s, vk, s.selected, std::max(1, s.listRows - 1));
    if (to >= 0) SelectNow(hwnd, s, to);
}

void TypeLetter(HWND hwnd, ComboState& s, WPARAM ch) {
    // Leaves out control characters, such as those of Enter and Escape, the space, and bytes from
    // 0x80 up, which are not whole characters in UTF-8.
    if (ch < 0x21 || ch >= 0x80) return;
    char letter = static_cast<char>(ch);
    int found = s.list.findPrefix(s.dropped ? s.hot : s.selected, std::string_view(&letter, 1));
    if (found < 0) return;
    if (s.dropped) {
        s.hot = found;
        RefreshPopup(s);
    } else {
        SelectNow(hwnd, s, found);
    }
}

// Mouse messages while dropped arrive at the box (it holds the capture);
// `lParam` is in the box's client pixels.
void DroppedMouse(HWND hwnd, ComboState& s, UINT message, LPARAM lParam) {
    POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    // The message gives the position relative to the box, so it goes through screen coordinates to
    // become relative to the popup.
    ClientToScreen(hwnd, &pt);
    ScreenToClient(s.popup, &pt);
    RECT list{};
    GetClientRect(s.popup, &list);
    bool onList = pt.x >= 0 && pt.y >= 0 && pt.x < list.right && pt.y < list.bottom;
    // With top 3, 16-pixel rows and y at 40, this is 3 + 2 = item 5.
    int index = onList ? s.top + pt.y / CharCell().height : -1;
    if (onList && s.list.valid(index) && index != s.hot) {
        s.hot = index;
        RefreshPopup(s);
    }
    // A press outside the list cancels, and a release over an item chooses it. The release of the
    // click that opened the list falls on the box and does neither, so the list stays open.
    // CloseList can lead to the box's destruction, so nothing follows it.
    if (message == WM_LBUTTONDOWN && !onList) CloseList(hwnd, false);
    else if (message == WM_LBUTTONUP && onList && s.list.valid(index)) CloseList(hwnd, true);
}

void Paint(HWND hwnd, const ComboState& s) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) {
        CellExtent size = ClientCells(hwnd);
        bool focused = GetFocus() == hwnd;
        FieldLook look = FieldLookNow();
        COLORREF back = focused ? look.selBack : look.back;
        const auto [fore, attr] = TextLookOf(hwnd, focused ? look.selFore : look.fore);
        // The drop button: "[↓]", or the arrow alone in a box too narrow for it.
        const char* button = size.cols >= 5 ? "[↓]" : "↓";
        const int buttonCols = CellWidth(button);
        int textCols = std::max(0, size.cols - buttonCols);
        FillFieldCells(hdc, 0, 0, textCols, size.rows, focused ? look.selFore : look.fore, back);
        if (s.list.valid(s.selected)) {
            const std::string& item = s.list.at(s.selected);
            TextCells(hdc, 0, 0, ShownInCells(item, textCols), fore, back, attr);
        }
        TextCells(hdc, textCols, 0, button, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
    }
    EndPaint(hwnd, &ps);
}

LRESULT AddDrives(HWND hwnd, ComboState& s) {
    int last = CB_ERR;
    for (char letter : qsys::dos::DriveLetters()) {
        // Drive C is listed as "[-c-]".
        char entry[] = {'[', '-', static_cast<char>(std::tolower(static_cast<unsigned char>(letter))), '-', ']', '\0'};
        last = s.list.add(entry);
        // An entry inserted at or before the selected one moves it down, so the index follows to
        // keep the same item selected.
        if (s.selected >= last) ++s.selected;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    RefreshPopup(s);
    return last;
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboState* s = StateOf<ComboState>(hwnd);
    if (message == WM_CREATE) {
        s = new ComboState;
        s->list.sorted = (StyleOf(hwnd) & CBS_SORT) != 0;
        AttachState(hwnd, s);
        // The template's height includes the dropped list; the box is one row.
        CellSize cell = CharCell();
        RECT rc{};
        GetWindowRect(hwnd, &rc);
        s->listRows = std::max(1, (rc.bottom - rc.top) / cell.height - 1);
        POINT at{rc.left, rc.top};
        if (HWND parent = GetParent(hwnd)) ScreenToClient(parent, &at);
        MoveWindow(hwnd, at.x, at.y, rc.right - rc.left, cell.height, FALSE);
        return 0;
    }
    if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        if (s->popup && IsWindow(s->popup)) DestroyWindow(s->popup);
        DetachState<ComboState>(hwnd);
        break;
    case WM_PAINT:
        Paint(hwnd, *s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTALLKEYS : 0);
    case CB_ADDSTRING: {
        LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
        int index = s->list.add(text ? text : "");
        if (s->selected >= index) ++s->selected;
        if (s->hot >= index) ++s->hot;
        InvalidateRect(hwnd, nullptr, TRUE);
        RefreshPopup(*s);
        return index;
    }
    case CB_DIR:
        if (!(wParam & DDL_DRIVES)) return CB_ERR;
        return AddDrives(hwnd, *s);
    case CB_RESETCONTENT:
        s->list.clear();
        s->selected = s->hot = -1;
        s->top = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        RefreshPopup(*s);
        return 0;
    case CB_GETCOUNT:
        return s->list.count();
    case CB_GETCURSEL:
        return s->selected >= 0 ? s->selected : CB_ERR;
    case CB_SETCURSEL: {
        int index = static_cast<int>(static_cast<intptr_t>(wParam));
        s->selected = s->list.valid(index) ? index : -1;
        s->hot = s->selected;
        InvalidateRect(hwnd, nullptr, TRUE);
        RefreshPopup(*s);
        return s->selected >= 0 ? s->selected : CB_ERR;
    }
    case CB_SELECTSTRING: {
        LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
        int found = s->list.findPrefix(static_cast<int>(static_cast<intptr_t>(wParam)), text ? text : "");
        if (found < 0) return CB_ERR;
        s->selected = s->hot = found;
        InvalidateRect(hwnd, nullptr, TRUE);
        RefreshPopup(*s);
        return found;
    }
    case CB_GETLBTEXT: {
        int n = s->list.copyTo(static_cast<int>(wParam), reinterpret_cast<char*>(lParam));
        return n >= 0 ? n : CB_ERR;
    }
    case CB_GETLBTEXTLEN: {
        int index = static_cast<int>(wParam);
        return s->list.valid(index) ? static_cast<LRESULT>(s->list.at(index).size())
                                    : CB_ERR;
    }
    case CB_SHOWDROPDOWN:
        if (wParam) {
            if (GetFocus() != hwnd) SetFocus(hwnd);
            OpenList(hwnd);
        } else {
            CloseList(hwnd, false);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s->dropped ? TRUE : FALSE;
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        std::string text = s->list.valid(s->selected) ? s->list.at(s->selected) : "";
        size_t n = std::min(static_cast<size_t>(wParam) - 1, text.size());
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return s->list.valid(s->selected) ? static_cast<LRESULT>(s->list.at(s->selected).size())
                                          : 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, *s, wParam);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            if (s->dropped) CloseList(hwnd, true); else OpenList(hwnd);
            return 0;
        }
        break;
    case WM_CHAR:
        TypeLetter(hwnd, *s, wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (s->dropped) {
            DroppedMouse(hwnd, *s, WM_LBUTTONDOWN, lParam);
            return 0;
        }
        if (GetFocus() != hwnd) SetFocus(hwnd);
        OpenList(hwnd);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (s->dropped) DroppedMouse(hwnd, *s, message, lParam);
        return 0;
    case WM_CANCELMODE:
        CloseList(hwnd, false);
        return 0;
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        CloseList(hwnd, false);
        if (!IsWindow(hwnd)) return 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The dropped list: it only paints; its combo box does everything else.
LRESULT CALLBACK ComboListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC hdc = BeginPaint(hwnd, &ps);
        if (ComboState* s = ComboOfPopup(hwnd); hdc && s) {
            CellExtent size = ClientCells(hwnd);
            PaintItems(hdc, s->list, s->top, s->hot, 0, 0, size.cols, size.rows, true);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_VSCROLL: {
        ComboState* s = ComboOfPopup(hwnd);
        if (!s) return 0;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: --s->top; break;
        case SB_LINEDOWN: ++s->top; break;
        case SB_PAGEUP: s->top -= ShownRows(*s); break;
        case SB_PAGEDOWN: s->top += ShownRows(*s); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: s->top = static_cast<int>(lParam); break;   // the whole position
        default: return 0;
        }
        s->top = std::clamp(s->top, 0, std::max(0, s->list.count() - ShownRows(*s)));
        SetScrollPos(hwnd, SB_VERT, s->top, TRUE);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterComboBoxClass(HINSTANCE instance) {
    // CS_DBLCLKS makes the box receive WM_LBUTTONDBLCLK, which it handles like a press. The
    // popup's class must be registered too before OpenList can create one.
    RegisterSystemClass(instance, "COMBOBOX", ComboProc, CS_DBLCLKS, COLOR_WINDOW);
    RegisterSystemClass(instance, kComboListClass, ComboListProc, 0, COLOR_WINDOW);
}

}  // namespace qsys::dialog
