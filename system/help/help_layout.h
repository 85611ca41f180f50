// Lays a help topic out in lines of a given width in cells: the title, then
// the blocks word-wrapped, list items with a hanging indent.  Links keep
// their number (the order in which they appear in the topic) on every piece
// they are split into, so the viewer can highlight and follow them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "help/help_document.h"

namespace qsys::help {

enum class LineStyle { Title, Heading, Text };

struct LinePiece {
    int column = 0;      // first cell of the piece
    std::string text;    // UTF-8, one cell per code point
    int link = -1;       // the link's number in the topic, or -1
};

struct LayoutLine {
    LineStyle style = LineStyle::Text;
    std::vector<LinePiece> pieces;   // left to right, not overlapping
};

struct TopicLayout {
    std::vector<LayoutLine> lines;
    std::vector<int> linkTarget;   // per link number: the topic it leads to
    std::vector<int> linkLine;     // per link number: the line it starts on
};

// width is clamped to at least 1; no piece reaches past it.
TopicLayout LayOutTopic(const Topic& topic, int width);

// The number of cells a sanitized UTF-8 text takes (one per code point).
int CellCount(std::string_view text);

// The link number under a cell of a line, or -1.
int LinkAt(const LayoutLine& line, int column);

}  // namespace qsys::help
