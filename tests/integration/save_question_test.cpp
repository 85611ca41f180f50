// The save question on the whole program: keys that go on with the typing
// it interrupted do not answer it, a pause does; whatever raised it, the page
// it asks about stays on the screen around it; a mouse action that raised it
// ends with it.
#include <cstdio>
#include <functional>

#include "session.h"

namespace quillon_test {
namespace {

using qsys::display::InputEvent;

constexpr int kFirstHexRow = 3;   // caption, menu bar, status row
constexpr char kQuestion[] = "Do you want to save the changes?";
constexpr FileOffset kFileSize = 40000;

std::string Hex8(FileOffset offset) {
    char text[16];
    snprintf(text, sizeof text, "%08x", static_cast<unsigned>(offset));
    return text;
}

class SaveQuestion : public ProgramSession {
protected:
    bool Asking() { return OnScreen(kQuestion); }
    void GoTo(const std::string& hex) {
        Alt('F');
        Key('G', U'g');
        ASSERT_TRUE(OnScreen("position:")) << ScreenText();
        Type(hex);
        Alt('O');
    }
    // Keys one at a time, each intervalMs after the one before, on the
    // program's clock.
    void TypeSpaced(const std::string& keys, int intervalMs) {
        for (char c : keys) {
            driver().advanceClock(static_cast<uint64_t>(intervalMs));
            if (c == '\r') driver().pushKey(VK_RETURN, U'\r');
            else driver().pushText(std::string(1, c));
            Idle();
        }
    }
    // Edit mode at 100x30, the page a little before the end of the window,
    // the cursor on the top-left byte of the column; then `unit` typed,
    // intervalMs apart, until the question comes up.  Returns the bytes typed.
    std::vector<uint8_t> TypeUntilAsked(bool textColumn, const std::string& unit, int intervalMs) {
        Start({MakeFile("a.bin", Pattern(kFileSize))}, 100, 30);
        ToggleMode();
        const FileOffset top = 16384 - 16 * (editor.pageLines + 4);
        char offset[16];
        snprintf(offset, sizeof offset, "%x", static_cast<unsigned>(top));
        GoTo(offset);
        EXPECT_EQ(editor.windowBase, 0);
        ClickCell(textColumn ? 59 : 10, kFirstHexRow);
        EXPECT_EQ(editor.cursor, top);
        driver().setAutoClock(false);
        std::vector<uint8_t> expected = Pattern(kFileSize);
        const uint8_t value = textColumn ? static_cast<uint8_t>(unit[0]) : 0x11;
        for (FileOffset at = top; !Asking() && at < top + 2048; ++at) {
            expected[static_cast<size_t>(at)] = value;
            TypeSpaced(unit, intervalMs);
        }
        EXPECT_TRUE(Asking()) << ScreenText();
        return expected;
    }
};

// Typing on at 60, 100 and 250 ms a key, with keys that would answer the box
// (Space and Enter press OK, c is Cancel's mnemonic, o OK's), answers nothing:
// the file is unchanged and the question stays.  A key after a pause answers.
TEST_F(SaveQuestion, TypingOnDoesNotAnswerItAndAPauseDoes) {
    struct Case {
        bool textColumn;
        const char* unit;     // what types one byte
        const char* typedOn;  // the rest of the run
    } cases[] = {
        {true, "x", "the cat"}, {true, "x", "abcc"}, {true, "x", "xo\r"},
        {false, "11", "11c"},   {false, "11", "11 "},
    };
    for (int interval : {60, 100, 250}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(interval) + " ms, " + c.typedOn);
            std::vector<uint8_t> expected = TypeUntilAsked(c.textColumn, c.unit, interval);
            TypeSpaced(c.typedOn, interval);
            EXPECT_TRUE(Asking()) << ScreenText();
            EXPECT_EQ(ReadHost("a.bin"), Pattern(kFileSize));
            TypeSpaced("\r", 500);
            EXPECT_FALSE(Asking()) << ScreenText();
            EXPECT_EQ(ReadHost("a.bin"), expected);
            Quit();
        }
    }
}

// After a pause the next key is an answer however fast the keys after it
// come: Tab then Enter, 50 ms apart, choose Cancel.
TEST_F(SaveQuestion, KeysAfterThePauseAreAnswersAgain) {
    TypeUntilAsked(true, "x", 100);
    TypeSpaced("\t", 450);
    driver().advanceClock(50);
    driver().pushKey(VK_RETURN, U'\r');
    Idle();
    EXPECT_FALSE(Asking()) << ScreenText();
    EXPECT_EQ(ReadHost("a.bin"), Pattern(kFileSize));
    Quit();
}

// Each way of raising the question leaves the page it asks about on the
// screen, edit included, in the rows around the box.
TEST_F(SaveQuestion, EveryWayOfAskingShowsThePageAroundIt) {
    const int bar = 99, arrowDown = 38;
    auto mouse = [this](InputEvent::Type type, int x, int y) {
        InputEvent e;
        e.type = type;
        e.x = x, e.y = y;
        driver().push(e);
        Idle();
    };
    auto thumbRow = [&] {
        const auto screen = driver().screen();
        for (int y = 0; y < screen.height(); ++y)
            if (screen.at(bar, y).ch == U'\u2588') return y;
        return -1;
    };
    struct Path {
        const char* name;
        std::function<void()> ask;
        bool topRowKept;   // the page is the one the edit was typed on
    } paths[] = {
        {"drag",
         [&] {
             const int thumb = thumbRow();
             ASSERT_GT(thumb, 0) << ScreenText();
             mouse(InputEvent::Type::MouseDown, bar, thumb);
             mouse(InputEvent::Type::MouseMove, bar, arrowDown - 1);
             mouse(InputEvent::Type::MouseUp, bar, arrowDown - 1);
         },
         true},
        {"track", [&] { for (int i = 0; i < 100 && !Asking(); ++i) ClickCell(bar, arrowDown - 1); }, true},
        {"wheel",
         [&] { for (int i = 0; i < 2000 && !Asking(); ++i) mouse(InputEvent::Type::WheelDown, 40, 20); }, false},
        {"go to", [&] { GoTo("8000"); }, true},
        {"typing across",
         [&] {
             ClickCell(59, kFirstHexRow + editor.pageLines - 2);   // the last row shown whole
             for (int i = 0; i < 16 * 40 && !Asking(); ++i) Type("z");
         },
         false},
        {"leaving edit mode", [&] { ToggleMode(); }, true},
        {"search",
         [&] {
             Alt('S');
             Key('F', U'f');
             Alt('T');
             Type("zzzz");
             Alt('F');
         },
         true},
        {"quit",
         [&] {
             AltF4();
             Enter();   // "Are you sure you want to quit?"
         },
         true},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        Start({MakeFile("a.bin", Pattern(kFileSize))});
        ToggleMode();
        GoTo("3c00");   // the window from 0 on ends 27 rows below the page
        ClickCell(10, kFirstHexRow);
        Type("5a");
        ASSERT_TRUE(editor.modified);
        const FileOffset top = editor.topLine * 16;
        path.ask();
        ASSERT_TRUE(Asking()) << ScreenText();
        EXPECT_NE(Row(2).find("Offset:"), std::string::npos);
        if (path.topRowKept) {
            EXPECT_EQ(Row(kFirstHexRow).substr(0, 12), Hex8(top) + "  5a") << ScreenText();
        }
        // Whole rows of one page above and below the box.
        const FileOffset shownTop = strtoll(Row(kFirstHexRow).substr(0, 8).c_str(), nullptr, 16);
        const int lastRow = kFirstHexRow + editor.pageLines - 2;
        EXPECT_EQ(Row(lastRow).substr(0, 8), Hex8(shownTop + 16 * (editor.pageLines - 2))) << ScreenText();
        EXPECT_EQ(Row(lastRow).substr(8, 4), "  " + Row(lastRow).substr(10, 2)) << ScreenText();
        driver().advanceClock(500);   // a pause: the next key answers
        Esc();
        Quit();
    }
}

// The up arrow with edits pending asks; its button is let go while the
// question is up, and after the answer the view does not move again.
TEST_F(SaveQuestion, TheArrowThatAskedDoesNotRepeatAfterTheAnswer) {
    Start({MakeFile("a.bin", Pattern(kFileSize))});
    GoTo("8000");
    ToggleMode();
    Type("5a");
    ASSERT_EQ(editor.windowBase, 0x8000);
    InputEvent e;
    e.type = InputEvent::Type::MouseDown;
    e.x = 99, e.y = 2;
    driver().push(e);
    Idle();
    ASSERT_TRUE(Asking()) << ScreenText();
    e.type = InputEvent::Type::MouseUp;
    driver().push(e);
    Idle();
    ASSERT_TRUE(Asking()) << "a release answers nothing:\n" << ScreenText();
    Enter();
    const FileOffset top = editor.topLine;
    EXPECT_EQ(top, 0x8000 / 16 - 1);
    driver().advanceClock(2000);
    Idle();
    EXPECT_EQ(editor.topLine, top);
    EXPECT_FALSE(Asking());
    Quit();
}

}  // namespace
}  // namespace quillon_test
