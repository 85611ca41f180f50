// The screen of character cells the window system draws into.
#include "display.h"

#include <algorithm>

#include "utf8.h"

namespace qsys::display {

namespace {

int atLeastOne(int n) { return std::max(n, 1); }

}  // namespace

// The cells are counted from the clamped members, so width_ and height_ must be declared before
// cells_. A zero or negative size still gives one cell.
Screen::Screen(int width, int height)
    : width_(atLeastOne(width)), height_(atLeastOne(height)),
      cells_(static_cast<size_t>(width_) * height_) {}

void Screen::resize(int width, int height) {
    width = atLeastOne(width);
    height = atLeastOne(height);
    if (width == width_ && height == height_) return;
    // Rows are copied singly because their offsets change: from 80x24 to 100x20, row y moves from
    // 80y to 100y, and 80 columns of 20 rows survive.
    std::vector<Cell> cells(static_cast<size_t>(width) * height);
    int keepW = std::min(width, width_), keepH = std::min(height, height_);
    for (int y = 0; y < keepH; ++y)
        std::copy_n(cells_.begin() + static_cast<ptrdiff_t>(y) * width_, keepW,
                    cells.begin() + static_cast<ptrdiff_t>(y) * width);
    cells_ = std::move(cells);
    width_ = width;
    height_ = height;
}

void Screen::fill(const Cell& cell) { std::fill(cells_.begin(), cells_.end(), cell); }

// A row outside the screen gives an empty string.
std::string Screen::rowText(int y) const {
    std::string out;
    if (y < 0 || y >= height_) return out;
    for (int x = 0; x < width_; ++x) appendUtf8(out, at(x, y).ch);
    return out;
}

}  // namespace qsys::display
