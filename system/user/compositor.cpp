// The one screen: which window owns each cell, the desktop, the overlay of
// nested loops, and handing the screen to the driver.
#include <algorithm>

#include "gdi/pending_erase.h"
#include "gdi/text_cells.h"
#include "window_manager.h"

namespace qsys::user {
namespace {

// The owners of one row, cell by cell, as the windows above claim them.
void ClaimRow(std::vector<HWND>& line, int row, Window& w, const CellRect& within) {
    if (!w.visible()) return;
    CellRect mine = Intersect(w.windowRect, within);
    if (mine.empty() || row < mine.top || row >= mine.bottom) return;
    std::fill(line.begin() + mine.left, line.begin() + mine.right, w.handle);
    CellRect inner = Intersect(w.clientRect, mine);
    for (HWND child : w.children)
        if (Window* c = FindWindowRecord(child)) ClaimRow(line, row, *c, inner);
}

void RebuildOwnership() {
    WindowManager& wm = WM();
    const Screen& s = wm.screen;
    CellRect screen{0, 0, s.width(), s.height()};
    std::vector<HWND> line(static_cast<size_t>(s.width()));
    wm.ownerRuns.clear();
    wm.rowRuns.assign(static_cast<size_t>(s.height()) + 1, 0);
    for (int row = 0; row < s.height(); ++row) {
        std::fill(line.begin(), line.end(), nullptr);
        for (HWND hwnd : wm.topLevel)
            if (Window* w = FindWindowRecord(hwnd)) ClaimRow(line, row, *w, screen);
        wm.rowRuns[static_cast<size_t>(row)] = static_cast<uint32_t>(wm.ownerRuns.size());
        for (int col = 0; col < s.width(); ++col)
            if (col == 0 || line[static_cast<size_t>(col)] != line[static_cast<size_t>(col) - 1])
                wm.ownerRuns.push_back(OwnerRun{col, line[static_cast<size_t>(col)]});
    }
    wm.rowRuns.back() = static_cast<uint32_t>(wm.ownerRuns.size());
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

OwnerSpan OwnerSpanAt(int col, int row) {
    WindowManager& wm = WM();
    if (!wm.screen.contains(col, row)) return {};
    if (wm.ownershipStale) RebuildOwnership();
    const OwnerRun* first = wm.ownerRuns.data() + wm.rowRuns[static_cast<size_t>(row)];
    const OwnerRun* last = wm.ownerRuns.data() + wm.rowRuns[static_cast<size_t>(row) + 1];
    const OwnerRun* run = std::upper_bound(first, last, col, [](int c, const OwnerRun& r) { return c < r.left; }) - 1;
    return OwnerSpan{run->owner, run + 1 < last ? run[1].left : wm.screen.width()};
}

HWND WindowAtCell(int col, int row) { return OwnerSpanAt(col, row).owner; }

bool CellOwnedBy(const Window& window, int col, int row) {
    return WindowAtCell(col, row) == window.handle;
}

void PutWindowCell(const Window& window, int col, int row, const Cell& cell) {
    gdi::SettlePendingErase();
    if (CellOwnedBy(window, col, row)) WM().screen.at(col, row) = cell;
}

// The column advances even where another window covers the cell, so covered text keeps its place.
// Text stops before `right`, and the result is the column after the last character handled.
int PutWindowText(const Window& window, int col, int row, int right, const std::string& utf8,
                  uint32_t fg, uint32_t bg, uint8_t attr) {
    for (char32_t ch : gdi::TextCells(utf8.data(), static_cast<int>(utf8.size()))) {
        if (col >= right) break;
        PutWindowCell(window, col, row, Cell{ch, fg, bg, attr});
        ++col;
    }
    return col;
}

// Goes through all windows, not just those in front, because the cells may have been uncovered.
// The frame is marked as a whole, while the client area gets only the part that meets the cells.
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
