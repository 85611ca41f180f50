/*
 * Finds code point boundaries in UTF-8 text and rebuilds code points from single bytes. The free
 * functions keep no state and do not validate: a byte that is not a continuation byte starts a
 * code point, which counts as one cell. Utf8Assembler keeps an unfinished sequence between calls
 * of feed and hands it over when its last byte arrives.
 */
#include "dialog/utf8_text.h"

namespace qsys::dialog {

size_t NextCodePoint(std::string_view text, size_t pos) {
    if (pos >= text.size()) return text.size();
    ++pos;
    while (pos < text.size() && IsUtf8Continuation(static_cast<unsigned char>(text[pos]))) ++pos;
    return pos;
}

size_t PrevCodePoint(std::string_view text, size_t pos) {
    if (pos > text.size()) pos = text.size();
    if (pos == 0) return 0;
    --pos;
    while (pos > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[pos]))) --pos;
    return pos;
}

// Counts the lead bytes before pos, so an offset inside a character already counts that character:
// with a two-byte character first, offsets 1 and 2 both give column 1.
int ColumnOfOffset(std::string_view text, size_t pos) {
    int col = 0;
    for (size_t i = 0; i < pos && i < text.size(); ++i)
        if (!IsUtf8Continuation(static_cast<unsigned char>(text[i]))) ++col;
    return col;
}

size_t OffsetOfColumn(std::string_view text, int col) {
    size_t pos = 0;
    for (int c = 0; c < col && pos < text.size(); ++c) pos = NextCodePoint(text, pos);
    return pos;
}

bool Utf8Assembler::feed(unsigned char byte, std::string& out) {
    if (byte < 0x80) {
        pending_.clear();
        out.assign(1, static_cast<char>(byte));
        return true;
    }
    // A new lead byte discards an unfinished sequence. C0, C1 and F5 to FF cannot begin a valid
    // one and are dropped, as are continuation bytes that follow them.
    if (!IsUtf8Continuation(byte)) {
        pending_.clear();
        if (byte >= 0xC2 && byte <= 0xDF) expected_ = 2;
        else if (byte >= 0xE0 && byte <= 0xEF) expected_ = 3;
        else if (byte >= 0xF0 && byte <= 0xF4) expected_ = 4;
        else return false;
        pending_.push_back(static_cast<char>(byte));
        return false;
    }
    if (pending_.empty()) return false;
    // The second byte rules out overlong forms, surrogates and values past
    // U+10FFFF.
    if (pending_.size() == 1) {
        unsigned char lead = static_cast<unsigned char>(pending_[0]);
        bool bad = (lead == 0xE0 && byte < 0xA0) || (lead == 0xED && byte > 0x9F) ||
                   (lead == 0xF0 && byte < 0x90) || (lead == 0xF4 && byte > 0x8F);
        if (bad) {
            pending_.clear();
            return false;
        }
    }
    pending_.push_back(static_cast<char>(byte));
    // For E2 82 AC the first two calls return false and the third fills out with all three bytes.
    if (pending_.size() < expected_) return false;
    out = pending_;
    pending_.clear();
    return true;
}

}  // namespace qsys::dialog
