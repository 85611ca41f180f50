// Update regions, BeginPaint/EndPaint and window device contexts.
#include <algorithm>

#include "gdi/gdi_internal.h"
#include "gdi/pending_erase.h"
#include "window_manager.h"

namespace qsys::user {
namespace {

// A client rectangle in pixels to the cells it touches, on the screen.
CellRect ClientPixelsToCells(const Window& w, const RECT& r) {
    int left = CellOfX(r.left), top = CellOfY(r.top);
    int right = -CellOfX(-r.right), bottom = -CellOfY(-r.bottom);   // rounded up
    CellRect cells{w.clientRect.left + left, w.clientRect.top + top, w.clientRect.left + right,
                   w.clientRect.top + bottom};
    return Intersect(cells, w.clientRect);
}

RECT CellsToClientPixels(const Window& w, const CellRect& c) {
    if (c.empty()) return RECT{0, 0, 0, 0};
    return RECT{(c.left - w.clientRect.left) * kCellWidth, (c.top - w.clientRect.top) * kCellHeight,
                (c.right - w.clientRect.left) * kCellWidth, (c.bottom - w.clientRect.top) * kCellHeight};
}

}  // namespace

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
        if (!(Union(c, w->updateRect) == c)) return;
    }
    w->updateRect = CellRect{};
    w->updateErase = false;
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
    if (ps && ps->hdc) qsys::gdi::ReleaseWindowDC(ps->hdc);
}

HDC GetDC(HWND hwnd) {
    if (!hwnd) {
        const Screen& s = SharedScreen();
        return qsys::gdi::CreateWindowDC(nullptr, 0, 0, CellRect{0, 0, s.width(), s.height()});
    }
    Window* w = FindWindowRecord(hwnd);
    if (!w) return nullptr;
    return qsys::gdi::CreateWindowDC(hwnd, w->clientRect.left, w->clientRect.top, w->clientRect);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    if (!hdc) return 0;
    qsys::gdi::ReleaseWindowDC(hdc);
    return 1;
}
