// The display driver interface: the window system draws into one screen of
// character cells and reads input events from a driver.  Two drivers exist:
// the terminal driver for users and the headless driver for tests.  Nothing
// above this interface knows which one runs.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qsys::display {

// What the terminal can show of the cells' colours.  Below sixteen colours
// the drawing code keeps controls apart by attributes and brackets.
enum class ColorDepth {
    None,        // no colours: light and dark only, by reverse video
    Eight,       // the eight ANSI colours; bright foregrounds by bold
    Sixteen,     // the sixteen ANSI colours
    Palette256,  // xterm's 256 colours
    Direct,      // 24-bit colour numbers 0xRRGGBB
};

// Colours are 0x00BBGGRR, like COLORREF.
enum CellAttr : uint8_t {
    AttrNone = 0,
    AttrBold = 1,
    AttrUnderline = 2,
    AttrDim = 4,
    AttrReverse = 8,
};

// A cell's colour: the number of its RGB value in a table that every
// screen shares, so that a cell fits in 8 bytes.  It converts to and from
// the RGB value.  Black and white have fixed numbers; the table holds
// kMaxCellColors colours, and any colour past those takes the nearest of
// them.
class CellColor {
public:
    constexpr CellColor(uint32_t rgb) : number_(rgb == 0 ? 0 : rgb == 0xFFFFFF ? 1 : Number(rgb)) {}
    operator uint32_t() const { return number_ == 1 ? 0xFFFFFF : Rgb(number_); }
    uint16_t number() const { return number_; }
    bool operator==(const CellColor&) const = default;
    bool operator==(uint32_t rgb) const { return static_cast<uint32_t>(*this) == rgb; }

private:
    static uint16_t Number(uint32_t rgb);
    static uint32_t Rgb(uint16_t number);
    uint16_t number_;
};
constexpr int kMaxCellColors = 4096;

struct Cell {
    constexpr Cell() = default;
    // Characters past Unicode's last are kept as U+FFFD.
    constexpr Cell(char32_t c, CellColor foreground, CellColor background, uint8_t attributes = AttrNone)
        : ch(c > 0x10FFFF ? 0xFFFD : c), attr(attributes), fg(foreground), bg(background) {}
    constexpr Cell(char32_t c, uint32_t foreground = 0x000000, uint32_t background = 0xFFFFFF,
                   uint8_t attributes = AttrNone)
        : Cell(c, CellColor(foreground), CellColor(background), attributes) {}
    char32_t ch : 24 = U' ';   // every character of Unicode fits in 21 bits
    uint8_t attr = AttrNone;
    CellColor fg = 0x000000;
    CellColor bg = 0xFFFFFF;
    bool operator==(const Cell&) const = default;
};

// Cell equality in one 8-byte comparison, for loops that compare whole rows.
inline bool SameCell(const Cell& a, const Cell& b) {
    static_assert(sizeof(Cell) == 8);
    uint64_t a0, b0;
    std::memcpy(&a0, &a, 8);
    std::memcpy(&b0, &b, 8);
    return a0 == b0;
}

// Where rows a and b first differ in [from, to) (to: nowhere), and the end
// of the last cell where they differ (from: nowhere); blocks of cells at a
// time, since rows run on in long runs of blanks.
int FirstDifferentCell(const Cell* a, const Cell* b, int from, int to);
int LastDifferentCell(const Cell* a, const Cell* b, int from, int to);

// A screen keeps, for each row, what the frame writer needs to compare only
// what changed: a version that names the row's cells, and the columns
// changed since the version before it.  A version names the same cells in
// every screen that holds it: rows are given a new one at their first
// change after a seal, and a copy of a screen and a frame written from it
// both seal.
class Screen {
public:
    Screen(int width = 1, int height = 1);
    Screen(const Screen& other);
    Screen& operator=(const Screen& other);
    Screen(Screen&&) noexcept = default;
    Screen& operator=(Screen&&) noexcept = default;
    int width() const { return width_; }
    int height() const { return height_; }
    // Resizing keeps the cells that still fit; new cells are blank.
    void resize(int width, int height);
    // A cell to change: it counts as changed.
    Cell& at(int x, int y) {
        noteChanged(y, x, x + 1);
        return cells_[static_cast<size_t>(y) * width_ + x];
    }
    const Cell& at(int x, int y) const { return cells_[static_cast<size_t>(y) * width_ + x]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    void fill(const Cell& cell);
    // Cells [left, right) of row y set to cell; only those that differ count
    // as changed.
    void fillRow(int y, int left, int right, const Cell& cell);
    // Row y's cells to write through: the caller says which it changed.
    Cell* rowToWrite(int y) { return cells_.data() + static_cast<size_t>(y) * width_; }
    void noteChanged(int y, int left, int right) {
        Run& run = runs_[static_cast<size_t>(y)];
        if (left < run.right && right > run.left) run.right = run.left;
        RowChange& row = rows_[static_cast<size_t>(y)];
        if (row.version <= sealed_.load(std::memory_order_relaxed)) {
            row = RowChange{NewVersion(), row.version, left, right};
        } else {
            row.left = std::min(row.left, left);
            row.right = std::max(row.right, right);
        }
    }
    // The characters of row y as UTF-8, trailing blanks included.
    std::string rowText(int y) const;
    // Equal cells make equal screens, whatever their versions.
    bool operator==(const Screen& other) const {
        return width_ == other.width_ && height_ == other.height_ && cells_ == other.cells_;
    }

    struct RowChange {
        uint64_t version = 0;
        uint64_t before = 0;       // the version whose cells differ only in [left, right); 0: none
        int left = 0, right = 0;
    };
    const RowChange& rowChange(int y) const { return rows_[static_cast<size_t>(y)]; }
    // The cells of each row that the last fill left all alike, while they
    // still are: a repaint's erase of what is already erased costs nothing,
    // and rows need not be compared there.
    struct Run {
        int left = 0, right = 0;   // left == right: none
        Cell cell{};
    };
    const Run& alikeRun(int y) const { return runs_[static_cast<size_t>(y)]; }
    // The cells of every version given out so far stay as they are: a change
    // gives its row a new version.
    static void seal() { sealed_.store(lastVersion_.load(std::memory_order_relaxed), std::memory_order_relaxed); }

private:
    void newVersions();

    int width_;
    int height_;
    std::vector<Cell> cells_;
    std::vector<RowChange> rows_;
    std::vector<Run> runs_;
    // Shared by every screen, whichever thread makes or copies one.
    static uint64_t NewVersion() { return lastVersion_.fetch_add(1, std::memory_order_relaxed) + 1; }
    static inline std::atomic<uint64_t> lastVersion_{0};
    static inline std::atomic<uint64_t> sealed_{0};
};

struct CursorState {
    bool visible = false;
    int x = 0;
    int y = 0;
    bool operator==(const CursorState&) const = default;
};

enum Modifier : uint8_t {
    ModNone = 0,
    ModShift = 1,
    ModCtrl = 2,
    ModAlt = 4,
};

struct InputEvent {
    enum class Type {
        Key,         // vk (a VK_ code, or 0) and ch (the character it types, or 0)
        MouseDown,   // button at cell (x, y)
        MouseUp,
        MouseMove,   // with or without a button held
        WheelUp,
        WheelDown,
        FocusIn,     // the terminal gained the focus
        FocusOut,
        Resize,      // the terminal is now x columns by y rows
        FrameDue,    // the frame presentLater() held back may go now: present it
        PasteEnd,    // the end of a bracketed paste (its characters came before, pasted; see pasteDropped)
    };
    Type type = Type::Key;
    uint16_t vk = 0;
    char32_t ch = 0;
    uint8_t mods = ModNone;
    int button = 0;      // 0 left, 1 middle, 2 right
    int x = 0;
    int y = 0;
    bool pasted = false; // a character of pasted text: typed, never a command; tabs and line ends come as '\t' and '\n' 
    // PasteEnd: the paste was longer than the clipboard takes; its rest was
    // dropped, and what came of it is to be dropped too.
    bool pasteDropped = false;
    // The driver's nowMs() when the event's bytes were read; bytes that were
    // waiting, unread, when the latest frame began to go out count as no
    // later than lastFrameMs(), every byte that came after them as later.
    uint64_t arrivedMs = 0;
    bool operator==(const InputEvent&) const = default;
};

class Driver {
public:
    virtual ~Driver() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Shows the screen: the driver sends only what changed, at most about 60
    // frames a second (a frame that is due later is sent from waitEvent), and
    // never blocks on a slow terminal.
    virtual void present(const Screen& screen, const CursorState& cursor) = 0;
    // Asked before a screen is made ready to present: true when a frame
    // presented now would only be held back, for the frame rate or for a
    // terminal still taking the frame before.  The driver
    // then keeps nothing and hands out a FrameDue event when it may go, so
    // that the screen is made and presented once, then.  False: present now.
    virtual bool presentLater() { return false; }
    // Sets the terminal's own title; the driver strips control characters.
    virtual void setTitle(const std::string& utf8) = 0;
    // Puts a text on the terminal's own clipboard, where the terminal has
    // one that programs may set; a terminal without one ignores it.
    virtual void setClipboard(const std::string& text) { (void)text; }
    // Waits up to timeoutMs (-1: without limit) for an input event.
    virtual bool waitEvent(InputEvent& event, int timeoutMs) = 0;
    // Milliseconds on a monotonic clock.
    virtual uint64_t nowMs() const = 0;
    // The same clock in microseconds, and a wait limited in microseconds:
    // a timer of 1 ms is due 1000 us after it was set, not at the next
    // whole millisecond, whatever is done meanwhile.
    virtual uint64_t nowUs() const { return nowMs() * 1000; }
    // How late a timed wait usually ends, in microseconds (the time the
    // system takes to wake a sleeping program): timers are handed out that
    // much early, so that on average they come on time.
    virtual uint64_t wakeLatenessUs() const { return 0; }
    virtual bool waitEventUs(InputEvent& event, int64_t timeoutUs) {
        if (timeoutUs < 0) return waitEvent(event, -1);
        return waitEvent(event, static_cast<int>(std::min<int64_t>((timeoutUs + 999) / 1000, 1 << 30)));
    }
    // Restores the terminal; called once on the way out.
    virtual void shutdown() = 0;
    // True once no input can come any more (the driver has shut down).
    virtual bool closed() const { return false; }
    // The nowMs() at which the latest frame was handed to the terminal; 0
    // before the first.  A present that changed nothing is no frame.
    virtual uint64_t lastFrameMs() const { return 0; }
    // True while a presented screen has not been written yet, or one held
    // back by presentLater() has not been presented.
    virtual bool framePending() const { return false; }
    virtual ColorDepth colorDepth() const { return ColorDepth::Palette256; }
    // The cell attributes (CellAttr bits) the display shows: drawing code
    // marks greyed items otherwise where there is no dim.
    virtual uint8_t attributes() const { return AttrBold | AttrUnderline | AttrDim | AttrReverse; }
};

}  // namespace qsys::display
