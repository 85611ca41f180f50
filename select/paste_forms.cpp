// Pasted hex: runs of hex digits, each optionally led by 0x or \x, apart by
// blanks and commas; a C array's declaration and braces around them.
#include "select/paste_forms.h"

#include <cstring>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }

// The part between a C array's braces, or the whole text without them.
bool ArrayBody(const char*& begin, const char*& end) {
    const char* open = static_cast<const char*>(memchr(begin, '{', static_cast<size_t>(end - begin)));
    if (open == nullptr) return memchr(begin, '}', static_cast<size_t>(end - begin)) == nullptr;
    const char* close = end;
    while (close > open && close[-1] != '}') --close;
    if (close == open) return false;
    for (const char* p = close; p < end; ++p)
        if (!IsSeparator(*p) && *p != ';') return false;
    begin = open + 1;
    end = close - 1;
    return true;
}

}  // namespace

int64_t ParsePastedHex(const char* text, size_t length, uint8_t* out, const char** reason) {
    const char* p = text;
    const char* end = text + length;
    if (!ArrayBody(p, end)) {
        *reason = "Unmatched braces";
        return -1;
    }
    int64_t count = 0;
    while (p < end) {
        if (IsSeparator(*p)) {
            ++p;
            continue;
        }
        // One run: an optional prefix, then hex digits up to a separator or
        // the next \x.
        bool prefixed = false;
        if (end - p >= 2 && (p[0] == '0' || p[0] == '\\') && (p[1] == 'x' || p[1] == 'X')) {
            prefixed = true;
            p += 2;
        }
        const char* digits = p;
        while (p < end && HexValue(*p) >= 0) ++p;
        const size_t run = static_cast<size_t>(p - digits);
        if (run == 0 || (p < end && !IsSeparator(*p) && *p != '\\')) {
            *reason = "Not hex bytes";
            return -1;
        }
        if (run % 2 != 0 && !(prefixed && run == 1)) {
            *reason = "An odd number of hex digits";
            return -1;
        }
        if (run == 1) {
            if (out) out[count] = static_cast<uint8_t>(HexValue(digits[0]));
            ++count;
            continue;
        }
        for (size_t i = 0; i < run; i += 2) {
            if (out) out[count] = static_cast<uint8_t>(HexValue(digits[i]) * 16 + HexValue(digits[i + 1]));
            ++count;
        }
    }
    return count;
}
