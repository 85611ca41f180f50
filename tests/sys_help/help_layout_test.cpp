// Word wrapping of help topics.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "help/help_document.h"
#include "help/help_layout.h"

using namespace qsys::help;

namespace {

// The line as it would appear on the screen, trailing blanks dropped.
std::string Render(const LayoutLine& line) {
    // One string for each screen cell, because a piece's column counts cells while its text is
    // UTF-8: the two bytes C3 A9 fill one entry. Cells that no piece covers are filled with blanks
    // when the vector grows.
    std::vector<std::string> cells;
    for (const LinePiece& piece : line.pieces) {
        size_t column = static_cast<size_t>(piece.column);
        for (size_t i = 0; i < piece.text.size();) {
            size_t next = i + 1;
            while (next < piece.text.size() && (static_cast<unsigned char>(piece.text[next]) & 0xC0) == 0x80) ++next;
            if (cells.size() <= column) cells.resize(column + 1, " ");
            cells[column++] = piece.text.substr(i, next - i);
            i = next;
        }
    }
    std::string text;
    for (const auto& cell : cells) text += cell;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::vector<std::string> Lines(const TopicLayout& layout) {
    std::vector<std::string> lines;
    for (const LayoutLine& line : layout.lines) lines.push_back(Render(line));
    return lines;
}

// The body becomes topic 0, and the added topic keys is topic 1, so [[keys]] in a body resolves to
// target 1. The document is gone when this returns, while the tests go on reading the layout, so a
// layout must not refer back into it.
TopicLayout Lay(const std::string& body, int width) {
    const HelpDocument doc = ParseHelpText("@topic index Title\n" + body + "\n@topic keys Keys\n");
    return LayOutTopic(doc.topics[0], width);
}

using Case = std::tuple<std::string, int, std::vector<std::string>>;

}  // namespace

TEST(HelpLayout, WrapsWords) {
    // Each result begins with the wrapped title and an empty line. "aaa bbb" takes 3 + 1 + 3 = 7
    // cells, so it just fits at width 7 and breaks at 6. The accented pair takes 9 cells but 11
    // bytes. A bullet and its blank take 2 cells, and continued lines are indented by the same 2:
    // at width 11 "first item" would need 2 + 10 = 12, so "item" moves down.
    const Case cases[] = {
        {"aaa bbb ccc", 7, {"Title", "", "aaa bbb", "ccc"}},
        {"aaa bbb ccc", 6, {"Title", "", "aaa", "bbb", "ccc"}},
        {"aaa   bbb", 20, {"Title", "", "aaa bbb"}},                   // blanks collapse
        {"abcdefghij", 4, {"Titl", "e", "", "abcd", "efgh", "ij"}},    // long words are cut
        {"one\n\ntwo", 10, {"Title", "", "one", "", "two"}},
        {"caf\xC3\xA9 caf\xC3\xA9", 9, {"Title", "", "caf\xC3\xA9 caf\xC3\xA9"}},   // cells, not bytes
        {"- first item wraps\n- second", 11, {"Title", "", "\xE2\x80\xA2 first", "  item", "  wraps", "\xE2\x80\xA2 second"}},
        {"- narrow", 7, {"Title", "", "narrow"}},                    // too narrow for a bullet
        {"= Head\nbody", 10, {"Title", "", "Head", "body"}},
        {"x", 0, {"T", "i", "t", "l", "e", "", "x"}},                // width clamps to 1
    };
    for (const auto& [body, width, expected] : cases) {
        EXPECT_EQ(Lines(Lay(body, width)), expected) << body << " at width " << width;
    }
}

TEST(HelpLayout, LinksKeepTheirNumberAcrossLines) {
    const TopicLayout layout = Lay("Go to [[keys|the list of keys]] now, or [[keys]].", 14);
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"Title", "", "Go to the list", "of keys now,", "or Keys."}));
    ASSERT_EQ(layout.linkTarget, (std::vector<int>{1, 1}));
    EXPECT_EQ(layout.linkLine, (std::vector<int>{2, 4}));
    const LayoutLine& first = layout.lines[2];
    EXPECT_EQ(LinkAt(first, 5), -1);   // the blank before the link
    // LinkAt returns the link number, here 0, and not the target, which is 1.
    EXPECT_EQ(LinkAt(first, 6), 0);
    EXPECT_EQ(LinkAt(first, 9), 0);    // the blank inside the link belongs to it
    EXPECT_EQ(LinkAt(layout.lines[3], 6), 0);
    EXPECT_EQ(LinkAt(layout.lines[3], 7), -1);
    EXPECT_EQ(LinkAt(layout.lines[4], 3), 1);
    EXPECT_EQ(LinkAt(layout.lines[4], 7), -1);   // the full stop after it
}

// Every width, even the narrowest, keeps every piece inside the line.
TEST(HelpLayout, ShippedHelpFitsEveryWidth) {
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/resources/QUILLON.HLP", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const HelpDocument doc = ParseHelpText(buffer.str());
    ASSERT_FALSE(doc.topics.empty());
    // Tries each width from 1 to 12, where wrapping has its special cases, then goes on in steps
    // of 9: 21, 30 and so on up to 120.
    for (int width = 1; width <= 120; width += (width < 12 ? 1 : 9)) {
        for (const Topic& topic : doc.topics) {
            const TopicLayout layout = LayOutTopic(topic, width);
            for (const LayoutLine& line : layout.lines) {
                // The first free cell after the previous piece. Starting the next piece no earlier
                // proves that pieces run from left to right without overlapping.
                int end = 0;
                for (const LinePiece& piece : line.pieces) {
                    ASSERT_GE(piece.column, end) << topic.id << " at width " << width;
                    end = piece.column + CellCount(piece.text);
                    ASSERT_LE(end, width) << topic.id << " at width " << width;
                }
            }
            // Each link must have been given a line, even where its words had to be cut.
            for (int line : layout.linkLine) ASSERT_GE(line, 0);
        }
    }
}
