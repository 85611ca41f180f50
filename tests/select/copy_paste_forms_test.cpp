// The texts a copy gives and the hex texts a paste reads.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "select/copy_forms.h"
#include "select/paste_forms.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The whole copy, handed to the writer in pieces of `piece` bytes.
std::string Copy(CopyForm form, const Bytes& bytes, size_t piece = 1 << 20) {
    CopyWriter writer;
    // The total goes in before any byte does, since the C array states its length in its first
    // line.
    BeginCopy(writer, form, bytes.size());
    std::string text;
    // One buffer serves every piece and the ending, so each text is appended before the next call
    // overwrites it.
    std::vector<char> out(CopyPieceCapacity(piece));
    for (size_t at = 0; at < bytes.size(); at += piece) {
        // The last piece may be short: 1000 bytes in pieces of 333 end with a piece of 1.
        size_t count = std::min(piece, bytes.size() - at);
        text.append(out.data(), FormatCopyPiece(writer, bytes.data() + at, count, out.data()));
    }
    // With no bytes the loop never runs, so this call alone gives the whole text, including the
    // opening line of an empty C array.
    text.append(out.data(), FinishCopy(writer, out.data()));
    return text;
}

// The bytes a hex paste gives, or the reason it gives none.
std::string Paste(const std::string& text, Bytes* bytes = nullptr) {
    const char* reason = nullptr;
    // A null output makes this pass only count, so the buffer can be sized exactly before the
    // second pass fills it. Both passes must agree on the count.
    int64_t count = ParsePastedHex(text.data(), text.size(), nullptr, &reason);
    if (count < 0) return reason;
    // Zero is not a parser error and sets no reason here; the words are this helper's own. On
    // either early return the caller's bytes stay untouched.
    if (count == 0) return "no bytes";
    Bytes out(static_cast<size_t>(count));
    EXPECT_EQ(ParsePastedHex(text.data(), text.size(), out.data(), &reason), count);
    if (bytes) *bytes = out;
    return "";
}

const Bytes kDeadBeef = {0xde, 0xad, 0xbe, 0xef};

// The Base64 cases cover each possible remainder after groups of three: four bytes leave one over
// and end in "==", two end in "=", three need no padding. The text form escapes the backslash
// itself as \x5c, so a backslash in the result always begins an escape.
TEST(CopyForms, EachFormOfFourBytes) {
    struct Case {
        CopyForm form;
        Bytes bytes;
        std::string text;
    } cases[] = {
        {kCopyHexPairs, kDeadBeef, "de ad be ef"},
        {kCopyPlainHex, kDeadBeef, "deadbeef"},
        {kCopyCArray, kDeadBeef, "unsigned char data[4] = {\n    0xde, 0xad, 0xbe, 0xef\n};\n"},
        {kCopyBase64, kDeadBeef, "3q2+7w=="},
        {kCopyBase64, {0xde, 0xad}, "3q0="},
        {kCopyBase64, {0xde, 0xad, 0xbe}, "3q2+"},
        {kCopyText, {'a', 'B', ' ', '~', 0x00, 0x7F, 0x80, '\\', 0x0A}, "aB ~\\x00\\x7f\\x80\\x5c\\x0a"},
        {kCopyHexPairs, {}, ""},
        {kCopyCArray, {}, "unsigned char data[0] = {\n};\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Copy(c.form, c.bytes), c.text) << int(c.form);
}

// Thirteen bytes are one full row and one more. The full row keeps its comma but has no space
// after it, and the last byte has no comma.
TEST(CopyForms, ACArrayBreaksItsRowsAtTwelveBytes) {
    Bytes bytes(13, 0x01);
    EXPECT_EQ(Copy(kCopyCArray, bytes),
              "unsigned char data[13] = {\n"
              "    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,\n"
              "    0x01\n};\n");
}

TEST(CopyForms, PiecesGiveTheSameTextAsOneAndStayWithinTheirCapacity) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    Bytes bytes(1000);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    for (CopyForm form : {kCopyHexPairs, kCopyPlainHex, kCopyCArray, kCopyBase64, kCopyText}) {
        const std::string whole = Copy(form, bytes);
        // Most of these sizes split a Base64 group of three, and all of them split a row of
        // twelve, so the writer has to carry its position and leftover bytes from one piece to the
        // next.
        for (size_t piece : {1, 2, 5, 16, 333}) EXPECT_EQ(Copy(form, bytes, piece), whole) << int(form) << " " << piece;
        // The worst case for the capacity: all escapes, or the array's first row.
        EXPECT_LE(Copy(form, Bytes(1, 0)).size(), CopyPieceCapacity(1));
    }
}

// In the full declaration, neither the 4 in the brackets nor the hex letters in "char data" may
// turn into bytes. In "dead beef" a space parts groups of several bytes.
TEST(PasteForms, HexTextsInEveryForm) {
    struct Case {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"DEADBEEF", kDeadBeef},
        {"de ad be ef", kDeadBeef},
        {"de\tad\r\nbe  ef\n", kDeadBeef},
        {"0xde, 0xad, 0xbe, 0xef", kDeadBeef},
        {"0XDE,0XAD,0xbe,0xef,", kDeadBeef},
        {"\\xde\\xad\\xbe\\xef", kDeadBeef},
        {"unsigned char data[4] = {\n    0xde, 0xad, 0xbe, 0xef\n};\n", kDeadBeef},
        {"{0xde,0xad,0xbe,0xef}", kDeadBeef},
        {"0x1, 0xA", {0x01, 0x0A}},     // one digit after a prefix is a C literal
        {"dead beef", kDeadBeef},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        EXPECT_EQ(Paste(c.text, &bytes), "") << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

// Without a prefix a lone digit is refused, as in "de a", though "0xA" is accepted above and the
// search field reads "A" as 0x0A. Braces must pair up, and no byte may follow the closing one.
TEST(PasteForms, TextsThatAreNotHexBytesAreRefusedWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "no bytes"},
        {" \n, ", "no bytes"},
        {"hello", "Not hex bytes"},
        {"de ad g0", "Not hex bytes"},
        {"0x", "Not hex bytes"},
        {"de-ad", "Not hex bytes"},
        {"\\n", "Not hex bytes"},
        {"abc", "An odd number of hex digits"},
        {"de a", "An odd number of hex digits"},
        {"{ 0xde, 0xad", "Unmatched braces"},
        {"0xde }", "Unmatched braces"},
        {"{ 0xde } 0xad", "Unmatched braces"},
    };
    for (const Case& c : cases) EXPECT_EQ(Paste(c.text), c.reason) << c.text;
}

TEST(PasteForms, EveryHexCopyPastesBackToItsBytes) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    // Base64 is not hex, and the text form would show many of these 256 values as plain
    // characters, so both are left out here.
    for (CopyForm form : {kCopyHexPairs, kCopyPlainHex, kCopyCArray}) {
        Bytes back;
        EXPECT_EQ(Paste(Copy(form, all), &back), "") << int(form);
        EXPECT_EQ(back, all) << int(form);
    }
    // The text form's escapes read as hex when nothing printable is among them.
    Bytes controls = {0x00, 0x01, 0x1F, 0x7F, 0xFF};
    Bytes back;
    // The copy is \x00\x01\x1f\x7f\xff, with nothing between the escapes, so each prefix also has
    // to end the byte before it.
    EXPECT_EQ(Paste(Copy(kCopyText, controls), &back), "");
    EXPECT_EQ(back, controls);
}

}  // namespace
