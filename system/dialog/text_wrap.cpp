#include "dialog/text_wrap.h"

#include "dialog/control_common.h"

namespace qsys::dialog {
namespace {

// Cells taken by text[0, n).
int Width(std::string_view text, bool prefix) { return prefix ? LabelWidth(text) : CellWidth(text); }

// The longest prefix of `text` (in bytes, at a code point boundary) that
// fits in `cols` cells; at least one code point.
size_t FitBytes(std::string_view text, int cols, bool prefix) {
    size_t end = 0;
    for (size_t i = 1; i <= text.size(); ++i) {
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (Width(text.substr(0, i), prefix) > cols) break;
        end = i;
    }
    if (end == 0) {
        end = 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return end;
}

}  // namespace

std::vector<std::string_view> WrapText(std::string_view text, int cols, bool prefix) {
    std::vector<std::string_view> lines;
    if (cols < 1) cols = 1;
    while (!text.empty()) {
        size_t newline = text.find('\n');
        std::string_view paragraph = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        if (paragraph.empty()) lines.push_back(paragraph);
        while (!paragraph.empty()) {
            if (Width(paragraph, prefix) <= cols) {
                lines.push_back(paragraph);
                break;
            }
            size_t fit = FitBytes(paragraph, cols, prefix);
            // Break at the last blank that keeps the line within the width.
            size_t blank = paragraph.substr(0, fit + 1).find_last_of(' ');
            size_t cut = blank != std::string_view::npos && blank > 0 ? blank : fit;
            lines.push_back(paragraph.substr(0, cut));
            paragraph.remove_prefix(cut);
            while (!paragraph.empty() && paragraph.front() == ' ') paragraph.remove_prefix(1);
        }
    }
    return lines;
}

}  // namespace qsys::dialog
