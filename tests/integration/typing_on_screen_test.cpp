// Typing goes only into bytes on the screen, and the save question is
// asked over the page it is about: the cursor starts on the top line shown,
// the view follows it row by row, the rows stay visible behind the box, and
// keys typed before the box was shown do not answer it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "session.h"

namespace quillon_test {
namespace {

using TypingOnScreen = ProgramSession;
using qsys::display::InputEvent;

constexpr int kFirstHexRow = 3;   // caption, menu bar, status row

std::string Hex8(FileOffset offset) {
    char text[16];
    snprintf(text, sizeof text, "%08x", static_cast<unsigned>(offset));
    return text;
}

std::string Cut(const std::string& row, size_t from, size_t count) {
    return row.size() > from ? row.substr(from, count) : std::string();
}

TEST_F(TypingOnScreen, AfterPageDownTheDigitsChangeTheTopLineShownAndTheQuestionShowsThePage) {
    Start({MakeFile("a.bin", Pattern(40000))});
    for (int i = 0; i < 3; ++i) Key(VK_NEXT);
    const FileOffset top = editor.topLine * 16;
    ASSERT_GT(top, 0);
    ASSERT_EQ(Cut(Row(kFirstHexRow), 0, 8), Hex8(top));
    ToggleMode();
    Type("5a");
    EXPECT_EQ(Cut(Row(kFirstHexRow), 10, 2), "5a");

    ToggleMode();
    ASSERT_TRUE(OnScreen("Do you want to save the changes?")) << ScreenText();
    // The rows above and below the box still show the page, edit included.
    const int lastRow = kFirstHexRow + editor.pageLines - 2;
    EXPECT_EQ(Cut(Row(kFirstHexRow), 0, 12), Hex8(top) + "  5a") << ScreenText();
    EXPECT_EQ(Cut(Row(lastRow), 0, 8), Hex8(top + 16 * (editor.pageLines - 2))) << ScreenText();
    EXPECT_NE(Row(2).find("Offset:"), std::string::npos) << "the status row too";
    Enter();
    std::vector<uint8_t> expected = Pattern(40000);
    expected[static_cast<size_t>(top)] = 0x5a;
    EXPECT_EQ(ReadHost("a.bin"), expected);
}

TEST_F(TypingOnScreen, TypingAcrossTheLastRowShownKeepsTheCaretOnScreen) {
    Start({MakeFile("a.bin", Pattern(5000))}, 100, 20);
    // The focus came before the first paint: the About box brings it back,
    // and the caret with it.
    Alt('H');
    Key('A', U'a');
    Enter();
    ToggleMode();
    const int lastRow = kFirstHexRow + editor.pageLines - 2;   // the last row shown whole
    for (int mode : {2, 1}) {
        SCOPED_TRACE(mode);
        // Byte 13 of the last row shown, in the text or in the hex column.
        ClickCell(mode == 2 ? 59 + 13 : 10 + 3 * 13, lastRow);
        ASSERT_EQ(editor.editMode, mode);
        for (int i = 0; i < 6; ++i) {
            if (mode == 2) Type("z");
            else Type("77");
            const auto caret = driver().cursor();
            ASSERT_TRUE(caret.visible);
            ASSERT_GE(caret.y, kFirstHexRow);
            ASSERT_LE(caret.y, lastRow) << "byte " << i;
            // The caret's row shows the cursor's line, the byte just typed above or before it.
            EXPECT_EQ(Cut(Row(caret.y), 0, 8), Hex8(editor.cursor / 16 * 16)) << ScreenText();
        }
    }
}

// Keys that wait while the program is busy (here: pushed at once, the
// driver's type-ahead stamping) reach the main window, but not the box the
// toggle brings up: the file is unchanged and the question stays.
TEST_F(TypingOnScreen, KeysTypedAheadDoNotAnswerTheQuestion) {
    Start({MakeFile("a.bin", Pattern(300))});
    ToggleMode();
    auto lamp = Find("EDIT");
    ASSERT_TRUE(lamp);
    driver().setTypeAhead(true);
    driver().pushText("41");
    driver().pushClick(lamp->x, 1);
    driver().pushKey(VK_RETURN, U'\r');
    Idle();
    driver().setTypeAhead(false);
    ASSERT_TRUE(OnScreen("Do you want to save the changes?")) << ScreenText();
    EXPECT_EQ(ReadHost("a.bin"), Pattern(300));
    Enter();   // typed after the box was shown
    std::vector<uint8_t> expected = Pattern(300);
    expected[0] = 0x41;
    EXPECT_EQ(ReadHost("a.bin"), expected);
}

// Dragging the thumb to the end of the bar shows the file's last line, in
// files whose bar range is cut to 32767 positions (sparse files).
TEST_F(TypingOnScreen, TheThumbAtTheEndShowsTheLastLine) {
    for (off_t size : {off_t(1) << 28, off_t(1) << 30, off_t(3) << 29, off_t(INT32_MAX)}) {
        SCOPED_TRACE(size);
        const std::string name = "big" + std::to_string(size) + ".bin";
        const std::string path = MakeFile(name, {});
        ASSERT_EQ(truncate(path.c_str(), size), 0);
        Start({path});
        const int bar = 99, top = 3, bottom = 38;   // the track between the arrows
        InputEvent e;
        e.type = InputEvent::Type::MouseDown;
        e.x = bar, e.y = top;
        driver().push(e);
        e.type = InputEvent::Type::MouseMove;
        e.y = bottom;
        driver().push(e);
        e.type = InputEvent::Type::MouseUp;
        driver().push(e);
        Idle();
        EXPECT_EQ(editor.topLine, editor.lastTopLine);
        EXPECT_TRUE(OnScreen(Hex8(static_cast<FileOffset>((size - 1) / 16 * 16)))) << ScreenText();
        AltF4();
        Enter();   // "Are you sure you want to quit?"
        int code;
        ASSERT_TRUE(WaitExit(&code));
        session.reset();
    }
}

}  // namespace
}  // namespace quillon_test
