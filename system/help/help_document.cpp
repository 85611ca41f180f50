// Reading the help file format.
//
// The format is UTF-8 text, read line by line (a CR before the LF is
// dropped):
//   # ...             a comment line ('#' in the first column)
//   @topic ID Title   begins a topic; ID is one word, the title the rest of
//                     the line (the ID when empty)
//   = Heading         a heading line
//   - Item            begins a list item; the lines after it continue it
//   (blank line)      ends a paragraph or a list item
//   other lines       text; consecutive lines are joined into one paragraph
//   [[ID]]            inline: a link to a topic, shown as its title
//   [[ID|text]]       inline: a link to a topic, shown as the text
// Topic IDs match without regard to case and the first of equal IDs wins.
// The topic "index" is the index, else the first topic.  A link to an
// unknown topic, or a "[[" without its "]]", is kept as plain text.  Lines
// before the first @topic are ignored.  Invalid UTF-8 and control
// characters are replaced, so nothing read here can reach the screen as a
// control sequence.
#include "help/help_document.h"

#include "display/utf8.h"

#include <algorithm>
#include <cctype>

namespace qsys::help {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";   // U+FFFD

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// A topic as read, before its links can be resolved against all the IDs.
struct RawBlock {
    BlockKind kind;
    bool gapBefore;
    std::string text;
};
struct RawTopic {
    std::string id;
    std::string title;
    std::vector<RawBlock> blocks;
};

// A heading sticks to what follows it, and list items written one under the
// other stay together; everything else is set apart by a blank line.
bool GapBefore(const std::vector<RawBlock>& blocks, BlockKind kind, bool blankSeen) {
    if (blocks.empty() || blankSeen) return true;
    if (blocks.back().kind == BlockKind::Heading) return false;
    return !(kind == BlockKind::ListItem && blocks.back().kind == BlockKind::ListItem);
}

std::vector<Span> ParseSpans(std::string_view text, const HelpDocument& document) {
    std::vector<Span> spans;
    const auto addPlain = [&](std::string_view s) {
        if (s.empty()) return;
        if (!spans.empty() && spans.back().target < 0) {
            spans.back().text += s;
        } else {
            spans.push_back({std::string(s), -1});
        }
    };
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find("[[", pos);
        const size_t close = open == std::string_view::npos ? open : text.find("]]", open + 2);
        if (close == std::string_view::npos) {
            addPlain(text.substr(pos));
            break;
        }
        addPlain(text.substr(pos, open - pos));
        const std::string_view inside = text.substr(open + 2, close - open - 2);
        const size_t bar = inside.find('|');
        const std::string_view id = Trim(inside.substr(0, bar));
        std::string_view shown = bar == std::string_view::npos ? "" : Trim(inside.substr(bar + 1));
        const int target = FindTopic(document, id);
        if (shown.empty()) shown = target >= 0 ? document.topics[target].title : id;
        if (target >= 0 && !shown.empty()) {
            spans.push_back({std::string(shown), target});
        } else {
            addPlain(shown);
        }
        pos = close + 2;
    }
    return spans;
}

}  // namespace

std::string SanitizeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const display::Utf8Step step = display::decodeUtf8(text.substr(i));
        if (step.kind != display::Utf8Step::Kind::Char) {
            out += kReplacement;
            ++i;
            continue;
        }
        const char32_t cp = step.ch;
        const size_t length = step.length;
        if (cp == '\t') {
            out += ' ';
        } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
            out += kReplacement;
        } else {
            display::appendUtf8(out, cp);
        }
        i += length;
    }
    return out;
}

int FindTopic(const HelpDocument& document, std::string_view id) {
    for (size_t i = 0; i < document.topics.size(); ++i) {
        if (EqualNoCase(document.topics[i].id, id)) return static_cast<int>(i);
    }
    return -1;
}

HelpDocument ParseHelpText(std::string_view text) {
    std::vector<RawTopic> raw;
    bool blockOpen = false;   // the next text line continues the last block
    bool blankSeen = false;   // a blank line came since the last block

    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view rawLine = text.substr(start, end - start);
        start = end + 1;
        if (!rawLine.empty() && rawLine.back() == '\r') rawLine.remove_suffix(1);
        if (!rawLine.empty() && rawLine.front() == '#') continue;
        const std::string line = SanitizeText(rawLine);
        const std::string_view trimmed = Trim(line);

        if (line.starts_with("@topic") && (line.size() == 6 || line[6] == ' ')) {
            const std::string_view rest = Trim(std::string_view(line).substr(6));
            const size_t space = rest.find(' ');
            RawTopic topic;
            topic.id = std::string(rest.substr(0, space));
            topic.title = std::string(space == std::string_view::npos ? "" : Trim(rest.substr(space)));
            if (topic.title.empty()) topic.title = topic.id;
            raw.push_back(std::move(topic));
            blockOpen = false;
            blankSeen = false;
            continue;
        }
        if (raw.empty()) continue;
        auto& blocks = raw.back().blocks;
        if (trimmed.empty()) {
            blockOpen = false;
            blankSeen = true;
            continue;
        }
        if (line.starts_with("= ") || line.starts_with("- ")) {
            const BlockKind kind = line[0] == '=' ? BlockKind::Heading : BlockKind::ListItem;
            blocks.push_back({kind, GapBefore(blocks, kind, blankSeen),
                              std::string(Trim(std::string_view(line).substr(2)))});
            blockOpen = kind == BlockKind::ListItem;
        } else if (blockOpen) {
            blocks.back().text += ' ';
            blocks.back().text += trimmed;
        } else {
            blocks.push_back({BlockKind::Paragraph, GapBefore(blocks, BlockKind::Paragraph, blankSeen),
                              std::string(trimmed)});
            blockOpen = true;
        }
        blankSeen = false;
    }

    HelpDocument document;
    for (const RawTopic& topic : raw) document.topics.push_back({topic.id, topic.title, {}});
    for (size_t t = 0; t < raw.size(); ++t) {
        for (const RawBlock& block : raw[t].blocks) {
            document.topics[t].blocks.push_back(
                {block.kind, block.gapBefore, ParseSpans(block.text, document)});
        }
    }
    document.indexTopic = std::max(0, FindTopic(document, "index"));
    return document;
}

}  // namespace qsys::help
