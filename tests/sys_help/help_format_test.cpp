// The help file format: topics, blocks, links, sanitizing, and the help
// file that ships with the program.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "help/help_document.h"

using namespace qsys::help;

namespace {

// Concatenates the span texts and ignores their targets. Nothing is put between spans, so the
// blanks a test expects around a link must come from the parsed spans themselves.
std::string Joined(const Block& block) {
    std::string text;
    for (const Span& span : block.spans) text += span.text;
    return text;
}

// Needs two passes because a C1 control takes two bytes in UTF-8. The first pass rejects single
// bytes below 0x20, tabs and newlines included, and DEL. The second looks for the pair: C2 9B is
// reported, while C2 A9, a printable character, passes. A stray 9B without C2 before it is not
// reported here.
bool HasControlBytes(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return true;
    }
    // C1 controls are U+0080..U+009F, encoded C2 80..C2 9F.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) == 0xC2 && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(HelpFormat, TopicsTitlesAndIndex) {
    const HelpDocument doc = ParseHelpText(
        "ignored text before any topic\n"
        "# a comment\n"
        "@topic first First topic\n"
        "Hello.\n"
        "@topic INDEX   Contents  \n"
        "@topic first Duplicate\n"
        "@topic bare\n");
    // The text before the first @topic belongs to no topic and is dropped, while the duplicate id
    // still makes a topic of its own: first, INDEX, first, bare. The checks below index into this
    // list, hence the assertion.
    ASSERT_EQ(doc.topics.size(), 4u);
    EXPECT_EQ(doc.topics[0].title, "First topic");
    // The id keeps the case it was written in; only comparisons ignore case.
    EXPECT_EQ(doc.topics[1].id, "INDEX");
    EXPECT_EQ(doc.topics[1].title, "Contents");
    EXPECT_EQ(doc.topics[3].title, "bare");   // no title: the id
    EXPECT_EQ(doc.indexTopic, 1);              // matched without regard to case
    EXPECT_EQ(FindTopic(doc, "FIRST"), 0);     // the first of equal ids wins
    EXPECT_EQ(FindTopic(doc, "missing"), -1);
    ASSERT_EQ(doc.topics[0].blocks.size(), 1u);
    EXPECT_EQ(Joined(doc.topics[0].blocks[0]), "Hello.");

    EXPECT_EQ(ParseHelpText("@topic a A\n@topic b B\n").indexTopic, 0);   // no index: the first
}

TEST(HelpFormat, ParagraphsListItemsAndHeadings) {
    // The input has CRLF line ends, so a carriage return left in a block would make the text
    // comparisons below fail.
    const HelpDocument doc = ParseHelpText(
        "@topic t T\r\n"
        "one\r\n"
        "  two   \r\n"
        "\r\n"
        "= Heading\r\n"
        "under it\r\n"
        "- item one\r\n"
        "  continued\r\n"
        "- item two\r\n"
        "\r\n"
        "- item three\r\n"
        "# comment inside a paragraph\r\n"
        "=not a heading\r\n");
    const auto& blocks = doc.topics.at(0).blocks;
    struct Expected {
        BlockKind kind;
        bool gap;
        const char* text;
    };
    // Line breaks and the blanks around them become one space, so "one" and "  two   " give "one
    // two". The gap is true for the first block, for a heading after an empty line and for the
    // first item after a paragraph even without one. It is false straight after a heading and
    // between adjacent items, unless an empty line parts them, as before item three. A comment
    // line does not end the item, and "=" without a blank after it is plain text that continues
    // it.
    const Expected expected[] = {
        {BlockKind::Paragraph, true, "one two"},
        {BlockKind::Heading, true, "Heading"},
        {BlockKind::Paragraph, false, "under it"},
        {BlockKind::ListItem, true, "item one continued"},
        {BlockKind::ListItem, false, "item two"},
        {BlockKind::ListItem, true, "item three =not a heading"},
    };
    ASSERT_EQ(blocks.size(), std::size(expected));
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blocks[i].kind, expected[i].kind);
        EXPECT_EQ(blocks[i].gapBefore, expected[i].gap);
        EXPECT_EQ(Joined(blocks[i]), expected[i].text);
    }
}

TEST(HelpFormat, Links) {
    // The index links to a topic defined further down, so targets can be settled only once all
    // topics are known.
    const HelpDocument doc = ParseHelpText(
        "@topic index Contents\n"
        "See [[keys]], [[KEYS|the keys]] and [[nowhere|a lost link]] or [[]] [[keys|]].\n"
        "Open [[ only\n"
        "@topic keys Keys\n");
    const auto& spans = doc.topics[0].blocks.at(0).spans;
    std::vector<std::pair<std::string, int>> got;
    for (const Span& span : spans) got.emplace_back(span.text, span.target);
    // A bare link shows the title of its target, and so does one with an empty label. An unknown
    // target leaves only its label, merged with the plain text around it. [[]] vanishes, which
    // leaves the two blanks after "or". An unclosed [[ stays as typed, and the line break before
    // "Open" becomes a blank.
    const std::vector<std::pair<std::string, int>> want = {
        {"See ", -1}, {"Keys", 1}, {", ", -1}, {"the keys", 1},
        {" and a lost link or  ", -1}, {"Keys", 1}, {". Open [[ only", -1},
    };
    EXPECT_EQ(got, want);
}

TEST(HelpFormat, SanitizeReplacesWhatCouldControlTheTerminal) {
    // U+FFFD, the replacement character, in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    // Malformed UTF-8 costs one replacement for each byte: the three bytes ED A0 80 give three. A
    // well-formed but forbidden character such as C2 9B gives just one. Removing the ESC is enough
    // to disarm a sequence, so its tail "[31m" stays as ordinary text.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\tb", "a b"},
        {"\x1B[31mred", r + "[31mred"},
        {"bell\x07", "bell" + r},
        {"del\x7F", "del" + r},
        {"c1 \xC2\x9B", "c1 " + r},                    // U+009B, the 8-bit CSI
        {"\xC0\xAF", r + r},                           // overlong
        {"\xED\xA0\x80", r + r + r},                   // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},           // beyond U+10FFFF
        {"cut \xE2\x82", "cut " + r + r},              // truncated sequence
    };
    for (const auto& [input, output] : cases) EXPECT_EQ(SanitizeText(input), output) << input;
}

TEST(HelpFormat, MalformedInputNeverYieldsControlCharacters) {
    // The fixed seed makes each run produce the same texts, so a failure can be repeated.
    std::mt19937 random(1234);
    // Markup and broken bytes are mixed so that they meet in odd places. C3 followed by A9 forms a
    // valid character, while either alone is malformed. About a quarter of the steps add an
    // arbitrary byte instead, which may be NUL.
    const std::string pieces[] = {"@topic ", "[[", "]]", "|", "\n", "- ", "= ", "#", "\r",
                                  "\x1B", "\xC3", "\xA9", "\x80", "\x9B", " ", "index", "a"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int length = random() % 200;
        for (int i = 0; i < length; ++i) {
            if (random() % 4 == 0) {
                text += static_cast<char>(random() % 256);
            } else {
                text += pieces[random() % std::size(pieces)];
            }
        }
        const HelpDocument doc = ParseHelpText(text);
        // Without an @topic there are no topics, and then no index could be below the count.
        if (!doc.topics.empty()) {
            ASSERT_LT(doc.indexTopic, static_cast<int>(doc.topics.size()));
        }
        for (const Topic& topic : doc.topics) {
            ASSERT_FALSE(HasControlBytes(topic.title)) << text;
            for (const Block& block : topic.blocks) {
                for (const Span& span : block.spans) {
                    ASSERT_FALSE(HasControlBytes(span.text)) << text;
                    // Plain text has the target -1 and passes; what must not happen is a link past
                    // the end of the topic list, since targets are used as indexes.
                    ASSERT_LT(span.target, static_cast<int>(doc.topics.size()));
                }
            }
        }
    }
}

// The shipped help: every link leads somewhere and the index reaches every
// topic.
TEST(HelpFormat, ShippedHelpFileIsConsistent) {
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/resources/QUILLON.HLP", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    const HelpDocument doc = ParseHelpText(text);
    // A file that parsed to next to nothing would let the loops below pass without checking much.
    ASSERT_GT(doc.topics.size(), 5u);
    EXPECT_EQ(doc.topics[doc.indexTopic].id, "index");

    // Captures the id between [[ and the next ] or |. The raw text is searched because parsing
    // turns a link to an unknown topic into plain text, which would hide the mistake.
    const std::regex link(R"(\[\[([^\]|]*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
        const std::string id = (*it)[1];
        // On the first line rfind finds no newline and returns npos; adding 1 wraps that to 0, the
        // start of the text.
        const size_t lineStart = text.rfind('\n', it->position()) + 1;
        if (text[lineStart] == '#') continue;   // the format's description
        EXPECT_GE(FindTopic(doc, id), 0) << "link to unknown topic " << id;
    }
    // Only links in the index topic itself count. A topic reached through another topic is still
    // reported, and the index needs no link to itself.
    std::vector<bool> linked(doc.topics.size(), false);
    linked[doc.indexTopic] = true;
    for (const Block& block : doc.topics[doc.indexTopic].blocks) {
        for (const Span& span : block.spans) {
            if (span.target >= 0) linked[span.target] = true;
        }
    }
    for (size_t i = 0; i < doc.topics.size(); ++i) {
        EXPECT_TRUE(linked[i]) << "the index does not list " << doc.topics[i].id;
    }
}
