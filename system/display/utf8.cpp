/*
 * Turns single code points into UTF-8 bytes and back, carrying six bits in each continuation byte
 * and keeping no state between calls. The encoder replaces what it cannot encode, while the
 * decoder reports bad input and leaves the response to its caller, who moves on by the returned
 * length.
 */
#include "utf8.h"

namespace qsys::display {

void appendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // For U+00E9, c >> 6 is 3 and the low six bits are 0x29, giving the bytes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

Utf8Step decodeUtf8(std::string_view bytes) {
    using Kind = Utf8Step::Kind;
    if (bytes.empty()) return {Kind::Incomplete, 0, 0};
    unsigned char lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {Kind::Char, lead, 1};
    size_t need;
    char32_t c, min;
    // Leads C0 and C1 could only begin overlong forms and F5 upwards only values past U+10FFFF, so
    // they end as Invalid, as does a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) { need = 2; c = lead & 0x1F; min = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { need = 3; c = lead & 0x0F; min = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { need = 4; c = lead & 0x07; min = 0x10000; }
    else return {Kind::Invalid, 0, 1};
    for (size_t i = 1; i < need; ++i) {
        if (i >= bytes.size()) return {Kind::Incomplete, 0, 0};
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        // Only the lead is skipped, because b may itself begin a character: E2 41 gives one
        // Invalid, then 'A'.
        if ((b & 0xC0) != 0x80) return {Kind::Invalid, 0, 1};
        c = (c << 6) | (b & 0x3F);
        // Reject overlong and out-of-range forms as early as the second byte
        // tells, so a bad lead never waits for bytes that cannot help.
        if (i == 1) {
            if (need == 3 && lead == 0xE0 && b < 0xA0) return {Kind::Invalid, 0, 1};
            // ED A0 would already put the value at 0xD800, the first surrogate.
            if (need == 3 && lead == 0xED && b >= 0xA0) return {Kind::Invalid, 0, 1};
            if (need == 4 && lead == 0xF0 && b < 0x90) return {Kind::Invalid, 0, 1};
            if (need == 4 && lead == 0xF4 && b >= 0x90) return {Kind::Invalid, 0, 1};
        }
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {Kind::Invalid, 0, 1};
    return {Kind::Char, c, need};
}

}  // namespace qsys::display
