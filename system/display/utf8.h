// UTF-8 helpers shared by the drivers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qsys::display {

// Appends c as UTF-8; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
void appendUtf8(std::string& out, char32_t c);

// The result of decoding one character at the start of a byte string.
struct Utf8Step {
    enum class Kind { Char, Invalid, Incomplete };
    Kind kind;
    char32_t ch;     // the code point (Char only)
    size_t length;   // bytes used (Char, Invalid); 0 for Incomplete
};

// Decodes one character.  Overlong forms, surrogates and values beyond
// U+10FFFF are Invalid (one byte is skipped); a sequence cut short by the end
// of the bytes is Incomplete, so a caller can wait for more.
Utf8Step decodeUtf8(std::string_view bytes);

}  // namespace qsys::display
