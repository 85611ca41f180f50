// Queries and settings of single windows: rectangles, relatives, text and
// the window longs.
#include <algorithm>

#include "window_manager.h"

using namespace qsys::user;

namespace {

// Multiplies each edge by the cell size, so the result falls on whole cells: a left of 2 and a
// right of 5 become 2 * kCellWidth and 5 * kCellWidth, three cells apart.
RECT PixelRect(const CellRect& c) {
    return RECT{c.left * kCellWidth, c.top * kCellHeight, c.right * kCellWidth, c.bottom * kCellHeight};
}

// Returns a pointer into the live list, not a copy, so use it before windows are created or
// destroyed. A child whose parent record is gone has no list and gets null.
const std::vector<HWND>* Siblings(const Window& w) {
    if (w.isChild()) {
        Window* parent = FindWindowRecord(w.parent);
        return parent ? &parent->children : nullptr;
    }
    return &TopLevelWindows();
}

}  // namespace

// The client rectangle is relative to itself: left and top stay 0, and right and bottom carry the
// size. An unknown window gives an all-zero rectangle.
void GetClientRect(HWND hwnd, RECT* rect) {
    if (!rect) return;
    Window* w = FindWindowRecord(hwnd);
    *rect = RECT{0, 0, 0, 0};
    // The comma operator puts both assignments under the one if; splitting them into two
    // statements needs braces.
    if (w) rect->right = w->clientRect.width() * kCellWidth, rect->bottom = w->clientRect.height() * kCellHeight;
}

void GetWindowRect(HWND hwnd, RECT* rect) {
    if (!rect) return;
    Window* w = FindWindowRecord(hwnd);
    *rect = w ? PixelRect(w->windowRect) : RECT{0, 0, 0, 0};
}

// One addition is enough at any nesting depth because clientRect is held in screen cells.
// ScreenToClient subtracts the same offset, so the two undo each other. An unknown window leaves
// the point as it was.
void ClientToScreen(HWND hwnd, POINT* pt) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !pt) return;
    pt->x += w->clientRect.left * kCellWidth;
    pt->y += w->clientRect.top * kCellHeight;
}

void ScreenToClient(HWND hwnd, POINT* pt) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !pt) return;
    pt->x -= w->clientRect.left * kCellWidth;
    pt->y -= w->clientRect.top * kCellHeight;
}

// For a window that is not a child the answer is its owner. GWL_HWNDPARENT in GetWindowLong
// follows the same rule.
HWND GetParent(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    return w->isChild() ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    switch (cmd) {
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front();
    case GW_OWNER:
        return w->owner;
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        // Siblings in the order they were made (children) or stacked (top level).
        const std::vector<HWND>* list = Siblings(*w);
        if (!list) return nullptr;
        auto it = std::find(list->begin(), list->end(), hwnd);
        if (it == list->end()) return nullptr;
        // With siblings A, B, C, the next of B is C and the previous is A; the next of C and the
        // previous of A are null. The end test must come before the iterator is moved and read.
        if (cmd == GW_HWNDNEXT) return it + 1 == list->end() ? nullptr : *(it + 1);
        return it == list->begin() ? nullptr : *(it - 1);
    }
    default:
        return nullptr;
    }
}

// Looks at direct children only, not at their children. If two share an id, the earlier one in the
// list wins.
HWND GetDlgItem(HWND dialog, int id) {
    Window* w = FindWindowRecord(dialog);
    if (!w) return nullptr;
    for (HWND child : w->children)
        if (Window* c = FindWindowRecord(child); c && c->id == id) return child;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w ? w->id : 0;
}

// The text is requested by message rather than read from the record, so the window's procedure
// decides what it is. For an unknown window the buffer becomes an empty string, so the caller can
// still read it.
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    if (!FindWindowRecord(hwnd)) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!FindWindowRecord(hwnd)) return FALSE;
    return static_cast<BOOL>(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

// A result of 0 can mean an unknown window, an index out of range or a stored 0; callers cannot
// tell these apart.
LONG_PTR GetWindowLong(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_ID: return w->id;
    case GWL_USERDATA: return w->userData;
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->isChild() ? w->parent : w->owner);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    default:
        // The class's extra bytes: one slot per byte offset.
        if (index >= 0 && static_cast<size_t>(index) < w->extra.size()) return w->extra[static_cast<size_t>(index)];
        return 0;
    }
}

LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    // Read before the switch changes anything. It is returned even when the new value is then
    // ignored.
    LONG_PTR old = GetWindowLong(hwnd, index);
    switch (index) {
    case GWL_STYLE: {
        // Visibility changes go through ShowWindow; the rest takes effect now.
        DWORD keep = w->style & WS_VISIBLE;
        // The visible bit of the new value is dropped and the current one put back, so a shown
        // window stays shown even if the caller passes a style without WS_VISIBLE.
        w->style = (static_cast<DWORD>(value) & ~static_cast<DWORD>(WS_VISIBLE)) | keep;
        // Runs after the new style is stored, because it works from the record; the repaint
        // requests then follow the new layout.
        UpdateNonClientLayout(*w);
        InvalidateNonClient(*w);
        InvalidateRect(hwnd, nullptr, TRUE);
        break;
    }
    case GWL_ID: w->id = static_cast<int>(value); break;
    case GWL_USERDATA: w->userData = value; break;
    // A null procedure is ignored, so the window keeps the one it has.
    case GWL_WNDPROC: if (value) w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWL_HWNDPARENT:
        // A child's parent is left alone here: Siblings and GetDlgItem rely on the parent's
        // children list, which this assignment would not update.
        if (!w->isChild()) w->owner = reinterpret_cast<HWND>(value);
        break;
    case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    default:
        // The sign is tested before the cast, since a negative index would turn into a huge
        // size_t. With 8 extra bytes the indexes 0 to 7 are valid, and each slot holds a full
        // LONG_PTR.
        if (index >= 0 && static_cast<size_t>(index) < w->extra.size()) w->extra[static_cast<size_t>(index)] = value;
        break;
    }
    return old;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    return w && !w->isChild() ? w->menu : nullptr;
}
