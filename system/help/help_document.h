// The help file's content as the viewer uses it: topics made of blocks
// (paragraphs, list items, headings) made of spans of text, some of which
// link to other topics.  ParseHelpText reads the text format of our help
// files; its description is in help_document.cpp and at the top of every
// help file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qsys::help {

struct Span {
    std::string text;   // UTF-8, free of control characters
    int target = -1;    // index of the linked topic, or -1 for plain text
};

enum class BlockKind { Paragraph, ListItem, Heading };

struct Block {
    BlockKind kind = BlockKind::Paragraph;
    bool gapBefore = true;   // a blank line separates it from the block before
    std::vector<Span> spans;
};

struct Topic {
    std::string id;
    std::string title;
    std::vector<Block> blocks;
};

struct HelpDocument {
    std::vector<Topic> topics;
    int indexTopic = 0;   // where the viewer opens; valid when topics is not empty
};

// Never fails: malformed input gives whatever topics could be read, maybe none.
HelpDocument ParseHelpText(std::string_view text);

// The index of the topic with this id (case-insensitive), or -1.
int FindTopic(const HelpDocument& document, std::string_view id);

// Decodes UTF-8, replacing each invalid byte with U+FFFD, tabs with a blank
// and every other control character (C0, DEL, C1) with U+FFFD, so that the
// result is safe to draw.
std::string SanitizeText(std::string_view text);

}  // namespace qsys::help
