#include "dialog/item_list.h"

#include <algorithm>
#include <cstring>

#include "dialog/control_common.h"
#include "dialog/control_look.h"
#include "dialog/utf8_text.h"
#include "display/display.h"
#include "display/utf8.h"

namespace qsys::dialog {

bool LessNoCase(std::string_view a, std::string_view b) {
    // Folded here rather than by the C library: a sorted insert compares
    // each new item many times, and the library's call per byte cost more
    // than the rest of the comparison.
    auto fold = [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte >= 'A' && byte <= 'Z' ? byte + 0x20 : int(byte);
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
}

namespace {

// A block that grows past this is split in two.
constexpr size_t kBlockLimit = 512;

}  // namespace

const std::string& ItemList::at(int index) const {
    // The last block whose first index is at or before `index`.
    size_t block = static_cast<size_t>(std::upper_bound(firstIndex_.begin(), firstIndex_.end(), index) -
                                       firstIndex_.begin()) - 1;
    return blocks_[block][static_cast<size_t>(index - firstIndex_[block])];
}

void ItemList::clear() {
    blocks_.clear();
    firstIndex_.clear();
    total_ = 0;
}

void ItemList::renumberFrom(size_t block) {
    firstIndex_.resize(blocks_.size());
    for (size_t b = block; b < blocks_.size(); ++b)
        firstIndex_[b] = b == 0 ? 0 : firstIndex_[b - 1] + static_cast<int>(blocks_[b - 1].size());
}

int ItemList::add(std::string_view text) {
    if (blocks_.empty()) blocks_.emplace_back();
    // After every item that is not greater: the first block whose last item
    // is greater takes it, else the last block.
    size_t block = blocks_.size() - 1;
    if (sorted) {
        auto greater = std::upper_bound(blocks_.begin(), blocks_.end(), text,
                                        [](std::string_view t, const std::vector<std::string>& b) {
                                            return !b.empty() && LessNoCase(t, b.back());
                                        });
        if (greater != blocks_.end()) block = static_cast<size_t>(greater - blocks_.begin());
    }
    std::vector<std::string>& items = blocks_[block];
    auto spot = items.end();
    if (sorted)
        spot = std::upper_bound(items.begin(), items.end(), text,
                              [](std::string_view t, const std::string& item) { return LessNoCase(t, item); });
    const size_t local = static_cast<size_t>(spot - items.begin());
    items.insert(spot, std::string(text));
    ++total_;
    if (items.size() > kBlockLimit) {
        std::vector<std::string> upper(std::make_move_iterator(items.begin() + kBlockLimit / 2),
                                       std::make_move_iterator(items.end()));
        items.resize(kBlockLimit / 2);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
    }
    renumberFrom(block);
    return firstIndex_[block] + static_cast<int>(local);
}

namespace {

// The small letter of a capital in the scripts a name is most often
// written in: Latin (with its first supplements), Greek and Cyrillic.
char32_t SmallLetter(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c == 0x178) return 0xFF;
    // Latin Extended-A pairs a capital with the small letter after it.
    bool evenCapitals = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((evenCapitals && c % 2 == 0) || (oddCapitals && c % 2 == 1)) return c + 1;
    return c;
}

// One character of the text and how many bytes it took: a stray byte
// stands for itself.
char32_t CharAt(std::string_view text, size_t at, size_t& length) {
    display::Utf8Step step = display::decodeUtf8(text.substr(at));
    length = step.kind == display::Utf8Step::Kind::Char ? step.length : 1;
    return step.kind == display::Utf8Step::Kind::Char ? step.ch : 0x110000 + static_cast<unsigned char>(text[at]);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    size_t t = 0, p = 0;
    while (p < prefix.size()) {
        if (t >= text.size()) return false;
        size_t tLength, pLength;
        if (SmallLetter(CharAt(text, t, tLength)) != SmallLetter(CharAt(prefix, p, pLength))) return false;
        t += tLength;
        p += pLength;
    }
    return true;
}

}  // namespace

int ItemList::findPrefix(int start, std::string_view prefix) const {
    int n = count();
    if (n == 0) return -1;
    int first = valid(start) ? start + 1 : 0;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        if (StartsWithNoCase(at(i), prefix)) return i;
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
    const std::string& item = at(index);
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
        std::string shown = ShownInCells(list.at(index), cols);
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
    // The first and last rows already have their corners, so the sides cover only the rows
    // between.
    for (int r = 1; r + 1 < rows; ++r) {
        TextCells(hdc, 0, r, v, fore, back);
        TextCells(hdc, cols - 1, r, v, fore, back);
    }
}

}  // namespace qsys::dialog
