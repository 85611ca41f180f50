#include "dialog/item_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "dialog/control_common.h"
#include "dialog/control_look.h"
#include "dialog/utf8_text.h"
#include "display/display.h"

namespace qsys::dialog {

bool LessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

int ItemList::add(std::string_view text) {
    auto at = items.end();
    if (sorted)
        at = std::upper_bound(items.begin(), items.end(), text,
                              [](std::string_view t, const std::string& item) { return LessNoCase(t, item); });
    auto index = at - items.begin();   // before the insertion moves the items
    items.insert(at, std::string(text));
    return static_cast<int>(index);
}

static bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

int ItemList::findPrefix(int start, std::string_view prefix) const {
    int n = count();
    if (n == 0) return -1;
    int first = valid(start) ? start + 1 : 0;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        if (StartsWithNoCase(items[static_cast<size_t>(i)], prefix)) return i;
    }
    return -1;
}

std::string ShownInCells(const std::string& text, int cols) {
    if (CellWidth(text) <= cols) return text;
    if (cols <= 0) return std::string();
    return text.substr(0, OffsetOfColumn(text, cols - 1)) + "\u2026";
}

int ItemList::copyTo(int index, char* buffer) const {
    if (!valid(index) || !buffer) return -1;
    const std::string& item = items[static_cast<size_t>(index)];
    std::memcpy(buffer, item.c_str(), item.size() + 1);
    return static_cast<int>(item.size());
}

void PaintItems(HDC hdc, const ItemList& list, int top, int selected, int col, int row, int cols,
                int rows, bool focused) {
    FieldLook look = FieldLookNow();
    COLORREF back = look.back, fore = look.fore;
    COLORREF hiBack = focused ? look.selBack : look.idleBack;
    COLORREF hiFore = focused ? look.selFore : look.idleFore;
    uint8_t hiAttr = focused ? 0 : look.idleAttr;
    FillFieldCells(hdc, col, row, cols, rows, fore, back);
    // A focused list without a selection marks its first row, so the
    // focus shows at every colour depth, in an empty list too.
    bool markFirst = focused && !list.valid(selected);
    if (markFirst && cols > 0) TextCells(hdc, col, row, std::string(static_cast<size_t>(cols), ' '), fore, back, display::AttrUnderline);
    for (int r = 0; r < rows; ++r) {
        int index = top + r;
        if (!list.valid(index)) break;
        std::string shown = ShownInCells(list.items[static_cast<size_t>(index)], cols);
        bool isSelected = index == selected;
        if (isSelected) FillFieldCells(hdc, col, row + r, cols, 1, hiFore, hiBack);
        uint8_t attr = isSelected ? hiAttr : (markFirst && r == 0) ? display::AttrUnderline : 0;
        TextCells(hdc, col, row + r, shown, isSelected ? hiFore : fore, isSelected ? hiBack : back, attr);
    }
}

void PaintFrame(HDC hdc, int cols, int rows, bool focused) {
    COLORREF back = GetSysColor(COLOR_WINDOW), fore = GetSysColor(COLOR_WINDOWTEXT);
    const char* h = focused ? "═" : "─";
    const char* v = focused ? "║" : "│";
    for (int c = 0; c < cols; ++c) {
        bool left = c == 0, right = c == cols - 1;
        TextCells(hdc, c, 0, left ? (focused ? "╔" : "┌") : right ? (focused ? "╗" : "┐") : h, fore, back);
        TextCells(hdc, c, rows - 1, left ? (focused ? "╚" : "└") : right ? (focused ? "╝" : "┘") : h, fore,
                  back);
    }
    for (int r = 1; r + 1 < rows; ++r) {
        TextCells(hdc, 0, r, v, fore, back);
        TextCells(hdc, cols - 1, r, v, fore, back);
    }
}

}  // namespace qsys::dialog
