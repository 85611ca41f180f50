// Drawing the non-client area: caption bar, frame, the minimized icon, and
// the menu bar and scroll bars through their hooks.
#include <algorithm>

#include "gdi/gdi_internal.h"
#include "gdi/text_cells.h"
#include "window_manager.h"

namespace qsys::user {
namespace {

void Fill(const Window& w, const CellRect& area, const Cell& cell) {
    for (int row = area.top; row < area.bottom; ++row)
        for (int col = area.left; col < area.right; ++col) PutWindowCell(w, col, row, cell);
}

// Writes one cell per code point and stops before `right`, so text that is too long is cut there.
// Nothing checks the left side; callers pass a start inside their area.
void PutChars(const Window& w, int col, int row, const std::u32string& text, uint32_t fg, uint32_t bg,
              int right) {
    for (char32_t ch : text) {
        if (col >= right) break;
        PutWindowCell(w, col, row, Cell{ch, fg, bg, display::AttrNone});
        ++col;
    }
}

void PaintFrame(const Window& w) {
    const CellRect& r = w.windowRect;
    if (r.empty()) return;
    uint32_t fg = GetSysColor(COLOR_WINDOWFRAME);
    uint32_t bg = GetSysColor(COLOR_WINDOW);
    auto put = [&](int col, int row, char32_t ch) { PutWindowCell(w, col, row, Cell{ch, fg, bg}); };
    int top = r.top, bottom = r.bottom - 1, left = r.left, right = r.right - 1;
    // With a caption the top row is left to PaintCaption, so neither the top edge nor its corners
    // are drawn.
    bool topEdge = w.captionArea.empty();
    for (int col = left; col <= right; ++col) {
        if (topEdge) put(col, top, U'─');
        // The guard keeps a one-row window from drawing its bottom edge over the top one; the
        // `right > left` tests below do the same for one column.
        if (bottom > top) put(col, bottom, U'─');
    }
    for (int row = top + 1; row < bottom; ++row) {
        put(left, row, U'│');
        if (right > left) put(right, row, U'│');
    }
    // Corners come after the edges because the horizontal lines run the full width and have
    // already filled these cells.
    if (bottom > top) {
        put(left, bottom, U'└');
        if (right > left) put(right, bottom, U'┘');
    }
    if (topEdge) {
        put(left, top, U'┌');
        if (right > left) put(right, top, U'┐');
    }
}

// The caption text as shown in `width` cells: whole, or cut with "...".
std::u32string CaptionCells(const std::string& text, int width) {
    // Converted before measuring, since the width counts screen cells and not bytes of `text`.
    std::u32string cells = gdi::TextCells(text.data(), static_cast<int>(text.size()));
    if (width <= 0) return {};
    if (static_cast<int>(cells.size()) <= width) return cells;
    // No room for a letter beside the dots, so the dots alone fill the width. Otherwise three
    // cells are kept for them: "Document" in 6 cells becomes "Doc...".
    if (width <= 3) return std::u32string(static_cast<size_t>(width), U'.');
    cells.resize(static_cast<size_t>(width - 3));
    return cells + U"...";
}

void PaintCaption(const Window& w) {
    const CellRect& c = w.captionArea;
    if (c.empty()) return;
    // Active colours need both the window and the application to be active.
    bool active = w.active && WM().appActive;
    uint32_t bg = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    uint32_t fg = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
    Fill(w, c, Cell{U' ', fg, bg});
    uint32_t boxFg = GetSysColor(COLOR_BTNTEXT), boxBg = GetSysColor(COLOR_BTNFACE);
    if (!w.sysMenuBox.empty()) PutChars(w, w.sysMenuBox.left, c.top, U"[-]", boxFg, boxBg, w.sysMenuBox.right);
    if (!w.minimizeBox.empty())
        PutChars(w, w.minimizeBox.left, c.top, U"[\u25BC]", boxFg, boxBg, w.minimizeBox.right);
    int left = w.sysMenuBox.empty() ? c.left : w.sysMenuBox.right;
    int right = w.minimizeBox.empty() ? c.right : w.minimizeBox.left;
    // Keep a blank next to each box when there is room for it.
    if (!w.sysMenuBox.empty() && right - left > 2) ++left;
    // Tested again after `left` may have moved: a gap of 3 gives up one blank on the left and then
    // keeps its last 2 cells for text.
    if (!w.minimizeBox.empty() && right - left > 2) --right;
    std::u32string shown = CaptionCells(w.text, right - left);
    // Centred between the boxes, an odd cell going to the right. For a caption over columns 0 to
    // 20 with 3-cell boxes at both ends, the text has columns 4 to 16, and 5 characters start at 4
    // + (12 - 5) / 2 = 7.
    int start = left + (right - left - static_cast<int>(shown.size())) / 2;
    PutChars(w, start, c.top, shown, fg, bg, right);
}

void PaintIcon(Window& w) {
    const CellRect& r = w.windowRect;
    Fill(w, r, Cell{U' ', 0x000000, GetSysColor(COLOR_BACKGROUND)});
    HICON icon = w.windowClass ? w.windowClass->icon : nullptr;
    // The bottom row is kept for the label. The max stops the area from turning inside out when
    // the rectangle has no height.
    CellRect iconArea{r.left, r.top, r.right, std::max(r.top, r.bottom - 1)};
    int drawn = gdi::DrawBitmapCells(SharedScreen(), r.left, r.top, icon, iconArea, w.handle);
    // When no cell of the icon was drawn, a shaded block stands in, so the minimized window can
    // still be seen.
    if (drawn == 0)
        Fill(w, iconArea, Cell{U'▒', GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW)});
    bool active = w.active && WM().appActive;
    uint32_t bg = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    uint32_t fg = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
    std::u32string label = CaptionCells(w.text, r.width());
    int start = r.left + (r.width() - static_cast<int>(label.size())) / 2;
    PutChars(w, start, r.bottom - 1, label, fg, bg, r.right);
}

}  // namespace

void PaintNonClient(Window& w) {
    // A minimized window is all icon and label; returning here keeps the frame, caption and bars
    // from being drawn over it.
    if (w.iconic) {
        PaintIcon(w);
        return;
    }
    if (w.framed) PaintFrame(w);
    PaintCaption(w);
    if (!w.menuBarArea.empty()) PaintMenuBar(w);
    if (w.vscroll.visible || w.hscroll.visible) PaintScrollBars(w);
    if (w.vscroll.visible && w.hscroll.visible) {
        Cell corner{U' ', 0x000000, GetSysColor(COLOR_BTNFACE)};
        PutWindowCell(w, w.vscroll.area.left, w.hscroll.area.top, corner);
    }
}

}  // namespace qsys::user
