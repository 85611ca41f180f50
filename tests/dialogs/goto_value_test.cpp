// Reading and writing the go-to dialog's offset in its three radixes.
#include <gtest/gtest.h>

#include <cstring>

#include "dialogs/goto_dialog.h"

namespace {

// Tests the conversion between the go-to dialog's text and its number, both of which live in the
// shared editor object. Parse puts text into editor.gotoText and reads the number that
// ParseGotoValue leaves in editor.gotoValue; Format goes the other way through FormatGotoValue.
// Both helpers set their input first, so the tests do not depend on what an earlier one left
// behind.
constexpr uint16_t kHex = 0, kDec = 1, kOct = 2;

FileOffset Parse(uint16_t radix, const char* text) {
    // The radix test passes editor.gotoText itself; copying a buffer onto itself with strncpy is
    // undefined, so that copy is skipped.
    if (text != editor.gotoText) strncpy(editor.gotoText, text, sizeof editor.gotoText - 1);
    // strncpy adds no terminator when the text fills the space it is given.
    editor.gotoText[sizeof editor.gotoText - 1] = '\0';
    editor.gotoValue = 12345;   // overwritten by every number that fits 64 bits
    // -1 can stand for refusal because negative input parses to 0, as the "-5" row shows.
    return ParseGotoValue(radix) ? editor.gotoValue : -1;
}

// Returns the shared buffer, so the text lasts only until the next Parse or Format.
const char* Format(uint16_t radix, FileOffset value) {
    editor.gotoValue = value;
    FormatGotoValue(radix);
    return editor.gotoText;
}

struct ParseCase {
    uint16_t radix;
    const char* text;
    FileOffset expected;   // -1: refused, beyond 64 bits
};

TEST(GotoValue, ParsesEachRadixWithItsPrefixesAndSignAndRefusesMoreThan64Bits) {
    // The limits come in pairs. In octal, 1 followed by 21 sevens is 2^64 - 1 and is held to
    // INT64_MAX, while 2 followed by 21 zeros is 2^64 and is refused. A minus sign gives 0 but
    // does not rescue a number that is too long.
    const ParseCase cases[] = {
        {kHex, "1F", 31},
        {kHex, "1f", 31},
        {kHex, "0x10", 0},              // no prefix in hex: the x ends the number
        {kHex, "80000000", 2147483648},
        {kHex, "FFFFFFFF", 4294967295},
        {kHex, "100000000", 4294967296},
        {kHex, "7fffffff", 2147483647},
        {kHex, "7fffffffffffffff", INT64_MAX},
        {kHex, "8000000000000000", INT64_MAX},   // past any file: its end
        {kHex, "ffffffffffffffff", INT64_MAX},
        {kHex, "10000000000000000", -1},         // a seventeenth digit
        {kHex, "00000000000000000000001f", 31},  // leading zeros are no digits too many
        {kHex, " \t+ff", 255},
        {kHex, "", 0},
        {kHex, "g1", 0},
        {kDec, "010", 8},
        {kDec, "0x10", 16},
        {kDec, "0X1f", 31},
        {kDec, "0b101", 5},
        {kDec, "0B11", 3},
        {kDec, "09", 0},
        {kDec, "-5", 0},
        {kDec, "12abc", 12},
        {kDec, "\n\v\f\r 42", 42},
        {kDec, "+7", 7},
        {kDec, "4294967297", 4294967297},
        {kDec, "9223372036854775807", INT64_MAX},
        {kDec, "18446744073709551615", INT64_MAX},
        {kDec, "18446744073709551616", -1},
        {kDec, "-9223372036854775807", 0},
        {kDec, "-18446744073709551616", -1},
        {kDec, "0x10000000000000000", -1},
        {kDec, "0b1111111111111111111111111111111111111111111111111111111111111111", INT64_MAX},
        {kDec, "0b10000000000000000000000000000000000000000000000000000000000000000", -1},
        {kDec, "0", 0},
        {kDec, "0x", 0},
        {kDec, "-", 0},
        {kDec, "", 0},
        {kOct, "17", 15},
        {kOct, "8", 0},
        {kOct, "0777", 511},
        {kOct, "-1", 0},
        {kOct, "777777777777777777777", INT64_MAX},
        {kOct, "1777777777777777777777", INT64_MAX},
        {kOct, "2000000000000000000000", -1},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(Parse(c.radix, c.text), c.expected) << "radix " << c.radix << " text \"" << c.text << '"';
}

TEST(GotoValue, FormatsWithoutPrefixOrLeadingZeros) {
    EXPECT_STREQ(Format(kHex, 0), "0");
    EXPECT_STREQ(Format(kHex, 0x1f), "1f");
    EXPECT_STREQ(Format(kDec, 2147483647), "2147483647");
    EXPECT_STREQ(Format(kOct, 8), "10");
    // 31 one-bits make ten octal sevens with a single 1 left in front.
    EXPECT_STREQ(Format(kOct, 2147483647), "17777777777");
    EXPECT_STREQ(Format(kDec, INT64_MAX), "9223372036854775807");
    EXPECT_STREQ(Format(kOct, INT64_MAX), "777777777777777777777");
}

TEST(GotoValue, SwitchingRadixKeepsTheNumber) {
    // 255 typed in decimal, then HEX, OCT and DEC clicked in turn.
    EXPECT_EQ(Parse(kDec, "255"), 255);
    EXPECT_STREQ(Format(kHex, editor.gotoValue), "ff");
    // Reads "ff" back in the radix it was written in, giving 255 again; octal then shows 377,
    // which is 3*64 + 7*8 + 7.
    Parse(kHex, editor.gotoText);
    EXPECT_STREQ(Format(kOct, editor.gotoValue), "377");
    Parse(kOct, editor.gotoText);
    EXPECT_STREQ(Format(kDec, editor.gotoValue), "255");
}

}  // namespace
