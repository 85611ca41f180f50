/*
 * Turns a topic into lines of positioned pieces by greedy word wrap. A block's spans are split
 * into cells of one code point, the cells are grouped into words, and the words fill a row that is
 * flushed into pieces when the next word does not fit. Link numbers are handed out during the
 * split, so blocks must be added in reading order. The finished lines own copies of their text.
 */
#include "help/help_layout.h"

#include <algorithm>

namespace qsys::help {
namespace {

constexpr std::string_view kBullet = "\xE2\x80\xA2";   // U+2022

struct Cell {
    std::string_view glyph;   // one code point, pointing into the topic's text
    int link;
};

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

class Wrapper {
public:
    Wrapper(TopicLayout& layout, int width) : layout_(layout), width_(width) {}

    // Wraps one block; the marker (a bullet) stands at column 0 of its first
    // line, left of the indent.
    void addBlock(const std::vector<Span>& spans, LineStyle style, int indent,
                  std::string_view marker) {
        // The cells view the spans' strings, so the spans must live until this call returns. Runs
        // of blanks collapse to one, leading and trailing ones vanish, and a block without words
        // still yields one line.
        const std::vector<Cell> cells = toCells(spans);
        style_ = style;
        indent_ = indent;
        marker_ = marker;
        startLine();
        for (size_t i = 0; i < cells.size();) {
            if (cells[i].glyph == " ") {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < cells.size() && cells[end].glyph != " ") ++end;
            placeWord(cells, i, end);
            i = end;
        }
        finishLine();
    }

    void addBlankLine() { layout_.lines.push_back({}); }

private:
    std::vector<Cell> toCells(const std::vector<Span>& spans) {
        std::vector<Cell> cells;
        for (const Span& span : spans) {
            int link = -1;
            // Two spans leading to the same topic still get separate numbers. The line stays -1
            // until placeWord sets down the link's first cell.
            if (span.target >= 0) {
                link = static_cast<int>(layout_.linkTarget.size());
                layout_.linkTarget.push_back(span.target);
                layout_.linkLine.push_back(-1);
            }
            const std::string_view text = span.text;
            for (size_t i = 0; i < text.size();) {
                size_t next = i + 1;
                while (next < text.size() && IsContinuation(text[next])) ++next;
                cells.push_back({text.substr(i, next - i), link});
                i = next;
            }
        }
        return cells;
    }

    void placeWord(const std::vector<Cell>& cells, size_t begin, size_t end) {
        const int length = static_cast<int>(end - begin);
        // A filled row means this block already placed a word, so cells[begin - 1] exists and is a
        // blank. With width 10 and column 5, a word of 4 cells just fits: 5 + 1 + 4 = 10.
        if (!row_.empty()) {
            if (column_ + 1 + length <= width_) {
                // The blank between two words of one link belongs to the link.
                const int left = cells[begin - 1].link;
                row_.push_back({" ", left == cells[begin].link ? left : -1});
                ++column_;
            } else {
                finishLine();
                startLine();
            }
        }
        for (size_t k = begin; k < end; ++k) {
            // The indent must stay below the width, or each cell would flush an empty row and
            // still land past the edge.
            if (column_ >= width_) {   // a word longer than the line is cut
                finishLine();
                startLine();
            }
            const int link = cells[k].link;
            // The row being filled is not stored yet, so its index is the present line count.
            if (link >= 0 && layout_.linkLine[link] < 0) {
                layout_.linkLine[link] = static_cast<int>(layout_.lines.size());
            }
            row_.push_back(cells[k]);
            ++column_;
        }
    }

    void startLine() {
        row_.clear();
        column_ = indent_;
    }

    // Turns the cells of the current row into pieces of equal link.
    void finishLine() {
        LayoutLine line;
        line.style = style_;
        if (!marker_.empty()) line.pieces.push_back({0, std::string(marker_), -1});
        // Cleared after use, so continuation lines keep the indent without a bullet.
        marker_ = {};
        int column = indent_;
        bool first = true;
        for (const Cell& cell : row_) {
            // The flag keeps text from joining the bullet's piece, whose link is also -1, and
            // avoids back() on an empty list.
            if (first || line.pieces.back().link != cell.link) {
                line.pieces.push_back({column, "", cell.link});
                first = false;
            }
            line.pieces.back().text += cell.glyph;
            ++column;
        }
        layout_.lines.push_back(std::move(line));
        row_.clear();
    }

    TopicLayout& layout_;
    int width_;
    LineStyle style_ = LineStyle::Text;
    int indent_ = 0;
    int column_ = 0;
    std::string_view marker_;
    std::vector<Cell> row_;
};

}  // namespace

// Counts the bytes that start a code point: the bullet's E2 80 A2 gives 1.
int CellCount(std::string_view text) {
    return static_cast<int>(std::ranges::count_if(text, [](char c) { return !IsContinuation(c); }));
}

// A piece at column 5 with 3 cells covers columns 5 to 7.
int LinkAt(const LayoutLine& line, int column) {
    for (const LinePiece& piece : line.pieces) {
        if (column >= piece.column && column < piece.column + CellCount(piece.text)) return piece.link;
    }
    return -1;
}

TopicLayout LayOutTopic(const Topic& topic, int width) {
    width = std::max(1, width);
    TopicLayout layout;
    Wrapper wrapper(layout, width);
    wrapper.addBlock({{topic.title, -1}}, LineStyle::Title, 0, "");
    // Too narrow for a hanging indent: list items are set flush.
    const int listIndent = width >= 8 ? 2 : 0;
    for (const Block& block : topic.blocks) {
        if (block.gapBefore) wrapper.addBlankLine();
        switch (block.kind) {
            case BlockKind::Heading:
                wrapper.addBlock(block.spans, LineStyle::Heading, 0, "");
                break;
            case BlockKind::ListItem:
                wrapper.addBlock(block.spans, LineStyle::Text, listIndent,
                                 listIndent > 0 ? kBullet : "");
                break;
            case BlockKind::Paragraph:
                wrapper.addBlock(block.spans, LineStyle::Text, 0, "");
                break;
        }
    }
    return layout;
}

}  // namespace qsys::help
