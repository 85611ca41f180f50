// The frame writer against libvterm: whatever the frames and whatever the
// terminal can do, the terminal ends up showing each frame; frames that
// change little send little.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include <vterm.h>

#include "display/frame_writer.h"
#include "display/terminal_colors.h"

namespace qsys::display {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kNavy = 0x800000, kGrey = 0x808080,
                   kSilver = 0xC0C0C0;

void put(Screen& s, int x, int y, const std::u32string& text, uint32_t fg = kBlack, uint32_t bg = kWhite,
         uint8_t attr = AttrNone) {
    for (char32_t c : text)
        if (s.contains(x, y)) s.at(x++, y) = Cell{c, fg, bg, attr};
}

std::u32string widen(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// A hex view: caption, menu bar, rows of a page from `first`, a vertical
// scroll bar with its thumb at `thumb` and a horizontal one.
Screen hexPage(int w, int h, int first, int thumb = 0) {
    Screen s(w, h);
    s.fill(Cell{U' ', kBlack, kWhite, AttrNone});
    put(s, 0, 0, std::u32string(w, U' '), kWhite, kNavy);
    put(s, 30, 0, U"Quillon - file.bin", kWhite, kNavy);
    put(s, 0, 1, std::u32string(w, U' '), kBlack, kSilver);
    put(s, 1, 1, U"File", kBlack, kSilver, AttrUnderline);
    put(s, 7, 1, U"Search", kBlack, kSilver);
    put(s, w - 1, 2, U"\u25B2", kBlack, kSilver);
    for (int y = 3; y < h - 2; ++y) {
        char line[96];
        int n = first + y - 3;
        std::snprintf(line, sizeof line, "%08X  %02X %02X %02X %02X %02X %02X %02X %02X  %c%c", n * 16, n & 0xFF,
                      (n * 7) & 0xFF, (n * 13) & 0xFF, (n * 3) & 0xFF, n & 0x7F, (n * 5) & 0xFF, (n * 11) & 0xFF,
                      (n * 17) & 0xFF, 'A' + n % 26, 'a' + n % 26);
        put(s, 0, y, widen(line));
        put(s, w - 1, y, y - 3 == thumb ? U"\u2588" : U"\u2591", kGrey, kSilver);
    }
    put(s, w - 1, h - 2, U"\u25BC", kBlack, kSilver);
    put(s, 0, h - 1, std::u32string(w, U'\u2591'), kGrey, kSilver);
    return s;
}

// A terminal of libvterm fed with the writer's bytes.
class Terminal {
public:
    Terminal(int w, int h) : w_(w), h_(h) {
        vt_ = vterm_new(h, w);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~Terminal() { vterm_free(vt_); }
    void feed(const std::string& bytes) {
        vterm_input_write(vt_, bytes.data(), bytes.size());
        vterm_screen_flush_damage(screen_);
    }
    VTermScreenCell cell(int x, int y) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{y, x}, &c);
        return c;
    }
    // The first cell that differs from the screen (as 256 colours), or "".
    std::string differenceFrom(const Screen& s) const {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                VTermScreenCell c = cell(x, y);
                const Cell& want = s.at(x, y);
                char32_t ch = want.ch < 0x20 || (want.ch >= 0x7F && want.ch <= 0x9F) ? 0xFFFD : want.ch;
                bool colours = VTERM_COLOR_IS_INDEXED(&c.fg) && VTERM_COLOR_IS_INDEXED(&c.bg) &&
                               c.fg.indexed.idx == terminalColor(want.fg, ColorDepth::Palette256) &&
                               c.bg.indexed.idx == terminalColor(want.bg, ColorDepth::Palette256);
                char32_t shown = c.chars[0] == 0 ? U' ' : c.chars[0];   // an erased cell
                if (shown != ch || !colours || bool(c.attrs.underline) != bool(want.attr & AttrUnderline))
                    return "cell " + std::to_string(x) + "," + std::to_string(y) + " shows U+" +
                           std::to_string(c.chars[0]) + " want U+" + std::to_string(want.ch);
            }
        return "";
    }

private:
    int w_, h_;
    VTerm* vt_;
    VTermScreen* screen_;
};

TerminalFeatures featuresNamed(const std::string& name) {
    TerminalFeatures f;
    if (name == "margins") f.sideMargins = true, f.autoWrapOff = true;
    if (name == "no scroll commands") f.scrollCommands = false;
    if (name == "no scroll regions") f.scrollRegions = false, f.columnAddress = f.rowAddress = false;
    if (name == "no erase colour") f.backColorErase = false;
    return f;
}

TEST(FrameWriter, TheTerminalShowsEveryFrameWhateverItCanDo) {
    const int w = 60, h = 20;
    // Scrolls by one and by several rows both ways, a thumb that moves, a
    // box drawn over the page and taken away again.
    std::vector<Screen> frames;
    for (int first : {0, 1, 2, 5, 4, 4, 40, 39}) frames.push_back(hexPage(w, h, first, first / 4));
    Screen boxed = frames.back();
    for (int y = 6; y < 12; ++y) put(boxed, 10, y, std::u32string(30, U' '), kBlack, kSilver);
    put(boxed, 12, 7, U"Search for:", kBlack, kSilver);
    put(boxed, 12, 9, U"[ OK ]", kBlack, kSilver, AttrUnderline);
    frames.push_back(boxed);
    frames.push_back(hexPage(w, h, 39, 9));
    frames.push_back(hexPage(w, h, 38, 9));

    for (const char* name : {"all", "margins", "no scroll commands", "no scroll regions", "no erase colour"}) {
        TerminalFeatures features = featuresNamed(name);
        FrameWriter writer(features);
        Terminal term(w, h);
        if (features.autoWrapOff) term.feed("\x1b[?7l");
        for (size_t i = 0; i < frames.size(); ++i) {
            std::string out;
            writer.write(frames[i], {i % 2 == 0, 10, 5}, out);
            term.feed(out);
            EXPECT_EQ(term.differenceFrom(frames[i]), "") << name << ", frame " << i;
        }
    }
}

// Seeded random frames, each made from the last as screens change: a block
// of rows moved up or down within some columns (a list or a view that
// scrolls beside cells that stay), a box drawn or taken away, a few cells.
// Whichever scroll the writer chooses, and whichever rows it skips as not
// changed since the last frame, the terminal shows every frame: frames made
// as copies of the last one, and frames drawn over one screen in place, as
// the window system draws them.
TEST(FrameWriter, RandomFramesAllReachTheTerminal) {
    const int w = 40, h = 16;
    const uint32_t colours[] = {kWhite, kBlack, kNavy, kGrey, kSilver};
    for (bool inPlace : {false, true}) {
        for (const char* name : {"all", "margins", "no scroll commands", "no erase colour"}) {
            for (unsigned seed = 1; seed <= 40; ++seed) {
                std::mt19937 random(seed);
                auto pick = [&](int n) { return static_cast<int>(random() % n); };
                TerminalFeatures features = featuresNamed(name);
                FrameWriter writer(features);
                Terminal term(w, h);
                if (features.autoWrapOff) term.feed("\x1b[?7l");
                Screen frame = hexPage(w, h, pick(50), pick(10));
                for (int step = 0; step < 30; ++step) {
                    Screen copy;
                    if (!inPlace) copy = frame;
                    Screen& next = inPlace ? frame : copy;
                    int top = pick(h), bottom = top + pick(h - top), left = pick(w), right = left + pick(w - left);
                    switch (pick(5)) {
                    case 0: {   // rows top..bottom of columns left..right move by shift
                        int shift = 1 + pick(3);
                        if (pick(2)) shift = -shift;
                        // Row by row in the order that reads each row before it is written.
                        for (int i = 0; i <= bottom - top; ++i) {
                            int y = shift > 0 ? top + i : bottom - i, from = y + shift;
                            for (int x = left; x <= right; ++x)
                                next.at(x, y) = from >= top && from <= bottom ? std::as_const(next).at(x, from)
                                                                              : Cell{U' ', kBlack, colours[pick(5)], 0};
                        }
                        break;
                    }
                    case 1:   // a box
                        for (int y = top; y <= bottom; ++y)
                            put(next, left, y, std::u32string(right - left + 1, U"-x "[pick(3)]), kBlack, colours[pick(5)]);
                        break;
                    case 2:   // a page from elsewhere
                        next = hexPage(w, h, pick(50), pick(10));
                        break;
                    case 3:   // rows filled, where they are not already so
                        for (int y = top; y <= bottom; ++y)
                            next.fillRow(y, left, right + 1, Cell{U" ."[pick(2)], kBlack, colours[pick(5)], 0});
                        break;
                    default:   // a few cells
                        for (int i = pick(6); i >= 0; --i)
                            put(next, pick(w), pick(h), std::u32string(1, U'a' + pick(26)), colours[pick(5)], kWhite,
                                pick(3) == 0 ? AttrUnderline : AttrNone);
                    }
                    std::string out;
                    writer.write(next, {pick(2) == 0, pick(w), pick(h)}, out);
                    term.feed(out);
                    ASSERT_EQ(term.differenceFrom(next), "")
                        << name << (inPlace ? ", in place" : ", copies") << ", seed " << seed << ", step " << step;
                    if (!inPlace) frame = next;
                }
            }
        }
    }
}

// Rows 0-9 move up by two, but each column keeps as many right cells in
// the two rows the scroll would blank as it gains above them: no column
// range is worth margins, and the scroll goes out at full width.
TEST(FrameWriter, AScrollNoColumnGainsFromSetsNoMargins) {
    const int w = 10, h = 12;
    // Rows of one parity form a chain, each differing from the one two
    // rows up in one column of its own.
    Screen shown(w, h);
    for (int y = 0; y < h; ++y) {
        int steps = y / 2, first = y % 2 == 0 ? 0 : 5;
        for (int x = 0; x < w; ++x) {
            bool changed = x >= first && x < first + steps;
            shown.at(x, y) = Cell{char32_t((y % 2 == 0 ? U'a' : U'A') + x + (changed ? 10 : 0)), kBlack, kWhite, 0};
        }
    }
    Screen next = shown;
    for (int y = 0; y < h - 2; ++y)
        for (int x = 0; x < w; ++x) next.at(x, y) = shown.at(x, y + 2);
    TerminalFeatures features = featuresNamed("margins");
    FrameWriter writer(features);
    Terminal term(w, h);
    term.feed("\x1b[?7l");
    std::string out;
    writer.write(shown, {false, 0, 0}, out);
    term.feed(out);
    out.clear();
    writer.write(next, {false, 0, 0}, out);
    term.feed(out);
    EXPECT_EQ(term.differenceFrom(next), "") << out;
    EXPECT_EQ(out.find("s\x1b["), std::string::npos) << out;   // no DECSLRM
    EXPECT_NE(out.find("\x1b[2S"), std::string::npos) << out;  // but the scroll
}

TEST(FrameWriter, ARepaintOfWhatIsShownCostsNothing) {
    FrameWriter writer;
    Screen page = hexPage(60, 20, 0);
    std::string out;
    writer.write(page, {false, 0, 0}, out);
    EXPECT_FALSE(out.empty());
    out.clear();
    writer.write(page, {false, 0, 0}, out);
    EXPECT_EQ(out, "");
    // One cell: a move, its colours and the character.
    page.at(20, 10).ch = U'x';
    writer.write(page, {false, 0, 0}, out);
    EXPECT_EQ(out, "\x1b[11;21H\x1b[38;5;16;48;5;231mx");
}

// A page scrolled in place, its last row left as it was: the terminal's
// scroll blanks that row and moves cells no draw changed (a mark at the
// right of one row, the scroll bar's thumb), and all of them are put right.
TEST(FrameWriter, RowsAScrollMovesAreRepairedThoughNoDrawChangedThem) {
    const int w = 60, h = 20;
    for (const char* name : {"all", "margins", "no scroll commands"}) {
        FrameWriter writer(featuresNamed(name));
        Terminal term(w, h);
        if (featuresNamed(name).autoWrapOff) term.feed("\x1b[?7l");
        Screen page = hexPage(w, h, 0);
        for (int x = 45; x < 55; ++x) page.at(x, 9) = Cell{U'#', kBlack, kSilver, 0};   // one row unlike the others
        std::string out;
        writer.write(page, {false, 0, 0}, out);
        term.feed(out);
        for (int y = 3; y < h - 3; ++y)
            for (int x = 0; x < 40; ++x) page.at(x, y) = std::as_const(page).at(x, y + 1);
        out.clear();
        writer.write(page, {false, 0, 0}, out);
        term.feed(out);
        EXPECT_EQ(term.differenceFrom(page), "") << name;
    }
}

// Scrolled by one row, with margins: the new row and a few bytes for the
// scroll; no scroll-bar cell is sent again.  Without margins only the two
// bar cells the scroll has moved are repaired.  Alike whether each frame is
// painted anew or the rows on the screen were moved and the new one drawn
// (all the columns left of the bar then count as changed).
TEST(FrameWriter, OneRowScrollSendsTheNewRowAndNoUnchangedBarCell) {
    const int w = 100, h = 40;
    for (bool margins : {true, false})
        for (bool movedInPlace : {false, true}) {
            TerminalFeatures features;
            features.sideMargins = margins;
            FrameWriter writer(features);
            Terminal term(w, h);
            std::string out;
            Screen page = hexPage(w, h, 0);
            writer.write(page, {false, 0, 0}, out);
            term.feed(out);
            for (int first = 1; first <= 3; ++first) {
                out.clear();
                const Screen painted = hexPage(w, h, first);
                if (movedInPlace) {
                    for (int y = 3; y < h - 2; ++y)
                        for (int x = 0; x < w - 1; ++x)
                            page.at(x, y) = y < h - 3 ? std::as_const(page).at(x, y + 1) : painted.at(x, y);
                } else {
                    page = painted;
                }
                writer.write(page, {false, 0, 0}, out);
                term.feed(out);
                ASSERT_EQ(term.differenceFrom(page), "");
                size_t bars = 0;
                for (size_t at = out.find("\u2591"); at != std::string::npos; at = out.find("\u2591", at + 1)) ++bars;
                size_t thumbs = out.find("\u2588") != std::string::npos;
                EXPECT_EQ(bars + thumbs, margins ? 0u : 2u) << movedInPlace << out;
                EXPECT_LE(out.size(), margins ? 90u : 115u) << movedInPlace << out;
            }
        }
}

TEST(FrameWriter, ColoursGoOutOnceInOneSgr) {
    FrameWriter writer;
    Screen s(20, 3);
    s.fill(Cell{U' ', kBlack, kWhite, AttrNone});
    std::string out;
    writer.write(s, {false, 0, 0}, out);
    out.clear();
    put(s, 2, 1, U"navy text", kWhite, kNavy);
    writer.write(s, {false, 0, 0}, out);
    EXPECT_TRUE(out.ends_with("\x1b[38;5;231;48;5;18mnavy text")) << out;
    EXPECT_EQ(out.find('m'), out.rfind('m', out.size() - 10)) << out;   // one SGR
    // Back to black on white, one attribute on: only what differs, in one SGR.
    out.clear();
    put(s, 2, 2, U"u", kBlack, kWhite, AttrUnderline);
    writer.write(s, {false, 0, 0}, out);
    EXPECT_TRUE(out.ends_with("\x1b[4;38;5;16;48;5;231mu")) << out;
}

TEST(FrameWriter, ControlCharactersNeverReachTheTerminal) {
    FrameWriter writer;
    Terminal term(20, 2);
    Screen s(20, 2);
    put(s, 0, 0, std::u32string(U"a\x1b[2Jb\x07\x9b\u0085\n\r") + char32_t(0xD800) + char32_t(0x110000) + U"z");
    std::string out;
    writer.write(s, {false, 0, 0}, out);
    term.feed(out);
    EXPECT_EQ(out.find('\x07'), std::string::npos);
    EXPECT_EQ(out.find("\xc2\x9b"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[2Jb"), std::string::npos);
    std::u32string shown;
    for (int x = 0; x < 12; ++x) shown += static_cast<char32_t>(term.cell(x, 0).chars[0]);
    EXPECT_EQ(shown, U"a\uFFFD[2Jb\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(term.cell(12, 0).chars[0], U'\uFFFD');
    EXPECT_EQ(term.cell(13, 0).chars[0], U'z');
}

}  // namespace
}  // namespace qsys::display
