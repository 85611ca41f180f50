// Where menu items stand on the screen: the items of a menu bar along its
// row, and the box of a pop-up.
#pragma once

#include <vector>

#include "menu_model.h"
#include "window_internal.h"

namespace qsys::user {

// One bar item: its label starts at column `left` and is `cells` wide; it
// is highlighted from left - 1 to left + cells (a blank either side).
struct BarSlot {
    int index = -1;
    int left = 0;
    int cells = 0;
};
// Items from the bar's second column, two blanks apart; the first MF_HELP
// item and those after it stand at the right end.  A bar too narrow for all
// leaves out blank items, then text items from the last, bitmaps last.
std::vector<BarSlot> LayoutMenuBar(const Menu& menu, const CellRect& bar);
// The slot whose highlight covers the column, or null.
const BarSlot* BarSlotAt(const std::vector<BarSlot>& slots, int col);
// The slot that shows item `index`, or null when the bar leaves it out.
const BarSlot* BarSlotOf(const std::vector<BarSlot>& slots, int index);
int BarItemCells(const MenuItem& item);

// A pop-up's box (border included) with its top-left at (left, top), moved
// left and up as needed to stay on a screen of the given size.
CellRect PlacePopup(const Menu& menu, int left, int top, int screenWidth, int screenHeight);
// The item at a screen cell inside the box, or -1 (border, outside).
int PopupItemAt(const CellRect& box, const Menu& menu, int col, int row);
// Draws the pop-up into the screen, `selected` in highlight colours.
void PaintPopup(Screen& screen, const CellRect& box, const Menu& menu, int selected);

}  // namespace qsys::user
