// Text output: TextOut, GetTextExtent and DrawText in the one cell font.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi_objects.h"
#include "pending_erase.h"
#include "text_cells.h"

namespace qsys::gdi {
namespace {

using user::kCellHeight;
using user::kCellWidth;

// One cell of text on its way through DrawText: ShownText makes them, SplitLines cuts them into
// lines and PutDCCell draws them. The underline travels with its character, so wrapping cannot
// misplace it.
struct ShownChar {
    char32_t ch;
    bool underline;
};
using ShownLine = std::vector<ShownChar>;

// The text as drawn: '&' marks the next character as the mnemonic
// (underlined) and "&&" is one '&', unless prefixes are off.
ShownLine ShownText(const char* text, int count, bool prefixes) {
    // Prefixes are removed from the bytes before decoding. That is sound because an '&' byte never
    // occurs inside a multi-byte UTF-8 character.
    std::string bytes;
    size_t mnemonic = std::string::npos;
    for (int i = 0; i < count; ++i) {
        char c = text[i];
        if (prefixes && c == '&') {
            if (i + 1 < count && text[i + 1] == '&') {
                bytes.push_back('&');
                ++i;
            } else if (i + 1 < count && mnemonic == std::string::npos) {
                // Records where the next kept byte will go: "&File" gives "File" with the mnemonic
                // at 0. Only the first single '&' counts; later ones, and one at the very end, are
                // dropped without marking anything.
                mnemonic = bytes.size();
            }
            continue;
        }
        bytes.push_back(c);
    }
    ShownLine out;
    ForEachTextCell(bytes.data(), static_cast<int>(bytes.size()), [&](char32_t ch, size_t at) {
        // A line break keeps its place so that lines can be split on it.
        if (bytes[at] == '\n' || bytes[at] == '\r') ch = static_cast<char32_t>(bytes[at]);
        // The offset is that of a character's first byte, so a multi-byte mnemonic is matched as
        // well.
        out.push_back(ShownChar{ch, at == mnemonic});
    });
    return out;
}

// Gives at least one line: empty text is one empty line, and text ending in a line feed has an
// empty last line. DrawText takes its height from this count.
std::vector<ShownLine> SplitLines(const ShownLine& text, bool singleLine, bool wordBreak, int widthCells) {
    std::vector<ShownLine> lines;
    if (singleLine) {
        ShownLine line;
        for (const ShownChar& c : text)
            line.push_back(c.ch == U'\n' || c.ch == U'\r' ? ShownChar{kReplacement, c.underline} : c);
        lines.push_back(line);
        return lines;
    }
    ShownLine line;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    for (const ShownChar& c : text) {
        // A CR LF pair therefore breaks once, and a lone CR not at all.
        if (c.ch == U'\r') continue;
        if (c.ch == U'\n') {
            flush();
            continue;
        }
        line.push_back(c);
        if (wordBreak && widthCells > 0 && static_cast<int>(line.size()) > widthCells) {
            // Break at the last blank that keeps the line within the width;
            // a word longer than the width is broken where it must be.
            int cut = -1;
            // The line is one cell too long here, so index widthCells is its last character; a
            // blank there means the words before it fit exactly. At width 5, "ab cde" is cut at 2
            // into "ab" and "cde". Index 0 is not tried, as cutting there would give an empty
            // line.
            for (int i = widthCells; i > 0; --i)
                if (line[static_cast<size_t>(i)].ch == U' ') {
                    cut = i;
                    break;
                }
            ShownLine rest;
            if (cut > 0) {
                rest.assign(line.begin() + cut + 1, line.end());
                line.resize(static_cast<size_t>(cut));
            } else {
                rest.assign(line.begin() + widthCells, line.end());
                line.resize(static_cast<size_t>(widthCells));
            }
            while (!line.empty() && line.back().ch == U' ') line.pop_back();
            flush();
            // The remainder never exceeds the width, so it needs no second cut before the next
            // character arrives.
            line = rest;
        }
    }
    lines.push_back(line);
    return lines;
}

// How many of the first n bytes are printable ASCII, eight at a time: a
// repaint's rows are made of little else.
int PrintableAsciiRun(const unsigned char* bytes, int n) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, bytes + i, 8);
        const uint64_t below = (v - kOnes * 0x20) & ~v;   // high bits: some byte < 0x20
        const uint64_t above = (v + kOnes) | v;           // high bits: some byte > 0x7E
        if (((below | above) & kHighs) != 0) break;
    }
    while (i < n && bytes[i] >= 0x20 && bytes[i] < 0x7F) ++i;
    return i;
}

// The cells that changed: [first, last), empty when first == last.
struct ChangedSpan {
    int first = 0, last = 0;
};

// Writes n ASCII characters over the cells at out in the pen's colours and
// attributes; a transparent pen keeps each cell's background.  Only the
// cells that differ are stored.
template <bool Opaque>
ChangedSpan WriteAsciiCells(qsys::display::Cell* out, const unsigned char* bytes, int n,
                            const qsys::display::Cell& pen) {
    auto wanted = [&](int i) {
        qsys::display::Cell cell = pen;
        cell.ch = bytes[i];
        if (!Opaque) cell.bg = out[i].bg;
        return cell;
    };
    int i = 0;
    while (i < n && qsys::display::SameCell(out[i], wanted(i))) ++i;
    ChangedSpan span{i, i};
    for (; i < n; ++i) {
        const qsys::display::Cell cell = wanted(i);
        if (qsys::display::SameCell(out[i], cell)) continue;
        std::memcpy(static_cast<void*>(out + i), &cell, sizeof cell);   // one store, not four
        span.last = i + 1;
    }
    return span;
}

}  // namespace
}  // namespace qsys::gdi

using namespace qsys::gdi;

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
    if (!text || count <= 0) return static_cast<DWORD>(MAKELONG(0, kCellHeight));
    int cells = 0;
    ForEachTextCell(text, count, [&](char32_t, size_t) { ++cells; });
    // Width goes in the low word and height in the high word. Cells are counted, not bytes, so a
    // two-byte character that fits one cell adds one cell width. '&' counts like any other
    // character here.
    return static_cast<DWORD>(MAKELONG(cells * kCellWidth, kCellHeight));
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !text) return FALSE;
    if (count <= 0) return TRUE;
    int col = dc->originCol + FloorDiv(x, kCellWidth);
    int row = dc->originRow + FloorDiv(y, kCellHeight);
    // One row: its owners are looked up by runs, not cell by cell.
    qsys::display::Screen& screen = qsys::user::GdiDrawingScreen();
    if (row < dc->clip.top || row >= dc->clip.bottom || row < 0 || row >= screen.height()) return TRUE;
    SettleEraseOfOthers(hdc);
    const int first = std::max({dc->clip.left, 0}), last = std::min(dc->clip.right, screen.width());
    const bool opaque = dc->bkMode == OPAQUE;
    // Transparent text keeps the background: the row's erase comes first.
    if (!opaque) SettleEraseRow(hdc, row, 0, 0);
    // Only the cells that change count as changed: a repaint of what is
    // shown leaves its rows as they were.
    qsys::display::Cell* cells = screen.rowToWrite(row);
    int changedLeft = screen.width(), changedRight = 0;
    auto changed = [&](int at) {
        changedLeft = std::min(changedLeft, at);
        changedRight = std::max(changedRight, at + 1);
    };
    const HWND self = dc->hwnd;
    const qsys::display::CellColor fg = dc->textColor, bg = dc->bkColor;
    const uint8_t attr = dc->textAttr | dc->fontAttr;
    // The common case in one pass: printable ASCII inside the clip, on a span
    // the window owns (a repaint of a view, a tick of a search).  It stops at
    // the first byte that is not, and the rest goes the general way from there.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int done = 0;
    if (col >= first && col < last) {
        int owned = std::min(count, last - col);
        if (self) {
            const qsys::user::OwnerSpan span = qsys::user::OwnerSpanAt(col, row);
            owned = span.owner == self ? std::min(owned, span.right - col) : 0;
        }
        done = PrintableAsciiRun(bytes, owned);
        const qsys::display::Cell pen{U' ', fg, bg, attr};
        const ChangedSpan written = opaque ? WriteAsciiCells<true>(cells + col, bytes, done, pen)
                                        : WriteAsciiCells<false>(cells + col, bytes, done, pen);
        if (written.first < written.last) changed(col + written.first), changed(col + written.last - 1);
    }
    // The cells written so far are whole: the row's erase fills the others.
    if (changedLeft < changedRight) screen.noteChanged(row, changedLeft, changedRight);
    if (opaque) SettleEraseRow(hdc, row, col, col + done);
    if (done == count) return TRUE;
    // Only whole ASCII bytes were taken: the rest starts a character.
    text += done;
    count -= done;
    col += done;
    changedLeft = screen.width(), changedRight = 0;
    // The owner of the cells up to span.right, looked up again past it only.
    qsys::user::OwnerSpan span;
    ForEachTextCell(text, count, [&](char32_t ch, size_t) {
        if (col >= first && col < last) {
            if (self && col >= span.right) span = qsys::user::OwnerSpanAt(col, row);
            qsys::display::Cell cell{ch, fg, opaque ? bg : cells[col].bg, attr};
            if ((!self || span.owner == self) && !qsys::display::SameCell(cells[col], cell)) {
                cells[col] = cell;
                changed(col);
            }
        }
        ++col;
    });
    if (changedLeft < changedRight) screen.noteChanged(row, changedLeft, changedRight);
    return TRUE;
}

int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !text || !rect) return 0;
    if (count < 0) count = static_cast<int>(std::char_traits<char>::length(text));
    bool single = (format & DT_SINGLELINE) != 0;
    int widthCells = std::max(0, (rect->right - rect->left) / kCellWidth);
    ShownLine shown = ShownText(text, count, (format & DT_NOPREFIX) == 0);
    std::vector<ShownLine> lines = SplitLines(shown, single, (format & DT_WORDBREAK) != 0, widthCells);
    int height = static_cast<int>(lines.size()) * kCellHeight;
    if (format & DT_CALCRECT) {
        size_t widest = 0;
        for (const ShownLine& l : lines) widest = std::max(widest, l.size());
        rect->right = rect->left + static_cast<int>(widest) * kCellWidth;
        rect->bottom = rect->top + height;
        return height;
    }
    SettlePendingErase();
    DeviceContext clipped = *dc;
    if (!(format & DT_NOCLIP)) {
        qsys::user::CellRect box{dc->originCol + FloorDiv(rect->left, kCellWidth), dc->originRow + FloorDiv(rect->top, kCellHeight),
                           dc->originCol + FloorDiv(rect->right, kCellWidth),
                           dc->originRow + FloorDiv(rect->bottom, kCellHeight)};
        clipped.clip = qsys::user::Intersect(dc->clip, box);
    }
    int top = rect->top;
    if (single && (format & DT_VCENTER)) top = rect->top + (rect->bottom - rect->top - kCellHeight) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ShownLine& line = lines[i];
        int width = static_cast<int>(line.size()) * kCellWidth;
        int x = rect->left;
        if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - width) / 2;
        else if (format & DT_RIGHT) x = rect->right - width;
        int col = dc->originCol + FloorDiv(x, kCellWidth);
        int row = dc->originRow + FloorDiv(top + static_cast<int>(i) * kCellHeight, kCellHeight);
        for (const ShownChar& c : line)
            PutDCCell(clipped, col++, row, c.ch, dc->textColor, dc->bkMode == OPAQUE,
                      dc->textAttr | dc->fontAttr | (c.underline ? qsys::display::AttrUnderline : 0));
    }
    return height;
}
