// Turns screens of cells into the bytes an ECMA-48 terminal (xterm, the
// Linux console, tmux, ...) needs to show them: only the cells that changed,
// SGRs that change only what differs, the shortest cursor moves, and rows
// that moved as a whole moved by the terminal (scroll regions, and side
// margins where the terminal has them).  It knows what the terminal shows,
// so a frame that changes nothing costs no byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display.h"

namespace qsys::display {

// What the terminal can do, as far as the writer cares.
struct TerminalFeatures {
    ColorDepth depth = ColorDepth::Palette256;
    bool utf8 = true;            // else characters past ASCII show as '?'
    bool bold = true, underline = true, dim = true, reverse = true;
    bool scrollRegions = true;   // DECSTBM
    bool scrollCommands = true;  // SU and SD; else line feed at the region's
                                 // bottom and reverse index at its top
    bool sideMargins = false;    // DECSLRM, switched on by private mode 69
    bool backColorErase = true;  // an erase fills with the current background
    bool columnAddress = true;   // CHA (ESC [ n G)
    bool rowAddress = true;      // VPA (ESC [ n d)
    bool lastCellSafe = true;    // writing the bottom-right cell does not scroll
    bool autoWrapOff = false;    // automatic wrap is off (DECAWM reset)
    std::string showCursor = "\x1b[?25h";
    std::string hideCursor = "\x1b[?25l";
};

class FrameWriter {
public:
    explicit FrameWriter(const TerminalFeatures& features = {});

    // Appends to out what makes the terminal show `next` with the cursor.
    void write(const Screen& next, const CursorState& cursor, std::string& out);
    // What the terminal shows is unknown (start, resize, after a stop): the
    // next frame clears and paints everything.
    void forget();
    // The terminal has said it has side margins: scrolls may use them.
    void useSideMargins() { features_.sideMargins = true; }
    // The screen last written.
    const Screen& shown() const { return shown_; }

private:
    // The terminal's drawing state: colours as sent, attribute bits.
    struct Pen {
        int fg = -1, bg = -1;   // -1: no colour (ColorDepth::None)
        uint8_t attr = 0;
        bool operator==(const Pen&) const = default;
    };
    Pen penFor(const Cell& cell);
    void setPen(const Pen& pen, std::string& out);
    void usePenOf(const Cell& cell, std::string& out);
    void moveTo(int x, int y, std::string& out);
    void putCell(int x, int y, const Cell& cell, std::string& out);
    void clearAll(const Screen& next, std::string& out);
    void scrollIfWorth(const Screen& next, int rowEnd, std::string& out);
    int rowGain(const Screen& next, int y, int shift);
    void addColumnGains(const Screen& next, int y, int* column);
    void setRegion(int top, int bottom, std::string& out);
    int erasableRun(const Screen& next, int x, int y, int end);
    void writeRow(const Screen& next, int y, int rowEnd, std::string& out);

    TerminalFeatures features_;
    Screen shown_;
    bool known_ = false;        // shown_ is what the terminal shows
    Pen pen_;
    bool penKnown_ = false;
    Cell penCell_{};            // the cell pen_ was made for, when penFromCell_
    bool penFromCell_ = false;
    int cursorX_ = -1, cursorY_ = -1;   // -1: unknown
    int cursorVisible_ = -1;            // -1: unknown
    int regionTop_ = -1, regionBottom_ = -1;   // -1: unknown; else rows
    bool marginsOn_ = false;    // mode 69 sent
    // Conversions already made: a screen has a handful of colour pairs, so
    // each is converted once, not per cell.
    struct PenMemo {
        CellColor fg = 0x000000, bg = 0x000000;
        uint8_t attr = 0;
        bool valid = false;
        Pen pen;
    };
    PenMemo pens_[16];
    // The version of the screen's row that each row of shown_ holds (0: not
    // known), and for the frame being written, the columns of each row
    // that may differ from shown_: only those are compared.
    std::vector<uint64_t> shownVersions_;
    struct Columns {
        int left = 0, right = 0;
        bool empty() const { return left >= right; }
    };
    std::vector<Columns> changed_;
    // Row signatures of shown_ and of the next screen, and the scroll
    // search's working space, kept between frames.
    std::vector<uint64_t> shownHashes_, nextHashes_;
    std::vector<int> votes_, rowGains_, columnGains_;
    std::vector<int> evenGains_;       // where runs of rows gaining in every cell start (+1) and end (-1)
    std::vector<int> firstWithHash_;   // by slot of a signature: its first shown row, or -1
    std::vector<int> nextWithHash_;    // by shown row: the next row with its signature, or -1
    std::vector<int8_t> gains_;        // what each changed cell gains from a scroll
    std::vector<size_t> gainsAt_;      // where each row's gains start in gains_
    std::vector<uint8_t> movedAlike_;  // the row is the moved one in its changed columns
};

}  // namespace qsys::display
