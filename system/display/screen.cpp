// The screen of character cells the window system draws into.
#include "display.h"

#include <algorithm>
#include <cstring>

#include "utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qsys::display {

namespace {

int atLeastOne(int n) { return std::max(n, 1); }

}  // namespace

Screen::Screen(int width, int height)
    : width_(atLeastOne(width)), height_(atLeastOne(height)),
      cells_(static_cast<size_t>(width_) * height_) {
    newVersions();
}

// A copy holds the versions of the screen it came from: neither may change
// the cells under them any more.
Screen::Screen(const Screen& other)
    : width_(other.width_), height_(other.height_), cells_(other.cells_), rows_(other.rows_), runs_(other.runs_) {
    seal();
}

Screen& Screen::operator=(const Screen& other) {
    width_ = other.width_;
    height_ = other.height_;
    cells_ = other.cells_;
    rows_ = other.rows_;
    runs_ = other.runs_;
    seal();
    return *this;
}

// Rows no version names yet: compared whole.
void Screen::newVersions() {
    rows_.assign(static_cast<size_t>(height_), RowChange{});
    for (RowChange& row : rows_) row = RowChange{NewVersion(), 0, 0, width_};
    runs_.assign(static_cast<size_t>(height_), Run{});
}

// The cells move within their own storage, which keeps the room of the
// largest size so far: a terminal dragged through many sizes makes no
// allocation after its largest, and leaves no freed screens behind.
void Screen::resize(int width, int height) {
    width = atLeastOne(width);
    height = atLeastOne(height);
    if (width == width_ && height == height_) return;
    const size_t count = static_cast<size_t>(width) * height;
    cells_.resize(std::max(count, cells_.size()));
    const int keepW = std::min(width, width_), keepH = std::min(height, height_);
    auto rowAt = [&](int y, int w) { return cells_.begin() + static_cast<ptrdiff_t>(y) * w; };
    if (width < width_) {
        // Each row moves toward the front, by more than the one before it.
        for (int y = 1; y < keepH; ++y) std::copy_n(rowAt(y, width_), keepW, rowAt(y, width));
    } else if (width > width_) {
        // Each row moves toward the back: the last first.
        for (int y = keepH - 1; y >= 0; --y) {
            if (y > 0) std::copy_backward(rowAt(y, width_), rowAt(y, width_) + keepW, rowAt(y, width) + keepW);
            std::fill(rowAt(y, width) + keepW, rowAt(y + 1, width), Cell{});
        }
    }
    std::fill(rowAt(keepH, width), rowAt(height, width), Cell{});
    cells_.resize(count);
    width_ = width;
    height_ = height;
    newVersions();
}

void Screen::fill(const Cell& cell) {
    for (int y = 0; y < height_; ++y) fillRow(y, 0, width_, cell);
}

namespace {

// The first cell of [from, to) that is not `cell`, or to: eight cells a
// step where the row allows, since a repaint's erase goes over whole rows
// of cells that are already blank.
int FirstOther(const Cell* row, int from, int to, const Cell& cell) {
#if defined(__SSE2__)
    uint64_t bits;
    std::memcpy(&bits, &cell, sizeof bits);
    const __m128i want = _mm_set1_epi64x(static_cast<long long>(bits));
    auto equal = [&](int x) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), want);
    };
    for (; from + 8 <= to; from += 8) {
        __m128i all = _mm_and_si128(_mm_and_si128(equal(from), equal(from + 2)),
                                    _mm_and_si128(equal(from + 4), equal(from + 6)));
        if (_mm_movemask_epi8(all) != 0xFFFF) break;
    }
#endif
    while (from < to && SameCell(row[from], cell)) ++from;
    return from;
}

}  // namespace

void Screen::fillRow(int y, int left, int right, const Cell& cell) {
    const Run known = runs_[static_cast<size_t>(y)];
    if (left >= known.left && right <= known.right && SameCell(cell, known.cell)) return;
    Cell* row = rowToWrite(y);
    int first = FirstOther(row, left, right, cell);
    int last = right;
    while (last > first && SameCell(row[last - 1], cell)) --last;
    for (int x = first; x < last; ++x) std::memcpy(static_cast<void*>(row + x), &cell, sizeof cell);
    if (first < last) noteChanged(y, first, last);
    runs_[static_cast<size_t>(y)] = Run{left, right, cell};
}

namespace {

constexpr int kCompareBlock = 32;

bool SameBlock(const Cell* a, const Cell* b) {
    return std::memcmp(static_cast<const void*>(a), static_cast<const void*>(b), sizeof(Cell) * kCompareBlock) == 0;
}

}  // namespace

int FirstDifferentCell(const Cell* a, const Cell* b, int from, int to) {
    while (to - from >= kCompareBlock && SameBlock(a + from, b + from)) from += kCompareBlock;
    while (from < to && SameCell(a[from], b[from])) ++from;
    return from;
}

int LastDifferentCell(const Cell* a, const Cell* b, int from, int to) {
    while (to - from >= kCompareBlock && SameBlock(a + to - kCompareBlock, b + to - kCompareBlock)) to -= kCompareBlock;
    while (to > from && SameCell(a[to - 1], b[to - 1])) --to;
    return to;
}

// A row outside the screen gives an empty string.
std::string Screen::rowText(int y) const {
    std::string out;
    if (y < 0 || y >= height_) return out;
    for (int x = 0; x < width_; ++x) appendUtf8(out, at(x, y).ch);
    return out;
}

}  // namespace qsys::display
