// Texts as cells: the bytes of a text decoded as UTF-8, one code point per
// cell.  Whatever cannot be shown in one cell, or must never reach a
// terminal (C0 and C1 controls, invalid bytes, wide and zero-width code
// points), becomes U+FFFD; byte 127 is shown as U+2302, its glyph in the
// system font.
#pragma once

#include <string>

namespace qsys::gdi {

constexpr char32_t kReplacement = U'\uFFFD';

// Decodes count bytes (count < 0: up to the terminator).
std::u32string TextCells(const char* text, int count);
// The same, calling cell(shown, firstByte) for each cell in turn.
template <typename F>
void ForEachTextCell(const char* text, int count, F cell);
// One step: the code point shown for the bytes at text[i...n) and how many
// bytes it took.
char32_t DecodeOne(const unsigned char* text, size_t i, size_t n, size_t* length);
// The code point shown for one decoded code point.
char32_t CellChar(char32_t cp);

template <typename F>
void ForEachTextCell(const char* text, int count, F cell) {
    if (!text) return;
    size_t n = count < 0 ? std::char_traits<char>::length(text) : static_cast<size_t>(count);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < n;) {
        // Printable ASCII, nearly every byte drawn, without a call.
        if (s[i] >= 0x20 && s[i] < 0x7F) {
            cell(static_cast<char32_t>(s[i]), i);
            ++i;
            continue;
        }
        size_t length = 1;
        char32_t ch = DecodeOne(s, i, n, &length);
        cell(ch, i);
        i += length;
    }
}

}  // namespace qsys::gdi
