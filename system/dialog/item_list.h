// The strings of a list box or combo box: optional case-insensitive sorted
// insertion, prefix search, and the drawing of a page of items.
#pragma once

#include <qwin.h>

#include <string>
#include <string_view>
#include <vector>

namespace qsys::dialog {

// Items are kept in blocks of a few hundred, so that a sorted insertion
// moves only the items of one block: filling a list of 100,000 names stays
// linear in practice instead of quadratic.
class ItemList {
public:
    bool sorted = false;

    int count() const { return total_; }
    bool valid(int index) const { return index >= 0 && index < count(); }
    const std::string& at(int index) const;
    void clear();
    // Returns the index the string was given.
    int add(std::string_view text);
    // The first item after `start` (-1: from the first) that begins with
    // `prefix` without regard to case (of Latin, Greek and Cyrillic
    // letters), wrapping; -1 when none.
    int findPrefix(int start, std::string_view prefix) const;
    // Copies item `index` and a NUL into buffer; returns its length or -1.
    int copyTo(int index, char* buffer) const;

private:
    std::vector<std::vector<std::string>> blocks_;
    std::vector<int> firstIndex_;   // index of each block's first item
    int total_ = 0;
    void renumberFrom(size_t block);
};

// Case-insensitive (ASCII) ordering used by sorted lists.
bool LessNoCase(std::string_view a, std::string_view b);

// The text as it fits `cols` cells: whole, or cut and ended with "…".
std::string ShownInCells(const std::string& text, int cols);

// Draws `rows` items from `top` in a box of `cols` cells at (col, row); the
// selected one in highlight colours when `focused`, else on button grey
// (which is what shows where the focus is); a focused list without a
// selection underlines its first row.  Items too wide end with "…".
void PaintItems(HDC hdc, const ItemList& list, int top, int selected, int col, int row, int cols,
                int rows, bool focused);

// A box-drawing frame around a cols x rows area at (0, 0); double lines mark
// the focus.
void PaintFrame(HDC hdc, int cols, int rows, bool focused);

}  // namespace qsys::dialog
