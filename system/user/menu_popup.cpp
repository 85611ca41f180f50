// Pop-up menus: a box with a box-drawing border below their bar item,
// one row per item, separators drawn as a line across the box.
#include <algorithm>

#include "menu_layout.h"

namespace qsys::user {
namespace {

// A separator adds no width of its own, because its line is drawn across whatever width the other
// items give the box.
int PopupLabelCells(const MenuItem& item) {
    if (item.isSeparator()) return 0;
    return BarItemCells(item);
}

// Cells off the screen are dropped here, which a box larger than the screen relies on, as
// PlacePopup leaves its far edges outside.
void Put(Screen& screen, int col, int row, const Cell& cell) {
    if (screen.contains(col, row)) screen.at(col, row) = cell;
}

}  // namespace

CellRect PlacePopup(const Menu& menu, int left, int top, int screenWidth, int screenHeight) {
    int widest = 0;
    for (const MenuItem& item : menu.items) widest = std::max(widest, PopupLabelCells(item));
    // Four columns are the two borders and a blank on either side of the label; two rows are the
    // top and bottom borders.
    int width = widest + 4, height = static_cast<int>(menu.items.size()) + 2;
    // The outer max wins when the box is wider than the screen, so its left edge stays visible.
    // With a widest label of 10 on 80 columns, the width is 14 and a requested left of 70 becomes
    // 66.
    left = std::max(0, std::min(left, screenWidth - width));
    top = std::max(0, std::min(top, screenHeight - height));
    return {left, top, left + width, top + height};
}

int PopupItemAt(const CellRect& box, const Menu& menu, int col, int row) {
    // The box's right and bottom are exclusive, so the border itself stands at right - 1 and
    // bottom - 1.
    if (col <= box.left || col >= box.right - 1 || row <= box.top || row >= box.bottom - 1) return -1;
    int index = row - box.top - 1;
    // The box keeps the size it was placed with, so a menu that has since lost items can have rows
    // with no item behind them. A separator's row does return its index; the caller must sort it
    // out.
    return index < static_cast<int>(menu.items.size()) ? index : -1;
}

void PaintPopup(Screen& screen, const CellRect& box, const Menu& menu, int selected) {
    Cell frame;
    frame.fg = GetSysColor(COLOR_MENUTEXT);
    frame.bg = GetSysColor(COLOR_MENU);
    auto border = [&](int col, int row, char32_t ch) {
        Cell c = frame;
        c.ch = ch;
        Put(screen, col, row, c);
    };
    int right = box.right - 1, bottom = box.bottom - 1;
    for (int col = box.left + 1; col < right; ++col) {
        border(col, box.top, U'─');
        border(col, bottom, U'─');
    }
    border(box.left, box.top, U'┌');
    border(right, box.top, U'┐');
    border(box.left, bottom, U'└');
    border(right, bottom, U'┘');
    const bool fewColors = FewColors();
    const bool enabledBold = EnabledTextBold();
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
        const MenuItem& item = menu.items[i];
        int row = box.top + 1 + i;
        if (item.isSeparator()) {
            border(box.left, row, U'├');
            for (int col = box.left + 1; col < right; ++col) border(col, row, U'─');
            border(right, row, U'┤');
            continue;
        }
        border(box.left, row, U'│');
        border(right, row, U'│');
        bool greyed = (item.flags & MF_GRAYED) != 0;
        // Few colours keep a greyed item apart by dimming, and its mnemonic
        // would underline what cannot be chosen.
        bool dimOnly = greyed && fewColors;
        Cell cell = frame;
        // A `selected` of -1 matches no row, so nothing is highlighted.
        if (i == selected) {
            cell.fg = GetSysColor(greyed ? COLOR_GRAYTEXT : COLOR_HIGHLIGHTTEXT);
            cell.bg = GetSysColor(COLOR_HIGHLIGHT);
            if (dimOnly) cell.attr = display::AttrDim;
        } else if (greyed) {
            cell.fg = GetSysColor(COLOR_GRAYTEXT);
            cell.attr = display::AttrDim;
        }
        if (!greyed && enabledBold) cell.attr |= display::AttrBold;
        // Filling the whole inner row first carries the highlight across the blanks beside the
        // label.
        for (int col = box.left + 1; col < right; ++col) Put(screen, col, row, cell);
        if (item.isBitmap()) continue;   // pop-ups hold texts only
        MenuLabel label = ParseMenuLabel(item.text);
        // The second test keeps a label that has outgrown the placed box from overwriting the
        // right border.
        for (int k = 0; k < static_cast<int>(label.cells.size()) && box.left + 2 + k < right; ++k) {
            Cell glyph = cell;
            glyph.ch = label.cells[k];
            if (k == label.mnemonicIndex && !dimOnly) glyph.attr |= display::AttrUnderline;
            Put(screen, box.left + 2 + k, row, glyph);
        }
    }
}

}  // namespace qsys::user
