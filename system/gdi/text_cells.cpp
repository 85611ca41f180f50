// UTF-8 decoding for display.
#include "text_cells.h"

#include "display/utf8.h"

namespace qsys::gdi {
namespace {

struct Range {
    char32_t first, last;
};

// Code points a terminal shows two cells wide or not at all.
constexpr Range kNotOneCell[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0670, 0x0670}, {0x06D6, 0x06ED}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},
    {0x1100, 0x115F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202E},
    {0x2060, 0x206F}, {0x20D0, 0x20FF}, {0x231A, 0x231B}, {0x2E80, 0x303E}, {0x3040, 0xA4CF},
    {0xAC00, 0xD7A3}, {0xD800, 0xDFFF}, {0xF900, 0xFAFF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFE30, 0xFE6F}, {0xFEFF, 0xFEFF}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0xFFF9, 0xFFFB},
    {0xFFFE, 0xFFFF}, {0x1F000, 0x1FAFF}, {0x20000, 0x3FFFD}, {0xE0000, 0xE0FFF},
};

bool OneCell(char32_t cp) {
    if (cp < kNotOneCell[0].first) return true;   // Latin text: the common case
    for (const Range& r : kNotOneCell)
        if (cp >= r.first && cp <= r.last) return false;
    return cp <= 0x10FFFF;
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
