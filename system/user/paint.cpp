// Update regions, BeginPaint/EndPaint and window device contexts.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi/gdi_internal.h"
#include "gdi/pending_erase.h"
#include "window_manager.h"

namespace qsys::user {
namespace {

// A client rectangle in pixels to the cells it touches, on the screen.
CellRect ClientPixelsToCells(const Window& w, const RECT& r) {
    int left = CellOfX(r.left), top = CellOfY(r.top);
    // Negating before and after turns rounding down into rounding up, so a cell that the rectangle
    // only partly covers at its right or bottom is still included.
    int right = -CellOfX(-r.right), bottom = -CellOfY(-r.bottom);   // rounded up
    CellRect cells{w.clientRect.left + left, w.clientRect.top + top, w.clientRect.left + right,
                   w.clientRect.top + bottom};
    return Intersect(cells, w.clientRect);
}

RECT CellsToClientPixels(const Window& w, const CellRect& c) {
    // An empty area has no useful origin, and subtracting the client corner from it could give
    // stray offsets.
    if (c.empty()) return RECT{0, 0, 0, 0};
    return RECT{(c.left - w.clientRect.left) * kCellWidth, (c.top - w.clientRect.top) * kCellHeight,
                (c.right - w.clientRect.left) * kCellWidth, (c.bottom - w.clientRect.top) * kCellHeight};
}

// True when every cell of area shows the window itself: no other window,
// menu or pop-up lies over it, so its cells may move as they are.
bool OwnsEveryCell(const Window& w, const CellRect& area) {
    if (WM().overlay) return false;
    for (int row = area.top; row < area.bottom; ++row) {
        const OwnerSpan span = OwnerSpanAt(area.left, row);
        if (span.owner != w.handle || span.right < area.right) return false;
    }
    return true;
}

// Where two rows of the screen, a span of each starting at columns a and b
// and width long, may differ: the cells that fills left alike in both
// (the blanks after a row's text, as a rule) are left out.
struct Unlike {
    int left, right;
};
Unlike UnlikeSpan(const Screen& screen, int rowA, int a, int rowB, int b, int width) {
    const Screen::Run& runA = screen.alikeRun(rowA);
    const Screen::Run& runB = screen.alikeRun(rowB);
    const int left = std::max({runA.left - a, runB.left - b, 0});
    const int right = std::min({runA.right - a, runB.right - b, width});
    if (left >= right || !qsys::display::SameCell(runA.cell, runB.cell)) return {0, width};
    if (left == 0) return {right, width};
    if (right == width) return {0, left};
    return {0, width};
}

// Moves the cells of area by cols and rows, within area.  Only the cells
// that differ from what they replace count as changed.
void MoveCells(const CellRect& area, int cols, int rows) {
    Screen& screen = WM().screen;
    const int width = area.width() - std::abs(cols);
    const int from = cols < 0 ? area.left - cols : area.left, to = from + cols;
    auto moveRow = [&](int target, int source) {
        Cell* cells = screen.rowToWrite(target) + to;
        const Cell* sourceCells = screen.rowToWrite(source) + from;
        const Unlike span = UnlikeSpan(screen, target, to, source, from, width);
        const int first = qsys::display::FirstDifferentCell(cells, sourceCells, span.left, span.right);
        const int last = qsys::display::LastDifferentCell(cells, sourceCells, first, span.right);
        if (first == last) return;
        std::memmove(static_cast<void*>(cells + first), sourceCells + first,
                     sizeof(Cell) * static_cast<size_t>(last - first));
        screen.noteChanged(target, to + first, to + last);
    };
    if (rows <= 0)
        for (int row = area.top; row < area.bottom + rows; ++row) moveRow(row, row - rows);
    else
        for (int row = area.bottom - 1; row >= area.top + rows; --row) moveRow(row, row - rows);
}

CellRect Offset(const CellRect& c, int cols, int rows) {
    return CellRect{c.left + cols, c.top + rows, c.right + cols, c.bottom + rows};
}

}  // namespace

// Keeps one rectangle per window, so separate areas grow into the box around both: cells
// (0,0)-(2,1) and (8,4)-(10,5) become (0,0)-(10,5). Once asked for, an erase sticks until the area
// is validated or BeginPaint takes it.
void AddUpdateRect(Window& window, const CellRect& cells, bool erase) {
    CellRect c = Intersect(cells, window.clientRect);
    if (c.empty()) return;
    window.updateRect = Union(window.updateRect, c);
    window.updateErase = window.updateErase || erase;
}

}  // namespace qsys::user

using namespace qsys::user;

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        // The whole screen.
        for (auto& w : WM().windows)
            if (w) {
                AddUpdateRect(*w, w->clientRect, erase);
                // The update rectangle covers only the client area, so the frame and caption need
                // their own flag.
                w->nonClientDirty = true;
            }
        WM().desktopDirty = true;
        return;
    }
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    AddUpdateRect(*w, rect ? ClientPixelsToCells(*w, *rect) : w->clientRect, erase != FALSE);
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    if (rect) {
        // Only a rectangle that covers the whole update area validates it.
        CellRect c = ClientPixelsToCells(*w, *rect);
        // The union equals `c` only if `c` already contains the update area; a partial overlap
        // leaves everything pending.
        if (!(Union(c, w->updateRect) == c)) return;
    }
    w->updateRect = CellRect{};
    w->updateErase = false;
}

void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rect, const RECT* clip) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return;
    CellRect area = rect ? ClientPixelsToCells(*w, *rect) : w->clientRect;
    if (clip) area = Intersect(area, ClientPixelsToCells(*w, *clip));
    if (area.empty()) return;
    // A held-back erase fills the cells where they are now.
    qsys::gdi::SettlePendingErase();
    const int cols = dx / kCellWidth, rows = dy / kCellHeight;
    // Where the cells cannot simply move (part of a cell, all of them, or
    // covered), the whole area is painted again.
    if (dx % kCellWidth != 0 || dy % kCellHeight != 0 || std::abs(cols) >= area.width() ||
        std::abs(rows) >= area.height() || !OwnsEveryCell(*w, area)) {
        AddUpdateRect(*w, area, true);
        return;
    }
    MoveCells(area, cols, rows);
    // Cells waiting to be painted are painted where they went too.
    const CellRect waiting = Intersect(w->updateRect, area);
    if (!waiting.empty()) AddUpdateRect(*w, Intersect(Offset(waiting, cols, rows), area), w->updateErase);
    CellRect uncovered = area;
    if (rows < 0) uncovered.top = area.bottom + rows;
    if (rows > 0) uncovered.bottom = area.top + rows;
    if (rows != 0) AddUpdateRect(*w, uncovered, true);
    uncovered = area;
    if (cols < 0) uncovered.left = area.right + cols;
    if (cols > 0) uncovered.right = area.left + cols;
    if (cols != 0) AddUpdateRect(*w, uncovered, true);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !ps) return nullptr;
    CellRect area = w->updateRect;
    bool erase = w->updateErase;
    // The update area is validated now: what the paint invalidates again
    // comes back as a new WM_PAINT.
    w->updateRect = CellRect{};
    w->updateErase = false;
    qsys::gdi::SettlePendingErase();   // of an earlier paint still open
    HDC hdc = qsys::gdi::CreateWindowDC(hwnd, w->clientRect.left, w->clientRect.top, area, true);
    ps->hdc = hdc;
    ps->rcPaint = CellsToClientPixels(*w, area);
    ps->fErase = FALSE;
    if (erase && !area.empty()) ps->fErase = SendTo(*w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    // Only the device context is left to release, as BeginPaint has already emptied the update
    // area.
    if (ps && ps->hdc) qsys::gdi::ReleaseWindowDC(ps->hdc);
}

HDC GetDC(HWND hwnd) {
    if (!hwnd) {
        const Screen& s = SharedScreen();
        return qsys::gdi::CreateWindowDC(nullptr, 0, 0, CellRect{0, 0, s.width(), s.height()});
    }
    Window* w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    // Given the whole client area, unlike BeginPaint, and the pending update area stays as it is.
    return qsys::gdi::CreateWindowDC(hwnd, w->clientRect.left, w->clientRect.top, w->clientRect);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    if (!hdc) return 0;
    qsys::gdi::ReleaseWindowDC(hdc);
    return 1;
}
