// UTF-8 decoding for display.
#include "text_cells.h"

#include <algorithm>
#include <iterator>

#include "cell_width_table.h"
#include "display/utf8.h"

namespace qsys::gdi {
namespace {

// One cell: the wide, zero-width and unassigned code points of the table
// would put the terminal's cursor out of step with the cells.
bool OneCell(char32_t cp) {
    if (cp < kNotOneCell[0].first) return true;   // Latin text: the common case
    if (cp > 0x10FFFF) return false;
    const CellWidthRange* end = std::end(kNotOneCell);
    const CellWidthRange* r =
        std::upper_bound(std::begin(kNotOneCell), end, cp, [](char32_t c, const CellWidthRange& x) { return c < x.first; });
    return r == std::begin(kNotOneCell) || cp > (r - 1)->last;
}

}  // namespace

char32_t CellChar(char32_t cp) {
    if (cp == 0x7F) return U'\u2302';
    if (cp < 0x20 || (cp >= 0x80 && cp < 0xA0)) return kReplacement;
    if (!OneCell(cp)) return kReplacement;
    return cp;
}

char32_t DecodeOne(const unsigned char* s, size_t i, size_t n, size_t* length) {
    *length = 1;
    if (s[i] < 0x80) return CellChar(s[i]);   // the common case, without a call
    // Invalid and cut-short sequences: each byte is one replacement.
    display::Utf8Step step = display::decodeUtf8(std::string_view(reinterpret_cast<const char*>(s) + i, n - i));
    if (step.kind != display::Utf8Step::Kind::Char) return kReplacement;
    *length = step.length;
    return CellChar(step.ch);
}

std::u32string TextCells(const char* text, int count) {
    std::u32string out;
    ForEachTextCell(text, count, [&](char32_t ch, size_t) { out.push_back(ch); });
    return out;
}

}  // namespace qsys::gdi
