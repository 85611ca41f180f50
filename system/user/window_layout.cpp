// Where a window lies on the screen, and the parts of its non-client area:
// caption, frame, menu bar and scroll bars around the client rectangle.
#include <algorithm>

#include "gdi/gdi_internal.h"
#include "gdi/text_cells.h"
#include "window_manager.h"

namespace qsys::user {
namespace {

// Turns a window's requested pixels, style, menu and scroll ranges into screen-cell rectangles.
// UpdateNonClientLayout runs Layout, which has ComputeParts place the window and cut its parts off
// from the outside in, then goes on to the children and sends WM_SIZE if the client size changed.
// Parents are placed before their children, whose position starts from the parent's client
// rectangle. HitTestCell reads the stored rectangles back to tell what a cell is.
constexpr int kBoxWidth = 3;   // "[-]" and the minimize button

CellRect ScreenRect() {
    const Screen& s = SharedScreen();
    return CellRect{0, 0, s.width(), s.height()};
}

// Rounds a pixel length up so that a partly used cell counts whole: 65 pixels at 8 per cell give
// (65 + 7) / 8 = 9 cells. Zero and negative lengths give 0.
int CellsUp(int pixels, int cell) { return pixels <= 0 ? 0 : (pixels + cell - 1) / cell; }

// The desktop icon of a minimized window: its class icon with its caption
// under it, at the bottom left of the screen.
CellRect IconRect(const Window& w) {
    int iconW = 0, iconH = 0;
    if (w.windowClass) gdi::BitmapCellSize(w.windowClass->icon, &iconW, &iconH);
    if (iconW <= 0 || iconH <= 0) {
        iconW = 4;
        iconH = 2;
    }
    CellRect s = ScreenRect();
    int label = static_cast<int>(gdi::TextCells(w.text.data(), static_cast<int>(w.text.size())).size());
    int width = std::clamp(std::max(iconW, std::min(label, 16)), 1, s.width());
    int height = std::min(iconH + 1, s.height());
    // The bottom screen row stays free. On an 80 x 25 screen a 4 x 2 icon with a 10-cell caption
    // is 10 wide and 3 high, so it covers columns 1 to 10 and rows 21 to 23.
    CellRect r{1, s.bottom - height - 1, 1 + width, s.bottom - 1};
    if (r.top < 0) r = CellRect{0, 0, width, height};
    if (r.right > s.right) { r.left = std::max(0, s.right - width); r.right = s.right; }
    return r;
}

CellRect PlaceWindow(const Window& w) {
    CellRect screen = ScreenRect();
    if (w.iconic) return IconRect(w);
    const RECT& q = w.requested;
    // The position rounds down and the size rounds up: x 12 and width 20 give column 1 of the
    // parent's client area and 3 cells.
    if (w.isChild()) {
        Window* parent = FindWindowRecord(w.parent);
        int ox = parent ? parent->clientRect.left : 0;
        int oy = parent ? parent->clientRect.top : 0;
        int left = ox + CellOfX(q.left);
        int top = oy + CellOfY(q.top);
        return CellRect{left, top, left + CellsUp(q.right - q.left, kCellWidth),
                        top + CellsUp(q.bottom - q.top, kCellHeight)};
    }
    if (!w.isPopup() && !w.owner) return screen;
    // Popups keep the size asked for, within the screen, and stay on it.
    int width = std::clamp(CellsUp(q.right - q.left, kCellWidth), 1, screen.width());
    int height = std::clamp(CellsUp(q.bottom - q.top, kCellHeight), 1, screen.height());
    // The size is clamped first, so the upper limit here cannot be negative. On 80 columns, a
    // 20-cell popup asked for at x 600 moves from column 75 to 60.
    int left = std::clamp(CellOfX(q.left), 0, screen.width() - width);
    int top = std::clamp(CellOfY(q.top), 0, screen.height() - height);
    return CellRect{left, top, left + width, top + height};
}

bool HasFrame(const Window& w) {
    if (w.isChild() || w.iconic) return false;
    if (!w.isPopup() && !w.owner) return false;   // the main window fills the screen unframed
    return (w.style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0 ||
           (w.style & DS_MODALFRAME) != 0;
}

// Takes `rows` rows off the top of `inside`, never more than it has.
CellRect TakeTop(CellRect& inside, int rows) {
    rows = std::clamp(rows, 0, inside.height());
    CellRect part{inside.left, inside.top, inside.right, inside.top + rows};
    inside.top += rows;
    return rows ? part : CellRect{};
}

void ComputeParts(Window& w) {
    w.windowRect = PlaceWindow(w);
    CellRect inside = w.windowRect;
    w.framed = HasFrame(w);
    // Cleared first, since a part that the style or menu no longer asks for must not keep old
    // cells for HitTestCell to find.
    w.captionArea = w.sysMenuBox = w.minimizeBox = w.menuBarArea = CellRect{};
    w.hscroll.area = w.vscroll.area = CellRect{};
    w.hscroll.visible = w.vscroll.visible = false;
    if (w.iconic) {
        // An icon has an empty client rectangle, so minimizing a window that had a client area
        // shows up in Layout as a size change.
        w.clientRect = CellRect{inside.left, inside.top, inside.left, inside.top};
        return;
    }
    // WS_CAPTION is made of more than one bit, so the whole mask is compared; a plain border must
    // not pass for a caption.
    bool caption = !w.isChild() && (w.style & WS_CAPTION) == WS_CAPTION;
    if (w.framed) {
        // The caption, when there is one, is the frame's top edge.
        if (caption) w.captionArea = TakeTop(inside, 1);
        else if (inside.height() > 0) inside.top += 1;
        if (inside.height() > 0) inside.bottom -= 1;
        if (inside.width() > 0) inside.left += 1;
        if (inside.width() > 0) inside.right -= 1;
        if (caption) {
            // The caption spans the whole width, frame columns included.
            w.captionArea.left = w.windowRect.left;
            w.captionArea.right = w.windowRect.right;
        }
    } else if (caption) {
        w.captionArea = TakeTop(inside, 1);
    }
    if (!w.captionArea.empty()) {
        CellRect& c = w.captionArea;
        if ((w.style & WS_SYSMENU) && c.width() >= kBoxWidth)
            w.sysMenuBox = CellRect{c.left, c.top, c.left + kBoxWidth, c.bottom};
        // Six columns are required so that this box cannot overlap the system-menu box at the
        // other end.
        if ((w.style & WS_MINIMIZEBOX) && !w.isPopup() && c.width() >= 2 * kBoxWidth)
            w.minimizeBox = CellRect{c.right - kBoxWidth, c.top, c.right, c.bottom};
    }
    if (!w.isChild() && w.menu) w.menuBarArea = TakeTop(inside, MenuBarRows(w));
    // The vertical bar takes its column first, the horizontal bar a row of what is left. With
    // columns 0 to 79 and rows 1 to 24 inside, they get column 79, rows 1 to 23, and row 24,
    // columns 0 to 78; the corner cell belongs to neither and tests as HTBORDER.
    w.vscroll.visible = ScrollBarWanted(w, SB_VERT) && inside.width() > 0;
    if (w.vscroll.visible) inside.right -= 1;
    w.hscroll.visible = ScrollBarWanted(w, SB_HORZ) && inside.height() > 0;
    if (w.hscroll.visible) {
        inside.bottom -= 1;
        w.hscroll.area = CellRect{inside.left, inside.bottom, inside.right, inside.bottom + 1};
    }
    if (w.vscroll.visible)
        w.vscroll.area = CellRect{inside.right, inside.top, inside.right + 1, inside.bottom};
    if (inside.right < inside.left) inside.right = inside.left;
    if (inside.bottom < inside.top) inside.bottom = inside.top;
    w.clientRect = inside;
}

void Layout(Window& w, int depth) {
    HWND hwnd = w.handle;
    CellRect before = w.clientRect;
    CellRect beforeWindow = w.windowRect;
    ComputeParts(w);
    if (!(w.windowRect == beforeWindow) || !(w.clientRect == before)) {
        MarkOwnershipStale();
        InvalidateNonClient(w);
    }
    // Works on a copy and looks each handle up again, because a child's WM_SIZE handler may create
    // or destroy windows.
    for (HWND child : std::vector<HWND>(w.children))
        if (Window* c = FindWindowRecord(child)) Layout(*c, depth);
    bool resized = w.clientRect.width() != before.width() || w.clientRect.height() != before.height();
    // A WM_SIZE handler may change a scroll range and so enter the layout again. From the eighth
    // nested call on no WM_SIZE is sent, which stops a bar that keeps coming and going; the new
    // rectangles are still stored.
    if (resized && w.created && depth < 8) {
        // The window repaints what it shows at its new size.
        if (!(w.clientRect == before)) InvalidateRect(hwnd, nullptr, TRUE);
        UINT kind = w.iconic ? SIZE_MINIMIZED
                             : (!w.isChild() && !w.isPopup() && !w.owner ? SIZE_MAXIMIZED : SIZE_RESTORED);
        SendTo(w, WM_SIZE, kind,
               MAKELPARAM(w.clientRect.width() * kCellWidth, w.clientRect.height() * kCellHeight));
    } else if (!(w.clientRect == before) && w.created) {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// Counts the UpdateNonClientLayout calls in progress, for all windows together; children laid out
// by recursion share their parent's depth.
int g_layoutDepth = 0;

}  // namespace

void UpdateNonClientLayout(Window& window) {
    ++g_layoutDepth;
    Layout(window, g_layoutDepth);
    --g_layoutDepth;
}

void LayoutAllWindows() {
    for (HWND hwnd : std::vector<HWND>(WM().topLevel))
        if (Window* w = FindWindowRecord(hwnd)) UpdateNonClientLayout(*w);
}

void InvalidateNonClient(Window& window) { window.nonClientDirty = true; }

int HitTestCell(const Window& w, int col, int row) {
    if (!w.windowRect.contains(col, row)) return HTNOWHERE;
    if (w.iconic) return HTCAPTION;
    if (w.clientRect.contains(col, row)) return HTCLIENT;
    // The boxes lie inside the caption, so they must be tested before it.
    if (w.sysMenuBox.contains(col, row)) return HTSYSMENU;
    if (w.minimizeBox.contains(col, row)) return HTREDUCE;
    if (w.captionArea.contains(col, row)) return HTCAPTION;
    if (w.menuBarArea.contains(col, row)) return HTMENU;
    if (w.vscroll.area.contains(col, row)) return HTVSCROLL;
    if (w.hscroll.area.contains(col, row)) return HTHSCROLL;
    return HTBORDER;
}

}  // namespace qsys::user
