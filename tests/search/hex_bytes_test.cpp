// Turning the search dialog's hex text into pattern bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_dialog.h"

namespace {

std::vector<uint8_t> Parse(const std::string& text) {
    uint8_t out[256];
    int16_t count = ParseHexBytes(out, text.c_str());
    return std::vector<uint8_t>(out, out + count);
}

TEST(ParseHexBytes, SeparatorsAddNothingAndRunsGiveTwoDigitsPerByte) {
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
    for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(ParseHexBytes, LongestFieldFitsThePattern) {
    // 255 characters, the most the field hands over.
    EXPECT_EQ(Parse(std::string(255, 'f')).size(), 128u);
    std::string singles;
    while (singles.size() < 255) singles += "1 ";
    singles.resize(255);
    EXPECT_EQ(Parse(singles).size(), 128u);
}

}  // namespace
