// Code point boundaries in UTF-8 text: the edit control moves its caret and
// deletes by whole code points, and assembles typed bytes into them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qsys::dialog {

inline bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The boundary after / before byte offset `pos` (clamped to the text).
size_t NextCodePoint(std::string_view text, size_t pos);
size_t PrevCodePoint(std::string_view text, size_t pos);
// Cells taken by text[0, pos): one per code point.
int ColumnOfOffset(std::string_view text, size_t pos);
// The byte offset of the code point at cell `col` (the end when past it).
size_t OffsetOfColumn(std::string_view text, int col);

// Gathers the bytes of typed characters into whole code points.
class Utf8Assembler {
public:
    // Feeds one byte; returns true and fills `out` when a valid code point
    // is complete.  Stray or invalid bytes are dropped.
    bool feed(unsigned char byte, std::string& out);
    void reset() { pending_.clear(); }

private:
    std::string pending_;
    size_t expected_ = 0;
};

}  // namespace qsys::dialog
