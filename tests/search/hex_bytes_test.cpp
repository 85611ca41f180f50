// Turning the search dialog's hex text into pattern bytes and wildcards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_dialog.h"

namespace {

// The returned count sizes both vectors, so the entries of the uninitialised arrays past it are
// never read. Both arrays hold 256, twice the 128 bytes that the longest text below gives.
std::vector<uint8_t> Parse(const std::string& text, std::vector<uint8_t>* anyBits = nullptr) {
    uint8_t out[256], any[256];
    int16_t count = ParseHexPattern(out, any, text.c_str());
    if (anyBits) anyBits->assign(any, any + count);
    return std::vector<uint8_t>(out, out + count);
}

// A digit left without a partner becomes the low half of its own byte: "123" pairs 1 with 2 for
// 0x12, then gives 0x03, not 0x30.
TEST(ParseHexPattern, SeparatorsAddNothingAndRunsGiveTwoDigitsPerByte) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"0A 0B", {0x0A, 0x0B}},
        {"0a0b", {0x0A, 0x0B}},
        {"A", {0x0A}},
        {" 0A", {0x0A}},
        {"0A ", {0x0A}},
        {"0A  0B", {0x0A, 0x0B}},
        {"0A,0B", {0x0A, 0x0B}},
        {"123", {0x12, 0x03}},
        {"", {}},
        {"xyz", {}},
        {"fF gG", {0xFF}},                   // letters after F separate
        {"1\x01" "2\xC3\xA9" "3", {1, 2, 3}},  // control and non-ASCII bytes separate
        {"deadBEEF", {0xDE, 0xAD, 0xBE, 0xEF}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> anyBits;
        EXPECT_EQ(Parse(c.text, &anyBits), c.bytes) << '"' << c.text << '"';
        // The mask must have one entry per byte, and plain digits leave each entry zero.
        EXPECT_EQ(anyBits, std::vector<uint8_t>(c.bytes.size(), 0)) << '"' << c.text << '"';
    }
}

// A set bit in anyBits marks a pattern bit that is not compared, and the pattern byte holds 0
// there. "4?4" gives 0x40 with mask 0x0F, then the unpaired 4 gives 0x04 with mask 0.
TEST(ParseHexPattern, QuestionMarksAreDigitsThatMatchAnything) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes, anyBits;
    } cases[] = {
        {"4? ?4 ??", {0x40, 0x04, 0x00}, {0x0F, 0xF0, 0xFF}},
        {"41??42", {0x41, 0x00, 0x42}, {0, 0xFF, 0}},
        {"41 ? 42", {0x41, 0x00, 0x42}, {0, 0xFF, 0}},   // a lone one is a whole byte
        {"4?4", {0x40, 0x04}, {0x0F, 0}},
        {"?? 41", {0x00, 0x41}, {0xFF, 0}},             // leading wildcards count
        {"?? ??", {}, {}},                               // wildcards only: no pattern
        {"?", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> anyBits;
        EXPECT_EQ(Parse(c.text, &anyBits), c.bytes) << '"' << c.text << '"';
        EXPECT_EQ(anyBits, c.anyBits) << '"' << c.text << '"';
    }
}

// An odd length leaves one digit over: 127 pairs and a single f make 128 bytes.
TEST(ParseHexPattern, LongestFieldFitsThePattern) {
    // 255 characters, the most the field hands over.
    EXPECT_EQ(Parse(std::string(255, 'f')).size(), 128u);
    std::string singles;
    while (singles.size() < 255) singles += "1 ";
    // The loop stops at 256 characters, and the cut drops the last space. That leaves 128 digits
    // with 127 spaces between them, so this text also gives 128 bytes.
    singles.resize(255);
    EXPECT_EQ(Parse(singles).size(), 128u);
}

}  // namespace
