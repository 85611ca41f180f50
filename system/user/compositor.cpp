// The one screen: which window owns each cell, the desktop, the overlay of
// nested loops, and handing the screen to the driver.
#include <algorithm>

#include "gdi/pending_erase.h"
#include "gdi/text_cells.h"
#include "window_manager.h"

namespace qsys::user {
namespace {

void Claim(std::vector<HWND>& map, int width, const CellRect& area, HWND hwnd) {
    for (int row = area.top; row < area.bottom; ++row)
        std::fill(map.begin() + row * width + area.left, map.begin() + row * width + area.right, hwnd);
}

void ClaimTree(std::vector<HWND>& map, int width, Window& w, const CellRect& within) {
    if (!w.visible()) return;
    CellRect mine = Intersect(w.windowRect, within);
    if (mine.empty()) return;
    Claim(map, width, mine, w.handle);
    CellRect inner = Intersect(w.clientRect, mine);
    for (HWND child : w.children)
        if (Window* c = FindWindowRecord(child)) ClaimTree(map, width, *c, inner);
}

// Each cell's run of equal owners, counted from the row's end backwards.
void CountOwnerRuns(const std::vector<HWND>& map, int width, std::vector<uint16_t>& runs) {
    runs.resize(map.size());
    for (size_t rowStart = 0; rowStart < map.size(); rowStart += static_cast<size_t>(width)) {
        size_t last = rowStart + static_cast<size_t>(width) - 1;
        runs[last] = 1;
        for (size_t i = last; i-- > rowStart;)
            runs[i] = map[i] == map[i + 1] && runs[i + 1] < UINT16_MAX ? runs[i + 1] + 1 : 1;
    }
}

void RebuildOwnership() {
    WindowManager& wm = WM();
    const Screen& s = wm.screen;
    wm.ownership.assign(static_cast<size_t>(s.width()) * s.height(), nullptr);
    CellRect screen{0, 0, s.width(), s.height()};
    for (HWND hwnd : wm.topLevel)
        if (Window* w = FindWindowRecord(hwnd)) ClaimTree(wm.ownership, s.width(), *w, screen);
    CountOwnerRuns(wm.ownership, s.width(), wm.ownerRuns);
    wm.ownershipStale = false;
}

void ComposeTree(Window& w) {
    if (!w.visible()) return;
    if (w.nonClientDirty) {
        w.nonClientDirty = false;
        PaintNonClient(w);
    }
    // By index: the list is read afresh at each step, whatever drawing does to it.
    for (size_t i = 0; i < w.children.size(); ++i)
        if (Window* c = FindWindowRecord(w.children[i])) ComposeTree(*c);
}

// The title shows the caption's cells: controls, bidirectional marks and
// invalid bytes become U+FFFD there as they do on the screen.
std::string SanitizedTitle(const std::string& text) {
    std::string out;
    gdi::ForEachTextCell(text.c_str(), static_cast<int>(text.size()), [&](char32_t shown, size_t) {
        unsigned char bytes[4];
        int n = EncodeUtf8(shown, bytes);
        out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    });
    return out;
}

}  // namespace

void MarkOwnershipStale() {
    // A held-back erase fills the cells the window owned when it was asked for.
    gdi::SettlePendingErase();
    WM().ownershipStale = true;
}

HWND WindowAtCell(int col, int row) {
    WindowManager& wm = WM();
    if (!wm.screen.contains(col, row)) return nullptr;
    if (wm.ownershipStale) RebuildOwnership();
    return wm.ownership[static_cast<size_t>(row) * wm.screen.width() + col];
}

const HWND* OwnersOfRow(int row) {
    WindowManager& wm = WM();
    if (row < 0 || row >= wm.screen.height()) return nullptr;
    if (wm.ownershipStale) RebuildOwnership();
    return wm.ownership.data() + static_cast<size_t>(row) * wm.screen.width();
}

const uint16_t* OwnerRunsOfRow(int row) {
    WindowManager& wm = WM();
    if (row < 0 || row >= wm.screen.height()) return nullptr;
    if (wm.ownershipStale) RebuildOwnership();
    return wm.ownerRuns.data() + static_cast<size_t>(row) * wm.screen.width();
}

bool CellOwnedBy(const Window& window, int col, int row) {
    return WindowAtCell(col, row) == window.handle;
}

void PutWindowCell(const Window& window, int col, int row, const Cell& cell) {
    gdi::SettlePendingErase();
    if (CellOwnedBy(window, col, row)) WM().screen.at(col, row) = cell;
}

int PutWindowText(const Window& window, int col, int row, int right, const std::string& utf8,
                  uint32_t fg, uint32_t bg, uint8_t attr) {
    for (char32_t ch : gdi::TextCells(utf8.data(), static_cast<int>(utf8.size()))) {
        if (col >= right) break;
        PutWindowCell(window, col, row, Cell{ch, fg, bg, attr});
        ++col;
    }
    return col;
}

void InvalidateScreenCells(const CellRect& cells) {
    WindowManager& wm = WM();
    wm.desktopDirty = true;
    for (auto& record : wm.windows) {
        if (!record) continue;
        Window& w = *record;
        if (Intersect(w.windowRect, cells).empty()) continue;
        w.nonClientDirty = true;
        CellRect c = Intersect(w.clientRect, cells);
        if (!c.empty()) AddUpdateRect(w, c, true);
    }
}

void SetOverlayPainter(void (*painter)(Screen&)) { WM().overlay = painter; }

void PaintDesktop() {
    WindowManager& wm = WM();
    Cell desk{U' ', 0x000000, GetSysColor(COLOR_BACKGROUND)};
    gdi::SettlePendingErase();
    for (int row = 0; row < wm.screen.height(); ++row)
        for (int col = 0; col < wm.screen.width(); ++col)
            if (!WindowAtCell(col, row)) wm.screen.at(col, row) = desk;
}

void ComposeScreen() {
    WindowManager& wm = WM();
    gdi::SettlePendingErase();
    if (wm.ownershipStale) RebuildOwnership();
    if (wm.desktopDirty) {
        wm.desktopDirty = false;
        PaintDesktop();
    }
    for (size_t i = 0; i < wm.topLevel.size(); ++i)
        if (Window* w = FindWindowRecord(wm.topLevel[i])) ComposeTree(*w);
    if (wm.overlay) wm.overlay(wm.screen);
}

void PresentScreen() {
    WindowManager& wm = WM();
    if (!wm.driver) return;
    // A frame the display would hold back for its frame rate is made when it
    // may go (the driver's FrameDue), not now and again at every change.
    if (wm.driver->presentLater()) return;
    ComposeScreen();
    // The main window's caption is also the terminal's title.
    for (HWND hwnd : wm.topLevel) {
        Window* w = FindWindowRecord(hwnd);
        if (w && !w->isPopup() && !w->owner) {
            if (w->text != wm.caption) {
                wm.caption = w->text;
                std::string title = SanitizedTitle(w->text);
                if (title != wm.title) {
                    wm.title = title;
                    wm.driver->setTitle(title);
                }
            }
            break;
        }
    }
    wm.driver->present(wm.screen, CaretCursor());
    for (auto& record : wm.windows)
        if (record) record->captionUnshown = false;
}

}  // namespace qsys::user
