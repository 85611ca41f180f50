// The LISTBOX class: a single-selection list of strings, optionally sorted
// and notifying, with a box frame where there is room and a vertical scroll
// bar drawn by the window manager.  Notifications may refill the list from
// inside (the program does so): nothing here keeps an index across one.
#include <algorithm>
#include <cctype>

#include "dialog/control_common.h"
#include "dialog/item_list.h"
#include "dialog/utf8_text.h"

namespace qsys::dialog {
namespace {

struct ListState {
    ItemList list;
    int selected = -1;
    int top = 0;
    unsigned generation = 0;   // changes whenever the contents are reset
    unsigned trackedGeneration = 0;
    Utf8Assembler typed;       // the bytes of a first letter typed
};

// The part of the client area that shows items, in cells.
struct Area {
    int col, row, cols, rows;
    bool framed;
};

// A frame costs two rows: only tall lists get one, short ones keep every
// row for items.
constexpr int kFramedRows = 8;

Area ItemArea(HWND hwnd) {
    CellExtent size = ClientCells(hwnd);
    // A client area of 20 x 8 cells leaves 18 x 6 for items inside the frame; at 7 rows all 7 show
    // items.
    if (size.cols >= 3 && size.rows >= kFramedRows) return {1, 1, size.cols - 2, size.rows - 2, true};
    return {0, 0, size.cols, size.rows, false};
}

bool Notifies(HWND hwnd) { return (StyleOf(hwnd) & LBS_NOTIFY) != 0; }

void UpdateScrollBar(HWND hwnd, ListState& s) {
    int page = ItemArea(hwnd).rows;
    int maxTop = std::max(0, s.list.count() - page);
    // The callers may set top freely because it is brought into range here. Ten items on a page of
    // 6 allow at most 4, and a list that fits on the page stays at 0.
    s.top = std::clamp(s.top, 0, maxTop);
    SetScrollRange(hwnd, SB_VERT, 0, maxTop, FALSE);
    SetScrollPos(hwnd, SB_VERT, s.top, TRUE);
}

void Changed(HWND hwnd, ListState& s) {
    UpdateScrollBar(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls by the least amount that shows the row: with a page of 6 and top 0, index 7 gives top 2,
// so rows 2 to 7 are visible. The caller must still update the scroll bar and repaint.
void ScrollIntoView(HWND hwnd, ListState& s, int index) {
    int page = ItemArea(hwnd).rows;
    if (index < 0) return;
    if (index < s.top) s.top = index;
    if (index >= s.top + page) s.top = index - page + 1;
}

void SetSelection(HWND hwnd, ListState& s, int index) {
    // Any index outside the list clears the selection.
    s.selected = s.list.valid(index) ? index : -1;
    ScrollIntoView(hwnd, s, s.selected);
    Changed(hwnd, s);
}

// A selection made by the user: selects and tells the parent.
void UserSelect(HWND hwnd, ListState& s, int index, bool always) {
    if (!s.list.valid(index)) return;
    bool changed = index != s.selected;
    SetSelection(hwnd, s, index);
    // The new selection is in place before the parent hears of it, so a query from the handler
    // gets the new index. The state is not used after the call, because the handler may refill the
    // list or destroy the window.
    if ((changed || always) && Notifies(hwnd)) NotifyParent(hwnd, LBN_SELCHANGE);
}

int IndexAtPoint(HWND hwnd, const ListState& s, LPARAM lParam, bool clampToPage) {
    Area area = ItemArea(hwnd);
    int y = static_cast<short>(HIWORD(lParam));
    int cellHeight = CharCell().height;
    // Points above the client area count as row -1. With 16-pixel cells and a frame, y = 40 gives
    // 40 / 16 - 1 = 1, and y = 5 lands on the frame as -1.
    int row = (y >= 0 ? y / cellHeight : -1) - area.row;
    // During a drag, points above or below the items count as the nearest visible row; a plain
    // click there hits nothing.
    if (clampToPage) row = std::clamp(row, 0, area.rows - 1);
    else if (row < 0 || row >= area.rows) return -1;
    int index = s.top + row;
    // Blank rows below a short list count as its last item. For an empty list this gives -1, which
    // is then rejected.
    if (clampToPage) index = std::min(index, s.list.count() - 1);
    return s.list.valid(index) ? index : -1;
}

void KeyDown(HWND hwnd, ListState& s, WPARAM vk) {
    int count = s.list.count();
    if (count == 0) return;
    // Page keys move one row less than is visible, so a row of the old page stays in view, but
    // they move at least one.
    int page = std::max(1, ItemArea(hwnd).rows - 1);
    int from = s.selected;
    int to = from;
    switch (vk) {
    // With nothing selected, the arrow and page keys select the first item.
    case VK_UP: to = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: to = from < 0 ? 0 : from + 1; break;
    case VK_PRIOR: to = from < 0 ? 0 : from - page; break;
    case VK_NEXT: to = from < 0 ? 0 : from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    default: return;
    }
    // Steps past either end stop there. Up on item 0 gives -1, clamped to 0, and since the
    // selection is unchanged no notification is sent.
    UserSelect(hwnd, s, std::clamp(to, 0, count - 1), false);
}

// A typed character selects the next item that begins with it (case aside
// for ASCII letters); Space chooses the selected item, as a double click
// does.  Characters arrive as their UTF-8 bytes, one message each.
void TypeChar(HWND hwnd, ListState& s, WPARAM byte) {
    if (byte == ' ') {
        s.typed.reset();
        if (s.list.valid(s.selected) && Notifies(hwnd)) NotifyParent(hwnd, LBN_DBLCLK);
        return;
    }
    if (byte < 0x21 || byte == 0x7F || byte > 0xFF) {
        s.typed.reset();
        return;
    }
    std::string ch;
    if (!s.typed.feed(static_cast<unsigned char>(byte), ch)) return;
    int found = s.list.findPrefix(s.selected, ch);
    if (found >= 0) UserSelect(hwnd, s, found, false);
}

void VScroll(HWND hwnd, ListState& s, WPARAM code, LPARAM lParam) {
    int page = std::max(1, ItemArea(hwnd).rows - 1);
    switch (LOWORD(code)) {
    case SB_LINEUP: s.top -= 1; break;
    case SB_LINEDOWN: s.top += 1; break;
    case SB_PAGEUP: s.top -= page; break;
    case SB_PAGEDOWN: s.top += page; break;
    case SB_TOP: s.top = 0; break;
    case SB_BOTTOM: s.top = s.list.count(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: s.top = static_cast<int>(lParam); break;   // the whole position
    default: return;
    }
    Changed(hwnd, s);
}

void Paint(HWND hwnd, const ListState& s) {
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) {
        Area area = ItemArea(hwnd);
        CellExtent size = ClientCells(hwnd);
        if (area.framed) PaintFrame(hdc, size.cols, size.rows, GetFocus() == hwnd);
        PaintItems(hdc, s.list, s.top, s.selected, area.col, area.row, area.cols, area.rows,
                   GetFocus() == hwnd);
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListState* s = StateOf<ListState>(hwnd);
    if (message == WM_CREATE) {
        s = new ListState;
        s->list.sorted = (StyleOf(hwnd) & LBS_SORT) != 0;
        AttachState(hwnd, s);
        UpdateScrollBar(hwnd, *s);
        return 0;
    }
    if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        DetachState<ListState>(hwnd);
        break;
    case WM_PAINT:
        Paint(hwnd, *s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        Changed(hwnd, *s);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: {
        LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
        int index = s->list.add(text ? text : "");
        if (s->selected >= index) ++s->selected;
        Changed(hwnd, *s);
        return index;
    }
    case LB_RESETCONTENT:
        s->list.clear();
        s->selected = -1;
        s->top = 0;
        ++s->generation;
        Changed(hwnd, *s);
        return 0;
    case LB_SETCURSEL:
        SetSelection(hwnd, *s, static_cast<int>(static_cast<intptr_t>(wParam)));
        return s->selected >= 0 ? s->selected : LB_ERR;
    case LB_GETCURSEL:
        return s->selected >= 0 ? s->selected : LB_ERR;
    case LB_GETTEXT: {
        int n = s->list.copyTo(static_cast<int>(wParam), reinterpret_cast<char*>(lParam));
        return n >= 0 ? n : LB_ERR;
    }
    case LB_GETTEXTLEN: {
        int index = static_cast<int>(wParam);
        return s->list.valid(index) ? static_cast<LRESULT>(s->list.at(index).size())
                                    : LB_ERR;
    }
    case LB_GETCOUNT:
        return s->list.count();
    case LB_GETTOPINDEX:
        return s->top;
    case LB_FINDSTRING:
    case LB_SELECTSTRING: {
        LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
        int found = s->list.findPrefix(static_cast<int>(static_cast<intptr_t>(wParam)), text ? text : "");
        if (found < 0) return LB_ERR;
        if (message == LB_SELECTSTRING) SetSelection(hwnd, *s, found);
        return found;
    }
    case WM_KEYDOWN:
        KeyDown(hwnd, *s, wParam);
        return 0;
    case WM_CHAR:
        TypeChar(hwnd, *s, wParam);
        return 0;
    case WM_VSCROLL:
        VScroll(hwnd, *s, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);   // LBN_SETFOCUS may refill the list
        s = StateOf<ListState>(hwnd);
        if (!s) return 0;
        SetCapture(hwnd);
        s->trackedGeneration = s->generation;
        UserSelect(hwnd, *s, IndexAtPoint(hwnd, *s, lParam, false), true);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (GetCapture() != hwnd) return 0;
        // A refill from a notification ends the drag: the rows mean
        // something else now.
        if (s->trackedGeneration != s->generation) {
            ReleaseCapture();
            return 0;
        }
        UserSelect(hwnd, *s, IndexAtPoint(hwnd, *s, lParam, true), false);
        return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_LBUTTONDBLCLK: {
        // The second click of a double click on a list that the first one
        // refilled would act on an entry the user never saw under the pointer.
        if (s->trackedGeneration != s->generation) return 0;
        int index = IndexAtPoint(hwnd, *s, lParam, false);
        if (index < 0) return 0;
        UserSelect(hwnd, *s, index, false);
        if (IsWindow(hwnd) && Notifies(hwnd)) NotifyParent(hwnd, LBN_DBLCLK);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterListBoxClass(HINSTANCE instance) {
    // Without CS_DBLCLKS the window would receive a second WM_LBUTTONDOWN in place of
    // WM_LBUTTONDBLCLK, and LBN_DBLCLK would not be sent.
    RegisterSystemClass(instance, "LISTBOX", ListBoxProc, CS_DBLCLKS, COLOR_WINDOW);
}

}  // namespace qsys::dialog
