#include "frame_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <vector>

#include "terminal_colors.h"
#include "utf8.h"

namespace qsys::display {

namespace {

// Cells the terminal shows but we do not know (rows a scroll has blanked):
// no cell of a screen has this attribute bit, so each differs from them.
constexpr uint8_t kUnknownAttr = 0x80;
const Cell kUnknownCell{U' ', 0, 0, kUnknownAttr};

// Equal cells between two changed ones are rewritten rather than skipped
// when that is no longer than the cursor move over them.
constexpr int kMaxRewrittenGap = 3;
// Rows are only checked for a scroll this far.
constexpr int kMaxScrollShift = 64;
// A pen is set before a scroll for the blanks it leaves when this many of
// them want it: about what erasing them afterwards would cost.
constexpr int kBlanksWorthAPen = 5;

void appendNumber(std::string& out, int n) {
    char digits[12];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

// CSI n final, with n left out when it is the default 1.
void appendCsi(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1) appendNumber(out, n);
    out += final;
}

std::string csi(int n, char final) {
    std::string s;
    appendCsi(s, n, final);
    return s;
}

// The commonest blank (a space without attributes) of the screen's rows
// [top, bottom), every rowStep-th, in columns [left, right), and how many
// cells want it; four kinds are told apart, the rest not counted.
struct CommonBlank {
    Cell cell{};
    int count = 0;
};
CommonBlank CommonestBlank(const Screen& next, int top, int bottom, int rowStep, int left, int right) {
    Cell candidates[4];
    int counts[4] = {0, 0, 0, 0};
    int used = 0;
    for (int y = top; y < bottom; y += rowStep) {
        for (int x = left; x < right; ++x) {
            const Cell& c = next.at(x, y);
            if (c.ch != U' ' || c.attr != AttrNone) continue;
            int i = 0;
            while (i < used && !(candidates[i] == c)) ++i;
            if (i == used) {
                if (used == 4) continue;
                candidates[used++] = c;
            }
            ++counts[i];
        }
    }
    CommonBlank best;
    for (int i = 0; i < used; ++i)
        if (counts[i] > best.count) best = CommonBlank{candidates[i], counts[i]};
    return best;
}

// Only printable characters reach the terminal (the window system puts
// only characters one cell wide into cells).
char32_t printable(char32_t c, bool utf8) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x7F) return c;
    return utf8 ? c : U'?';
}

// A row's signature from its first 32 cells and a sample of 8 of the
// others: it only proposes scrolls, the cells themselves decide.  Few of
// the cells it reads are far apart, since each such cell costs a read from
// memory once the rows have left the cache.
uint64_t rowHash(const Screen& s, int y) {
    const int w = s.width();
    constexpr int kWhole = 32, kSampled = 8;
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&](const Cell& c) {
        uint64_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        h = (h ^ (bits * 0x9E3779B97F4A7C15ULL)) * 1099511628211ULL;
    };
    for (int x = 0; x < std::min(w, kWhole); ++x) mix(s.at(x, y));
    const int step = std::max(1, (w - kWhole + kSampled - 1) / kSampled);
    for (int x = kWhole; x < w; x += step) mix(s.at(x, y));
    return h;
}

// The best contiguous range of values (largest sum); first > last when
// every value is negative.
struct Range {
    int first = 0, last = -1;
    int sum = 0;
};
Range bestRange(const std::vector<int>& values, int from, int to) {
    Range best, current{from, from - 1, 0};
    best.first = from;
    for (int i = from; i < to; ++i) {
        if (current.sum <= 0) current = {i, i - 1, 0};
        current.sum += values[i];
        current.last = i;
        if (current.sum > best.sum) best = current;
    }
    return best;
}

}  // namespace

FrameWriter::FrameWriter(const TerminalFeatures& features) : features_(features) {}

void FrameWriter::forget() {
    known_ = false;
    penKnown_ = false;
    cursorX_ = cursorY_ = -1;
    cursorVisible_ = -1;
    regionTop_ = regionBottom_ = -1;
    marginsOn_ = false;
    shownHashes_.clear();
}

FrameWriter::Pen FrameWriter::penFor(const Cell& cell) {
    const size_t slot = ((cell.fg.number() * 0x9E3779B1u) ^ (cell.bg.number() * 0x85EBCA77u) ^ cell.attr) >> 28;
    PenMemo& memo = pens_[slot];
    if (memo.valid && cell.fg == memo.fg && cell.bg == memo.bg && cell.attr == memo.attr) return memo.pen;
    Pen pen;
    uint8_t attr = 0;
    if (features_.bold && (cell.attr & AttrBold)) attr |= AttrBold;
    if (features_.underline && (cell.attr & AttrUnderline)) attr |= AttrUnderline;
    if (features_.dim && (cell.attr & AttrDim)) attr |= AttrDim;
    if (features_.reverse && (cell.attr & AttrReverse)) attr |= AttrReverse;
    if (features_.depth == ColorDepth::None) {
        if (features_.reverse && colorLightness(cell.bg) < colorLightness(cell.fg)) attr ^= AttrReverse;
    } else {
        bool bright = false;
        pen.fg = terminalColor(cell.fg, features_.depth, &bright);
        pen.bg = terminalColor(cell.bg, features_.depth);
        if (bright && features_.bold) attr |= AttrBold;
    }
    pen.attr = attr;
    memo = PenMemo{cell.fg, cell.bg, cell.attr, true, pen};
    return pen;
}

// Runs of cells share their colours: the pen of the last cell is reused
// without a conversion.
void FrameWriter::usePenOf(const Cell& cell, std::string& out) {
    if (penKnown_ && penFromCell_ && cell.fg == penCell_.fg && cell.bg == penCell_.bg && cell.attr == penCell_.attr)
        return;
    setPen(penFor(cell), out);
    penCell_ = cell;
    penFromCell_ = true;
}

void FrameWriter::setPen(const Pen& pen, std::string& out) {
    penFromCell_ = false;
    if (penKnown_ && pen == pen_) return;
    // Attributes and the terminal's own colours (-1) come back by a reset.
    bool reset = !penKnown_ || (pen_.attr & ~pen.attr) != 0 || (pen.fg < 0 && pen_.fg >= 0) ||
                 (pen.bg < 0 && pen_.bg >= 0);
    // The parameters go straight into out (a 24-bit pair would not fit a
    // short string's own buffer).
    out += "\x1b[";
    const size_t start = out.size();
    auto add = [&](const char* text) {
        if (out.size() > start) out += ';';
        out += text;
    };
    auto addNumber = [&](int n) {
        if (out.size() > start) out += ';';
        appendNumber(out, n);
    };
    if (reset) add("0");
    uint8_t newAttr = reset ? pen.attr : static_cast<uint8_t>(pen.attr & ~pen_.attr);
    if (newAttr & AttrBold) add("1");
    if (newAttr & AttrDim) add("2");
    if (newAttr & AttrUnderline) add("4");
    if (newAttr & AttrReverse) add("7");
    auto color = [&](int value, bool background) {
        if (value < 0) return;
        switch (features_.depth) {
        case ColorDepth::None:
            return;
        case ColorDepth::Eight:
        case ColorDepth::Sixteen:
            addNumber(value < 8 ? (background ? 40 : 30) + value : (background ? 100 : 90) + value - 8);
            return;
        case ColorDepth::Palette256:
            add(background ? "48;5" : "38;5");
            addNumber(value);
            return;
        case ColorDepth::Direct:
            add(background ? "48;2" : "38;2");
            addNumber((value >> 16) & 0xFF);
            addNumber((value >> 8) & 0xFF);
            addNumber(value & 0xFF);
            return;
        }
    };
    if (reset || pen.fg != pen_.fg) color(pen.fg, false);
    if (reset || pen.bg != pen_.bg) color(pen.bg, true);
    if (out.size() == start + 1 && out.back() == '0') out.pop_back();   // a reset alone: CSI m
    out += 'm';
    pen_ = pen;
    penKnown_ = true;
}

void FrameWriter::moveTo(int x, int y, std::string& out) {
    if (cursorX_ == x && cursorY_ == y) return;
    std::string best;
    if (x == 0 && y == 0) best = "\x1b[H";
    else {
        best = "\x1b[";
        appendNumber(best, y + 1);
        if (x > 0) {
            best += ';';
            appendNumber(best, x + 1);
        }
        best += 'H';
    }
    if (cursorY_ >= 0) {
        // Relative moves stop at a scroll region's edges: use them within it.
        int h = shown_.height();
        bool fullRegion = regionTop_ == 0 && regionBottom_ == h - 1;
        bool inside = regionTop_ >= 0 && cursorY_ >= regionTop_ && cursorY_ <= regionBottom_ && y >= regionTop_ &&
                      y <= regionBottom_;
        std::string vertical;   // stays empty when no relative row move will do
        int dy = y - cursorY_;
        if (dy != 0) {
            if (fullRegion || inside) vertical = dy == 1 ? "\n" : dy > 0 ? csi(dy, 'B') : csi(-dy, 'A');
            if (features_.rowAddress) {
                std::string vpa = csi(y + 1, 'd');
                if (vertical.empty() || vpa.size() < vertical.size()) vertical = vpa;
            }
        }
        std::string horizontal;
        if (x != cursorX_) {
            horizontal = x == 0 ? "\r" : "\r" + csi(x, 'C');
            if (cursorX_ >= 0) {
                int dx = x - cursorX_;
                std::string relative = dx > 0 ? csi(dx, 'C') : (dx == -1 ? "\b" : csi(-dx, 'D'));
                if (relative.size() < horizontal.size()) horizontal = relative;
            }
            if (features_.columnAddress) {
                std::string cha = csi(x + 1, 'G');
                if (cha.size() < horizontal.size()) horizontal = cha;
            }
        }
        if ((dy == 0 || !vertical.empty()) && vertical.size() + horizontal.size() < best.size())
            best = vertical + horizontal;
    }
    out += best;
    cursorX_ = x;
    cursorY_ = y;
}

void FrameWriter::putCell(int x, int y, const Cell& cell, std::string& out) {
    if (cursorX_ != x || cursorY_ != y) moveTo(x, y, out);
    usePenOf(cell, out);
    char32_t c = printable(cell.ch, features_.utf8);
    if (c < 0x80) out += static_cast<char>(c);
    else appendUtf8(out, c);
    shown_.at(x, y) = cell;
    if (++cursorX_ >= shown_.width()) {
        // Without automatic wrap the cursor stays on the last column; with it
        // the terminal may hold a pending wrap: the column is no longer
        // certain, and without a safe edge neither is the row.
        cursorX_ = features_.autoWrapOff ? shown_.width() - 1 : -1;
        if (!features_.lastCellSafe) cursorY_ = -1;
    }
}

void FrameWriter::setRegion(int top, int bottom, std::string& out) {
    if (top == regionTop_ && bottom == regionBottom_) return;
    if (top == 0 && bottom == shown_.height() - 1) out += "\x1b[r";
    else {
        out += "\x1b[";
        appendNumber(out, top + 1);
        out += ';';
        appendNumber(out, bottom + 1);
        out += 'r';
    }
    regionTop_ = top;
    regionBottom_ = bottom;
    cursorX_ = cursorY_ = 0;   // setting a region homes the cursor
}

// Clears the terminal to the commonest blank of the next screen.
void FrameWriter::clearAll(const Screen& next, std::string& out) {
    if (shown_.width() != next.width() || shown_.height() != next.height())
        shown_.resize(next.width(), next.height());
    regionTop_ = regionBottom_ = -1;
    setRegion(0, next.height() - 1, out);
    CommonBlank commonest = CommonestBlank(next, 0, next.height(), 2, 0, next.width());
    const Cell blank = commonest.count > 0 ? commonest.cell : Cell{U' ', 0x000000, 0xFFFFFF, AttrNone};
    if (features_.backColorErase) usePenOf(blank, out);
    else setPen(Pen{}, out);
    out += "\x1b[H\x1b[2J";
    cursorX_ = cursorY_ = 0;
    shown_.fill(features_.backColorErase ? blank : kUnknownCell);
    shownVersions_.assign(static_cast<size_t>(next.height()), 0);
    known_ = true;
}

void FrameWriter::scrollIfWorth(const Screen& next, int rowEnd, std::string& out) {
    const int w = next.width(), h = next.height();
    if (!features_.scrollRegions || h < 3 || static_cast<int>(shownHashes_.size()) != h) return;
    const std::vector<uint64_t>& was = shownHashes_;
    const std::vector<uint64_t>& now = nextHashes_;
    int changed = 0;
    for (int y = 0; y < h; ++y) changed += was[y] != now[y];
    if (changed < 2) return;
    // Each changed row votes for the shifts that would bring it back.
    const int maxShift = std::min(h - 1, kMaxScrollShift);
    votes_.assign(2 * maxShift + 1, 0);
    // The shown rows by signature, so that each changed row finds its
    // matches at once rather than trying every shift: an open table of
    // signatures, each slot the first of the rows that have it, in order.
    const size_t slots = std::bit_ceil(static_cast<size_t>(2 * h));
    firstWithHash_.assign(slots, -1);
    nextWithHash_.resize(static_cast<size_t>(h));
    auto slotOf = [&](uint64_t hash) {
        size_t slot = static_cast<size_t>(hash ^ hash >> 32) & (slots - 1);
        while (firstWithHash_[slot] >= 0 && was[firstWithHash_[slot]] != hash) slot = (slot + 1) & (slots - 1);
        return slot;
    };
    for (int y = h - 1; y >= 0; --y) {
        const size_t slot = slotOf(was[y]);
        nextWithHash_[static_cast<size_t>(y)] = firstWithHash_[slot];
        firstWithHash_[slot] = y;
    }
    int* vote = votes_.data() + maxShift;
    for (int y = 0; y < h; ++y) {
        if (now[y] == was[y]) continue;
        for (int match = firstWithHash_[slotOf(now[y])]; match >= 0 && match - y <= maxShift;
             match = nextWithHash_[static_cast<size_t>(match)])
            if (match - y >= -maxShift) ++vote[match - y];   // never 0: the row changed
    }
    int shift = 0, bestVotes = 0;
    for (int d = 1; d <= maxShift; ++d)
        for (int sign : {1, -1})
            if (votes_[sign * d + maxShift] > bestVotes) bestVotes = votes_[sign * d + maxShift], shift = sign * d;
    if (shift == 0) return;

    // What the shift gains, row by row, and cell by cell in the columns
    // that changed.
    rowGains_.assign(h, 0);
    movedAlike_.assign(static_cast<size_t>(h), 0);
    gains_.clear();
    gainsAt_.resize(static_cast<size_t>(h));
    int from = std::max(0, -shift), to = std::min(h, h - shift);
    for (int y = from; y < to; ++y) rowGains_[y] = rowGain(next, y, shift);
    Range rows = bestRange(rowGains_, from, to);
    if (rows.sum < 8) return;
    int top = shift > 0 ? rows.first : rows.first + shift;
    int bottom = shift > 0 ? rows.last + shift : rows.last;
    int left = 0, right = w - 1;
    if (features_.sideMargins && features_.scrollCommands) {
        // What each column gains, the rows the scroll blanks included.
        columnGains_.assign(w, 0);
        evenGains_.assign(static_cast<size_t>(w) + 1, 0);
        int* column = columnGains_.data();
        for (int y = top; y <= bottom; ++y) {
            if (y >= rows.first && y <= rows.last) {
                addColumnGains(next, y, column);
            } else {
                for (int x = 0; x < w; ++x) column[x] -= SameCell(next.at(x, y), shown_.at(x, y));
            }
        }
        for (int x = 0, even = 0; x < w; ++x) column[x] += even += evenGains_[static_cast<size_t>(x)];
        Range columns = bestRange(columnGains_, 0, w);
        int all = 0;
        for (int g : columnGains_) all += g;
        // Margins cost about ten bytes: worth it for two cells kept.  No
        // column may gain at all: then the range is empty, and margins of
        // it would mean the full width to the terminal.
        if (columns.first <= columns.last && columns.sum - all >= 2) left = columns.first, right = columns.last;
    }

    setRegion(top, bottom, out);
    bool margins = left > 0 || right < w - 1;
    if (margins) {
        if (!marginsOn_) out += "\x1b[?69h";
        marginsOn_ = true;
        out += "\x1b[";
        appendNumber(out, left + 1);
        out += ';';
        appendNumber(out, right + 1);
        out += 's';
    }
    // With back colour erase the rows the scroll blanks take the pen's
    // background: in the pen of the blank most of them want, the scroll
    // writes those cells (the pen is the one their text needs, as a rule).
    const int n = std::abs(shift);
    const int blankTop = shift > 0 ? bottom - n + 1 : top;
    Cell blanked = kUnknownCell;
    if (features_.backColorErase) {
        CommonBlank commonest = CommonestBlank(next, blankTop, blankTop + n, 1, left, right + 1);
        if (commonest.count >= kBlanksWorthAPen) {
            blanked = commonest.cell;
            usePenOf(blanked, out);
        }
    }
    if (features_.scrollCommands) {
        appendCsi(out, n, shift > 0 ? 'S' : 'T');
    } else {
        moveTo(0, shift > 0 ? bottom : top, out);
        for (int i = 0; i < n; ++i) out += shift > 0 ? "\n" : "\x1bM";
    }
    if (margins) {
        out += "\x1b[s";          // full width again
        cursorX_ = cursorY_ = 0;  // setting margins homes the cursor
    }

    // The same move on what the terminal shows.
    const size_t span = static_cast<size_t>(right - left + 1);
    auto moveRow = [&](int to, int from) { std::copy_n(&shown_.at(left, from), span, &shown_.at(left, to)); };
    auto blankRow = [&](int y) { std::fill_n(&shown_.at(left, y), span, blanked); };
    if (shift > 0) {
        for (int y = top; y <= bottom - n; ++y) moveRow(y, y + n);
        for (int y = bottom - n + 1; y <= bottom; ++y) blankRow(y);
    } else {
        for (int y = bottom; y >= top + n; --y) moveRow(y, y - n);
        for (int y = top; y < top + n; ++y) blankRow(y);
    }
    // The columns the scroll moved differ from what was shown there.  A row
    // found alike the moved one in its changed columns is as shown where
    // both hold and where neither does: it may differ only in the columns
    // that one of them holds.
    for (int y = top; y <= bottom; ++y) {
        Columns& c = changed_[static_cast<size_t>(y)];
        bool moved = y >= rows.first && y <= rows.last;
        if (moved && movedAlike_[static_cast<size_t>(y)]) {
            const Columns before{std::min(c.left, left), std::max(c.left, left)};
            const Columns after{std::min(c.right, right + 1), std::max(c.right, right + 1)};
            if (before.empty()) c = after;
            else if (after.empty()) c = before;
            else c = Columns{before.left, after.right};
        } else {
            c = c.empty() ? Columns{left, right + 1} : Columns{std::min(c.left, left), std::max(c.right, right + 1)};
        }
    }
    // The rows blanked in the pen their text needs are written while it is set.
    if (blanked.attr != kUnknownAttr)
        for (int y = blankTop; y < blankTop + n; ++y) writeRow(next, y, rowEnd, out);
}

// What row y gains from the shift: cells the moved row brings right less
// cells it spoils, counted in the columns that changed.  A row that did
// not change is spoilt by any other row moved over it.
int FrameWriter::rowGain(const Screen& next, int y, int shift) {
    const Columns c = changed_[static_cast<size_t>(y)];
    gainsAt_[static_cast<size_t>(y)] = gains_.size();
    if (c.empty()) return shownHashes_[y] == shownHashes_[y + shift] ? 0 : -next.width();
    const Cell* moved = &shown_.at(0, y + shift);
    const Cell* stay = &shown_.at(0, y);
    const Cell* want = &next.at(0, y);
    const bool alike = std::memcmp(static_cast<const void*>(want + c.left), static_cast<const void*>(moved + c.left),
                                   sizeof(Cell) * static_cast<size_t>(c.right - c.left)) == 0;
    // The row is the moved one, as rows of a scroll are: after the scroll it
    // is as shown in these columns.  Where a draw changed part of the row,
    // each of its cells is taken to gain.
    movedAlike_[static_cast<size_t>(y)] = alike;
    if (alike && (c.left > 0 || c.right < next.width())) return c.right - c.left;
    // Each cell's gain is kept only for the side margins' choice of columns.
    const bool byColumn = features_.sideMargins && features_.scrollCommands;
    if (byColumn) gains_.resize(gains_.size() + static_cast<size_t>(c.right - c.left));
    int8_t* gain = byColumn ? gains_.data() + gainsAt_[static_cast<size_t>(y)] - c.left : nullptr;
    auto keep = [&](int x, int value) {
        if (byColumn) gain[x] = static_cast<int8_t>(value);
        return value;
    };
    int sum = 0;
    if (alike) {
        for (int x = c.left; x < c.right; ++x) sum += keep(x, 1 - SameCell(want[x], stay[x]));
    } else {
        for (int x = c.left; x < c.right; ++x) sum += keep(x, SameCell(want[x], moved[x]) - SameCell(want[x], stay[x]));
    }
    return sum;
}

// What each column of row y gains from the shift, added to column.  A row
// alike the moved one in the part a draw changed gains there from the
// first to the last cell that differs from what the row showed (counted
// in evenGains_ by where that run starts and ends).
void FrameWriter::addColumnGains(const Screen& next, int y, int* __restrict column) {
    const Columns c = changed_[static_cast<size_t>(y)];
    const int w = next.width();
    if (movedAlike_[static_cast<size_t>(y)] && (c.left > 0 || c.right < w)) {
        const Cell* want = &next.at(0, y);
        const Cell* stay = &shown_.at(0, y);
        const int first = FirstDifferentCell(want, stay, c.left, c.right);
        const int last = LastDifferentCell(want, stay, first, c.right);
        if (first < last) {
            ++evenGains_[static_cast<size_t>(first)];
            --evenGains_[static_cast<size_t>(last)];
        }
        return;
    }
    const int8_t* __restrict gain = gains_.data() + gainsAt_[static_cast<size_t>(y)] - c.left;
    for (int x = c.left; x < c.right; ++x) column[x] += gain[x];
}

// The length of the run of equal blanks at (x, y), up to column end, when
// erasing it is shorter than writing it (to the row's end, or long enough
// to pay for the move past it); else 0.
int FrameWriter::erasableRun(const Screen& next, int x, int y, int w) {
    const Cell& first = next.at(x, y);
    if (!features_.backColorErase || first.ch != U' ') return 0;
    int end = x + 1;
    while (end < w && SameCell(next.at(end, y), first)) ++end;
    int run = end - x;
    int worth = end == next.width() ? 4 : 11;
    // Erasing shows the background alone: not for underlined or reversed blanks.
    return run >= worth && penFor(first).attr == 0 ? run : 0;
}

void FrameWriter::writeRow(const Screen& next, int y, int rowEnd, std::string& out) {
    const Columns c = changed_[static_cast<size_t>(y)];
    const int w = std::min(c.right, rowEnd);
    if (c.left >= w) return;
    const bool lastRow = y == next.height() - 1;
    const Cell* want = &next.at(0, y);
    const Cell* have = &shown_.at(0, y);
    // Most rows of a frame are as shown: one block comparison says so.
    if (std::memcmp(static_cast<const void*>(want + c.left), static_cast<const void*>(have + c.left),
                    sizeof(Cell) * static_cast<size_t>(w - c.left)) == 0)
        return;
    int x = c.left;
    while (x < w) {
        if (SameCell(want[x], have[x])) {
            ++x;
            continue;
        }
        int end = x + 1;
        for (;;) {
            while (end < w && !SameCell(want[end], have[end])) ++end;
            int gap = end;
            while (gap < w && gap - end < kMaxRewrittenGap && SameCell(want[gap], have[gap])) ++gap;
            if (gap >= w || gap == end || SameCell(want[gap], have[gap])) break;
            bool samePen = true;
            for (int i = end; i < gap && samePen; ++i)
                samePen = want[i].ch < 0x7F && penFor(want[i]) == penFor(want[end - 1]);
            if (!samePen) break;
            end = gap;
        }
        for (int i = x; i < end; ++i) {
            if (lastRow && i == next.width() - 1 && !features_.lastCellSafe) {
                shown_.at(i, y) = next.at(i, y);   // the bottom-right cell would scroll the screen
                continue;
            }
            int blanks = erasableRun(next, i, y, w);
            if (blanks > 0) {
                // Erased instead of written: the cursor stays where it is.
                moveTo(i, y, out);
                usePenOf(next.at(i, y), out);
                if (i + blanks == next.width()) out += "\x1b[K";
                else appendCsi(out, blanks, 'X');
                for (int j = i; j < i + blanks; ++j) shown_.at(j, y) = next.at(j, y);
                end = std::max(end, i + blanks);
                i += blanks - 1;
                continue;
            }
            putCell(i, y, next.at(i, y), out);
        }
        x = end;
    }
}

void FrameWriter::write(const Screen& next, const CursorState& cursor, std::string& out) {
    const int w = next.width(), h = next.height();
    // The last column (a vertical scroll bar, mostly) comes after the rows,
    // top to bottom: one pen and a line feed per cell instead of two pen
    // changes per row.  Only where writing it leaves the cursor in place.
    const int rowEnd = features_.autoWrapOff && w > 1 ? w - 1 : w;
    if (!known_ || shown_.width() != w || shown_.height() != h) clearAll(next, out);
    // Rows that hold the version shown are as shown; a row changed since
    // that version may differ in the columns it changed; any other row may
    // differ anywhere.
    changed_.resize(static_cast<size_t>(h));
    const bool hashesKnown = static_cast<int>(shownHashes_.size()) == h;
    nextHashes_.resize(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const Screen::RowChange& row = next.rowChange(y);
        const uint64_t shown = shownVersions_[static_cast<size_t>(y)];
        Columns& c = changed_[static_cast<size_t>(y)];
        if (shown != 0 && row.version == shown) c = Columns{};
        else if (shown != 0 && row.before == shown) c = Columns{row.left, row.right};
        else c = Columns{0, w};
        nextHashes_[y] = c.empty() && hashesKnown ? shownHashes_[y] : rowHash(next, y);
    }
    scrollIfWorth(next, rowEnd, out);
    for (int y = 0; y < h; ++y) writeRow(next, y, rowEnd, out);
    for (int y = 0; rowEnd < w && y < h; ++y)
        if (!SameCell(next.at(w - 1, y), shown_.at(w - 1, y))) putCell(w - 1, y, next.at(w - 1, y), out);
    for (int y = 0; y < h; ++y) shownVersions_[static_cast<size_t>(y)] = next.rowChange(y).version;
    Screen::seal();   // a change to next from now on gives its row a new version
    shownHashes_.swap(nextHashes_);   // the terminal now shows next
    bool visible = cursor.visible && next.contains(cursor.x, cursor.y);
    if (visible) moveTo(cursor.x, cursor.y, out);
    if (static_cast<int>(visible) != cursorVisible_) {
        out += visible ? features_.showCursor : features_.hideCursor;
        cursorVisible_ = visible;
    }
}

}  // namespace qsys::display
