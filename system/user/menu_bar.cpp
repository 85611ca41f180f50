// The menu bar: where its items stand and how it is drawn.
#include <algorithm>

#include "gdi/gdi_internal.h"
#include "menu_layout.h"
#include "menu_tracking.h"

namespace qsys::user {

// A bitmap takes at least one cell, so it can always be hit with the mouse.
int BarItemCells(const MenuItem& item) {
    if (item.isBitmap()) {
        int width = 0, height = 0;
        gdi::BitmapCellSize(item.bitmap, &width, &height);
        return std::max(width, 1);
    }
    return static_cast<int>(ParseMenuLabel(item.text).cells.size());
}

namespace {

// A blank item only spaces the bar out; a bitmap item shows a state (a
// lamp) that nothing else on the screen shows.
bool IsBlank(const MenuItem& item) {
    return !item.isBitmap() && item.text.find_first_not_of(' ') == std::string::npos;
}

// The kept items from the bar's second column, two blanks apart, the first
// MF_HELP item and those after it at the right end; empty when they do not
// all fit.  cells holds each item's width.
std::vector<BarSlot> Place(const Menu& menu, const std::vector<int>& cells, const std::vector<bool>& kept,
                           const CellRect& bar) {
    std::vector<BarSlot> slots;
    int count = static_cast<int>(menu.items.size());
    int helpFrom = count;
    for (int i = 0; i < count; ++i)
        if (kept[i] && (menu.items[i].flags & MF_HELP)) { helpFrom = i; break; }
    int col = bar.left + 1;
    for (int i = 0; i < count; ++i) {
        if (!kept[i]) continue;
        if (i == helpFrom) {
            // The right-hand group ends one blank before the bar's end.
            int groupWidth = 0;
            for (int k = i; k < count; ++k)
                if (kept[k]) groupWidth += cells[k] + 2;
            col = std::max(col, bar.right - groupWidth + 1);
        }
        if (col + cells[i] > bar.right) return {};
        slots.push_back({i, col, cells[i]});
        col += cells[i] + 2;
    }
    return slots;
}

}  // namespace

// A bar too narrow for every item leaves out blank items first, then text
// items from the last one back, bitmap items last.
std::vector<BarSlot> LayoutMenuBar(const Menu& menu, const CellRect& bar) {
    const int count = static_cast<int>(menu.items.size());
    std::vector<int> dropOrder;
    for (int i = count - 1; i >= 0; --i)
        if (IsBlank(menu.items[i])) dropOrder.push_back(i);
    for (int i = count - 1; i >= 0; --i)
        if (!IsBlank(menu.items[i]) && !menu.items[i].isBitmap()) dropOrder.push_back(i);
    for (int i = count - 1; i >= 0; --i)
        if (menu.items[i].isBitmap()) dropOrder.push_back(i);
    std::vector<int> cells(count);
    for (int i = 0; i < count; ++i) cells[i] = BarItemCells(menu.items[i]);
    std::vector<bool> kept(count, true);
    for (size_t dropped = 0;; ++dropped) {
        std::vector<BarSlot> slots = Place(menu, cells, kept, bar);
        if (!slots.empty() || dropped == dropOrder.size()) return slots;
        kept[dropOrder[dropped]] = false;
    }
}

// The blank on either side belongs to the item, so 4 cells starting at column 1 answer to columns
// 0 to 5. The result points into the given list and must not outlive it.
const BarSlot* BarSlotAt(const std::vector<BarSlot>& slots, int col) {
    for (const BarSlot& slot : slots)
        if (col >= slot.left - 1 && col <= slot.left + slot.cells) return &slot;
    return nullptr;
}

const BarSlot* BarSlotOf(const std::vector<BarSlot>& slots, int index) {
    for (const BarSlot& slot : slots)
        if (slot.index == index) return &slot;
    return nullptr;
}

int MenuBarRows(const Window& window) { return LookupMenu(window.menu) ? 1 : 0; }

void PaintMenuBar(Window& window) {
    const CellRect& bar = window.menuBarArea;
    if (bar.empty()) return;
    Cell blank;
    blank.fg = GetSysColor(COLOR_MENUTEXT);
    blank.bg = GetSysColor(COLOR_MENU);
    for (int col = bar.left; col < bar.right; ++col) PutWindowCell(window, col, bar.top, blank);
    const Menu* menu = LookupMenu(window.menu);
    if (!menu) return;
    int highlighted = HighlightedBarItem(window);
    const bool fewColors = FewColors();
    const bool enabledBold = EnabledTextBold();
    for (const BarSlot& slot : LayoutMenuBar(*menu, bar)) {
        const MenuItem& item = menu->items[slot.index];
        bool selected = slot.index == highlighted;
        bool greyed = (item.flags & MF_GRAYED) != 0;
        // Few colours keep a greyed item apart by dimming, and its mnemonic
        // would underline what cannot be chosen.
        bool dimOnly = greyed && fewColors;
        Cell cell = blank;
        if (selected) {
            cell.fg = GetSysColor(greyed ? COLOR_GRAYTEXT : COLOR_HIGHLIGHTTEXT);
            cell.bg = GetSysColor(COLOR_HIGHLIGHT);
            if (dimOnly) cell.attr = display::AttrDim;
        } else if (greyed) {
            cell.fg = GetSysColor(COLOR_GRAYTEXT);
            cell.attr = display::AttrDim;
        }
        if (!greyed && enabledBold) cell.attr |= display::AttrBold;
        int from = std::max(bar.left, slot.left - 1), to = std::min(bar.right, slot.left + slot.cells + 1);
        for (int col = from; col < to; ++col) PutWindowCell(window, col, bar.top, cell);
        if (item.isBitmap()) {
            CellRect clip{slot.left, bar.top, slot.left + slot.cells, bar.top + 1};
            gdi::DrawBitmapCells(SharedScreen(), slot.left, bar.top, item.bitmap, clip, window.handle);
            if (selected) {
                Screen& screen = SharedScreen();
                for (int col = clip.left; col < clip.right; ++col)
                    if (CellOwnedBy(window, col, bar.top)) screen.at(col, bar.top).attr |= display::AttrReverse;
            }
            continue;
        }
        MenuLabel label = ParseMenuLabel(item.text);
        for (int i = 0; i < slot.cells; ++i) {
            Cell glyph = cell;
            glyph.ch = label.cells[i];
            if (i == label.mnemonicIndex && !dimOnly) glyph.attr |= display::AttrUnderline;
            PutWindowCell(window, slot.left + i, bar.top, glyph);
        }
    }
}

}  // namespace qsys::user

using namespace qsys::user;

UINT GetMenuItemID(HMENU menu, int position) {
    const Menu* m = LookupMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
    const MenuItem& item = m->items[position];
    return item.isPopup() ? static_cast<UINT>(-1) : item.id;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect) {
    Window* window = FindWindowRecord(hwnd);
    const Menu* m = LookupMenu(menu);
    if (!window || !m || window->menu != menu || !rect) return FALSE;
    const CellRect& bar = window->menuBarArea;
    const std::vector<BarSlot> slots = LayoutMenuBar(*m, bar);
    const BarSlot* slot = BarSlotOf(slots, static_cast<int>(position));
    if (!slot) return FALSE;
    *rect = RECT{slot->left * kCellWidth, bar.top * kCellHeight, (slot->left + slot->cells) * kCellWidth,
                 (bar.top + 1) * kCellHeight};
    return TRUE;
}
