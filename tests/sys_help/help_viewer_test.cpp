// The help viewer on a headless screen: opening at the index, activation,
// keys, links, the mouse, closing, a missing file and a terminal resize.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "help_session.h"
#include "runtime/startup.h"

using namespace helptest;
namespace fs = std::filesystem;
using Type = qsys::display::InputEvent::Type;

namespace {

// Upper case on purpose: the file is written as hlptest.hlp, so each test also depends on the
// lookup ignoring case.
constexpr char kHelpName[] = "HLPTEST.HLP";

// Three topics: an index with two links, a topic too long for the window, and one that links back.
// The ESC and BEL bytes in the index are there to be caught before they reach the screen.
std::string FixtureText() {
    std::string text =
        "# a test help file\n"
        "@topic index Test Index\n"
        "Welcome to the index. \x1B[31mNo escape\x07 here.\n"
        "- [[alpha]]\n"
        "- [[beta|The second topic]]\n"
        "@topic alpha Alpha Topic\n"
        "Alpha body line.\n";
    for (int i = 1; i <= 40; ++i) text += "- Line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n";
    text += "@topic beta Beta Topic\nBeta body. Back to [[index|the index]].\n";
    return text;
}

// Each test runs with a directory of its own that holds the help file, found
// there as the program's directory.
class HelpViewer : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("help_viewer_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "hlptest.hlp", std::ios::binary) << FixtureText();
        qsys::SetProgramDirectory(dir_.string());
    }
    // A session is a local of the test body, so its destructor has already run when this removes
    // the directory.
    void TearDown() override {
        qsys::SetProgramDirectory("");
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

// Looks at the characters in the cells, not at encoded bytes, so one range covers DEL and the C1
// controls: 0x7F to 0x9F. A cell holding 0 would fail as well.
bool NoControlCharacters(const qsys::display::Screen& screen) {
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const char32_t ch = screen.at(x, y).ch;
            if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return false;
        }
    }
    return true;
}

}  // namespace

TEST_F(HelpViewer, OpensAtTheIndexAsTheActiveWindow) {
    HelpSession s(kHelpName);
    EXPECT_EQ(s.activeWindow(), s.mainWindow());
    s.openHelp();
    ASSERT_NE(s.helpWindow(), nullptr);
    EXPECT_EQ(s.activeWindow(), s.helpWindow());
    EXPECT_EQ(s.helpCaption(), "Quillon Help");
    EXPECT_TRUE(s.shows("Test Index"));
    EXPECT_TRUE(s.shows("Welcome to the index."));
    // The link is written as [[alpha]], so the screen shows the title of the topic and not its id.
    EXPECT_TRUE(s.shows("Alpha Topic"));
    EXPECT_TRUE(s.shows("The second topic"));
    EXPECT_TRUE(NoControlCharacters(s.driver().screen()));
    EXPECT_EQ(s.rowOf("Main"), 0);   // the main window still shows behind
}

TEST_F(HelpViewer, TabEnterBackspaceAndIndexKeys) {
    HelpSession s(kHelpName);
    s.openHelp();
    // With nothing selected, Tab takes the first link, and Enter follows it.
    s.key(VK_TAB);
    s.key(VK_RETURN);
    EXPECT_EQ(s.helpCaption(), "Quillon Help - Alpha Topic");
    EXPECT_TRUE(s.shows("Alpha body line."));
    s.key(VK_BACK);
    EXPECT_EQ(s.helpCaption(), "Quillon Help");
    s.key(VK_TAB);   // back restores the selection, so this is the second link
    s.key(VK_RETURN);
    EXPECT_EQ(s.helpCaption(), "Quillon Help - Beta Topic");
    // The index has the bare caption, while other topics add their title to it, so the caption
    // tells which topic is shown.
    s.key('I', 'i');
    EXPECT_EQ(s.helpCaption(), "Quillon Help");
    s.key(VK_TAB, 0, qsys::display::ModShift);   // Shift+Tab from none: the last link
    s.key(VK_RETURN);
    EXPECT_EQ(s.helpCaption(), "Quillon Help - Beta Topic");
    // The topics visited were index, beta, index, beta, so at most three steps lead back. The
    // fourth has nowhere to go and must change nothing.
    s.key(VK_BACK);
    s.key(VK_BACK);
    s.key(VK_BACK);
    s.key(VK_BACK);   // more than there is: stays at the first topic shown
    EXPECT_EQ(s.helpCaption(), "Quillon Help");
}

TEST_F(HelpViewer, KeysAndWheelScroll) {
    HelpSession s(kHelpName);
    s.openHelp();
    s.key(VK_TAB);
    s.key(VK_RETURN);
    const int row = s.rowOf("Line 05");
    // Not found would be -1, and the comparisons with row - 1 below would then mean nothing.
    ASSERT_GT(row, 0);
    s.key(VK_DOWN);
    EXPECT_EQ(s.rowOf("Line 05"), row - 1);
    s.key(VK_UP);
    s.key(VK_UP);   // already at the top
    EXPECT_EQ(s.rowOf("Line 05"), row);
    // The event is placed at a cell inside the viewer so that it reaches that window. One notch
    // moves three lines.
    qsys::display::InputEvent wheel;
    wheel.type = Type::WheelDown;
    wheel.x = 20;
    wheel.y = 10;
    s.driver().push(wheel);
    s.idle();
    EXPECT_EQ(s.rowOf("Line 05"), row - 3);
    s.key(VK_END);
    EXPECT_TRUE(s.shows("Line 40"));
    // Shows that the topic is longer than the window; otherwise End would have nothing to scroll.
    EXPECT_FALSE(s.shows("Alpha body line."));
    s.key(VK_NEXT);   // past the end changes nothing
    EXPECT_TRUE(s.shows("Line 40"));
    s.key(VK_HOME);
    EXPECT_EQ(s.rowOf("Line 05"), row);
    s.key(VK_NEXT);
    EXPECT_FALSE(s.shows("Line 05"));
    s.key(VK_PRIOR);
    EXPECT_EQ(s.rowOf("Line 05"), row);
}

TEST_F(HelpViewer, TabHighlightsTheSelectedLink) {
    HelpSession s(kHelpName);
    s.openHelp();
    const int first = s.rowOf("Alpha Topic"), second = s.rowOf("The second topic");
    const int col = static_cast<int>(s.driver().screen().rowText(first).find("Alpha"));
    // Fetches the screen anew on each call, so it sees the colours after the latest key. The same
    // column serves both rows because the links start at the same place.
    const auto colours = [&](int row) {
        const qsys::display::Cell cell = s.driver().screen().at(col, row);
        return std::make_pair(cell.fg, cell.bg);
    };
    // The baseline for all later comparisons, taken before any link is selected.
    const auto plain = colours(second);
    EXPECT_EQ(colours(first), plain);   // nothing selected: both links look alike
    s.key(VK_TAB);
    // Only the background is compared: that is what must mark the selection. The second Tab must
    // also give the first link its plain colours back.
    EXPECT_NE(colours(first).second, plain.second);
    EXPECT_EQ(colours(second), plain);
    s.key(VK_TAB);
    EXPECT_EQ(colours(first), plain);
    EXPECT_NE(colours(second).second, plain.second);
}

// WCAG contrast of two COLORREFs.
static double Contrast(uint32_t a, uint32_t b) {
    auto luminance = [](uint32_t c) {
        double sum = 0;
        const double weight[3] = {0.2126, 0.7152, 0.0722};
        for (int i = 0; i < 3; ++i) {
            // A COLORREF keeps red in its lowest byte, so i = 0, 1, 2 reads red, green and blue in
            // the order of the weights. Each is scaled to 0..1 and made linear before it is
            // weighted.
            double v = ((c >> (8 * i)) & 0xFF) / 255.0;
            sum += weight[i] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    double x = luminance(a) + 0.05, y = luminance(b) + 0.05;
    return x > y ? x / y : y / x;
}

TEST_F(HelpViewer, LinksAreUnderlinedAndReadableAtEveryColourDepth) {
    using qsys::display::ColorDepth;
    // Each depth gets a session of its own and is set before help opens, so the viewer is first
    // drawn with the colours of that depth.
    for (ColorDepth depth : {ColorDepth::None, ColorDepth::Eight, ColorDepth::Sixteen, ColorDepth::Palette256,
                             ColorDepth::Direct}) {
        HelpSession s(kHelpName);
        s.driver().setColorDepth(depth);
        s.openHelp();
        const int row = s.rowOf("Alpha Topic");
        const int col = static_cast<int>(s.driver().screen().rowText(row).find("Alpha"));
        const qsys::display::Cell link = s.driver().screen().at(col, row);
        const int depthNumber = static_cast<int>(depth);
        EXPECT_TRUE(link.attr & qsys::display::AttrUnderline) << depthNumber;
        // 4.5 is the WCAG minimum for text of normal size. The green expected below reaches about
        // 5.1 against white.
        EXPECT_GE(Contrast(link.fg, link.bg), 4.5) << depthNumber;
        // Relies on the order of the enumerators. With fewer colours the exact green is not
        // required, only the contrast.
        if (depth >= ColorDepth::Palette256) {
            EXPECT_EQ(link.fg, RGB(0, 128, 0));
        }
        // Ordinary text must stay without the underline, or it would not set links apart.
        const int textCol = static_cast<int>(s.driver().screen().rowText(s.rowOf("Welcome")).find("Welcome"));
        EXPECT_FALSE(s.driver().screen().at(textCol, s.rowOf("Welcome")).attr & qsys::display::AttrUnderline);
    }
}

TEST_F(HelpViewer, ScrollBarArrowScrolls) {
    HelpSession s(kHelpName);
    s.openHelp();
    s.key(VK_TAB);
    s.key(VK_RETURN);
    const int row = s.rowOf("Line 05");
    // The viewer's down arrow: the last cell of its bar, beside the frame.
    const qsys::display::Screen screen = s.driver().screen();
    int arrowCol = -1, arrowRow = -1;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x + 1 < screen.width(); ++x) {
            // The minimize box uses the same arrow, so the frame to its right is required too, and
            // a later match replaces an earlier one, which favours the lowest on the screen.
            // Stopping at x + 1 < width keeps the look at the neighbour inside the row.
            if (screen.at(x, y).ch == U'\u25BC' && screen.at(x + 1, y).ch == U'\u2502') arrowCol = x, arrowRow = y;
        }
    }
    ASSERT_GE(arrowCol, 0) << s.screenText();
    s.driver().pushClick(arrowCol, arrowRow);
    s.idle();
    EXPECT_EQ(s.rowOf("Line 05"), row - 1);
}

TEST_F(HelpViewer, ClicksFollowLinksAndPressButtons) {
    HelpSession s(kHelpName);
    s.openHelp();
    const int row = s.rowOf("The second topic");
    ASSERT_GT(row, 0);
    const int col = static_cast<int>(s.driver().screen().rowText(row).find("second"));
    s.driver().pushClick(col, row);
    s.idle();
    EXPECT_EQ(s.helpCaption(), "Quillon Help - Beta Topic");
    // rowOf returns the topmost match, and the body of this topic contains " Back " too, so this
    // depends on the buttons being above the text. The row is used again for Close, since changing
    // the topic does not move the buttons.
    const int bar = s.rowOf(" Back ");
    ASSERT_GT(bar, 0);
    s.driver().pushClick(static_cast<int>(s.driver().screen().rowText(bar).find("Back")), bar);
    s.idle();
    EXPECT_EQ(s.helpCaption(), "Quillon Help");
    s.driver().pushClick(static_cast<int>(s.driver().screen().rowText(bar).find("Close")), bar);
    s.idle();
    EXPECT_EQ(s.helpWindow(), nullptr);
    EXPECT_EQ(s.activeWindow(), s.mainWindow());
}

TEST_F(HelpViewer, EscClosesAndTheMainWindowIsActiveAgain) {
    HelpSession s(kHelpName);
    s.openHelp();
    s.key(VK_ESCAPE);
    EXPECT_EQ(s.helpWindow(), nullptr);
    EXPECT_EQ(s.activeWindow(), s.mainWindow());
    EXPECT_FALSE(s.shows("Welcome to the index."));
}

TEST_F(HelpViewer, MainWindowBehindTakesTheClickThenHelpQuitClosesTheViewer) {
    HelpSession s(kHelpName);
    s.openHelp();
    // The bottom left cell. The viewer must leave it free, or the click would not reach the main
    // window.
    s.driver().pushClick(0, s.driver().height() - 1);   // a cell of the main window outside the viewer
    s.idle();
    EXPECT_EQ(s.activeWindow(), s.mainWindow());
    EXPECT_NE(s.helpWindow(), nullptr);
    // The main window is maximized, so once it is in front it hides the viewer. The text is gone
    // while the handle remains, which tells covered from closed.
    EXPECT_FALSE(s.shows("Welcome to the index."));   // open, behind the main window
    // F6 is handled by the main window's procedure, so the main window must have the keys first;
    // the click above saw to that.
    s.quitHelp();
    EXPECT_EQ(s.helpWindow(), nullptr);
}

TEST_F(HelpViewer, SecondIndexCallBringsTheViewerBackAtItsIndex) {
    HelpSession s(kHelpName);
    s.openHelp();
    // Kept to show that the second call reuses the window instead of creating another.
    const HWND first = s.helpWindow();
    s.key(VK_TAB);
    s.key(VK_RETURN);
    // F5 means help only in the main window, so that window has to be active before openHelp() can
    // work again.
    s.driver().pushClick(0, s.driver().height() - 1);
    s.idle();
    ASSERT_EQ(s.activeWindow(), s.mainWindow());
    s.openHelp();
    EXPECT_EQ(s.helpWindow(), first);
    EXPECT_EQ(s.activeWindow(), first);
    EXPECT_EQ(s.helpCaption(), "Quillon Help");
}

TEST_F(HelpViewer, IndexCallReadsTheFileAnew) {
    HelpSession s(kHelpName);
    s.openHelp();
    s.key(VK_TAB, 0, qsys::display::ModShift);
    s.key(VK_RETURN);   // the third topic, which the new file lacks
    ASSERT_EQ(s.helpCaption(), "Quillon Help - Beta Topic");
    s.driver().pushClick(0, s.driver().height() - 1);
    s.idle();
    // The temporary stream is closed at the end of the statement, so the new text is complete
    // before F5 makes the viewer read it. The new file has one topic, so the old topic number 2
    // would lie outside it.
    std::ofstream(dir_ / "hlptest.hlp", std::ios::binary | std::ios::trunc) << "@topic index New\nRewritten.\n";
    s.openHelp();
    EXPECT_EQ(s.helpCaption(), "Quillon Help");
    EXPECT_TRUE(s.shows("Rewritten."));
    s.key(VK_BACK);   // no way back into the old file's topics
    EXPECT_TRUE(s.shows("Rewritten."));
}

TEST_F(HelpViewer, IndexCallRestoresAMinimizedViewer) {
    HelpSession s(kHelpName);
    s.openHelp();
    const int caption = s.rowOf("Quillon Help");
    const std::string row = s.driver().screen().rowText(caption);
    // The viewer's minimize box ends its caption; count cells, not bytes.
    int box = -1;
    // Keeps the last arrow in the row. The loop index is a cell column, which is what pushClick
    // needs.
    for (int x = 0; x < s.driver().width(); ++x) {
        if (s.driver().screen().at(x, caption).ch == U'\u25BC') box = x;
    }
    ASSERT_GT(box, 0) << row;
    // Minimizing must take the text off the screen, or the check after the second openHelp() would
    // prove nothing.
    s.driver().pushClick(box, caption);
    s.idle();
    ASSERT_FALSE(s.shows("Welcome to the index.")) << s.screenText();
    s.driver().pushClick(40, 12);   // the main window, to choose Help there again
    s.idle();
    ASSERT_EQ(s.activeWindow(), s.mainWindow()) << s.screenText();
    s.openHelp();
    EXPECT_EQ(s.activeWindow(), s.helpWindow());
    EXPECT_TRUE(s.shows("Welcome to the index."));
}

TEST_F(HelpViewer, MissingFileShowsTheViewerWithANotFoundText) {
    // The session does not look at the name; the viewer meets the missing file only when F5 is
    // pressed. The fixture file is there under its own name, so the directory exists and just
    // lacks this file.
    HelpSession s("NOSUCH.HLP");
    s.openHelp();
    ASSERT_NE(s.helpWindow(), nullptr);
    EXPECT_EQ(s.activeWindow(), s.helpWindow());
    EXPECT_TRUE(s.shows("Help file not found: NOSUCH.HLP"));
    EXPECT_TRUE(s.shows("Looked for in "));   // where, so that a broken install can be mended
    s.key(VK_ESCAPE);
    EXPECT_EQ(s.helpWindow(), nullptr);
}

TEST_F(HelpViewer, TerminalResizeRewrapsTheText) {
    HelpSession s(kHelpName, 100, 30);
    s.openHelp();
    // The blank at the end shows that the next word follows on the same row, so the line is not
    // yet wrapped here.
    EXPECT_TRUE(s.shows("Welcome to the index. "));
    s.driver().pushResize(30, 12);
    s.idle();
    const qsys::display::Screen screen = s.driver().screen();
    EXPECT_EQ(screen.width(), 30);
    // "Welcome to the" takes 14 cells and the whole sentence 21, so the break falls before
    // "index." when the text area is 14 to 20 cells wide.
    EXPECT_TRUE(s.shows("Welcome to the"));   // wrapped to the narrower window
    EXPECT_FALSE(s.shows("Welcome to the index."));
    s.driver().pushResize(1, 1);   // the smallest terminal does not crash the viewer
    s.idle();
    // The layout must follow from the new size alone: after the single cell, the sentence has to
    // be back on one row.
    s.driver().pushResize(80, 25);
    s.idle();
    EXPECT_TRUE(s.shows("Welcome to the index."));
}
