// The whole program driven from the keyboard: the cursor keys with their
// modifiers as the terminal sends them, the caret from the start of edit
// mode, the scroll bar taking the cursor's marks off the screen, saving
// with Ctrl+S and quitting with Ctrl+Q.
#include <unistd.h>

#include <cstdio>

#include "session.h"

namespace quillon_test {
namespace {

using Keyboard = ProgramSession;
using qsys::display::ModCtrl;

constexpr int kFirstHexRow = 3;   // caption, menu bar, status row

TEST_F(Keyboard, CursorKeysMoveTheCaretFromTheStartOfEditMode) {
    Start({MakeFile("a.bin", Pattern(5000))});
    ToggleMode();
    auto caret = driver().cursor();
    ASSERT_TRUE(caret.visible) << "a file named on the command line has its caret at once";
    EXPECT_EQ(caret.x, 10);
    EXPECT_EQ(caret.y, kFirstHexRow);

    Key(VK_END, 0, ModCtrl);
    EXPECT_EQ(editor.cursor, 4999);
    caret = driver().cursor();
    EXPECT_EQ(caret.x, 10 + 3 * (4999 % 16));
    EXPECT_EQ(Row(caret.y).substr(0, 8), "00001380");
    Key(VK_HOME);
    EXPECT_EQ(editor.cursor, 4992);
    Key(VK_TAB);
    EXPECT_EQ(driver().cursor().x, 59);
    Type("Q");
    Key(VK_HOME, 0, ModCtrl);
    EXPECT_EQ(editor.cursor, 0);
    EXPECT_EQ(editor.topLine, 0);
    Key(VK_RIGHT);
    Key(VK_TAB, 0, qsys::display::ModShift);
    EXPECT_EQ(driver().cursor().x, 13);
    Type("7");
    EXPECT_EQ(Row(kFirstHexRow).substr(0, 16), "00000000  00 71 ") << "only the high digit so far";
}

// A click on the scroll bar that leaves the view where it is still takes the
// cursor's highlight and caret off the screen; Enter brings a cursor back.
TEST_F(Keyboard, TheScrollBarDropsTheCursorFromTheScreenAndEnterPlacesItAgain) {
    Start({MakeFile("a.bin", Pattern(100))});
    ToggleMode();
    ASSERT_TRUE(driver().cursor().visible);
    ClickCell(99, 2);   // the up arrow, at the top already
    EXPECT_EQ(editor.cursor, -1);
    EXPECT_FALSE(driver().cursor().visible);
    Enter();
    EXPECT_EQ(editor.cursor, 0);
    EXPECT_TRUE(driver().cursor().visible);
}

bool SaveAvailable() { return (GetMenuState(editor.mainMenu, 101, MF_BYCOMMAND) & MF_GRAYED) == 0; }

// Ctrl+S writes the pending edits at once, without the question, and edit
// mode goes on where it was; with nothing to save the item is greyed.
TEST_F(Keyboard, CtrlSSavesWithoutAskingAndEditingGoesOn) {
    Start({MakeFile("a.bin", Pattern(300))});
    ToggleMode();
    EXPECT_FALSE(SaveAvailable());
    Type("41");
    EXPECT_TRUE(SaveAvailable());
    Key('S', 0x13, ModCtrl);
    EXPECT_FALSE(OnScreen("Do you want to save the changes?")) << ScreenText();
    EXPECT_EQ(Row(2).substr(12, 6), "Saved ");
    std::vector<uint8_t> expected = Pattern(300);
    expected[0] = 0x41;
    EXPECT_EQ(ReadHost("a.bin"), expected);
    EXPECT_EQ(editor.modified, 0);
    EXPECT_NE(editor.editMode, 0);
    EXPECT_EQ(editor.cursor, 1);
    EXPECT_FALSE(SaveAvailable());

    // The File menu's item does the same.
    Type("42");
    Alt('F');
    Key('S', U's');
    expected[1] = 0x42;
    EXPECT_EQ(ReadHost("a.bin"), expected);
    ToggleMode();
    EXPECT_FALSE(OnScreen("Do you want to save the changes?")) << "nothing left to ask about";
}

// A file another program shortened is not written: the save says so and
// the window shows the file as it now is.
TEST_F(Keyboard, ASaveThatCannotWriteSaysSo) {
    const std::string path = MakeFile("a.bin", Pattern(300));
    Start({path});
    ToggleMode();
    Type("41");
    ASSERT_EQ(truncate(path.c_str(), 200), 0);
    Key('S', 0x13, ModCtrl);
    ASSERT_TRUE(OnScreen("Write error")) << ScreenText();
    Enter();
    EXPECT_EQ(ReadHost("a.bin"), std::vector<uint8_t>(Pattern(200)));
    EXPECT_EQ(editor.modified, 0);
    EXPECT_EQ(Row(2).substr(12, 6), "      ") << "nothing said to be saved";
}

TEST_F(Keyboard, CtrlQAsksAndQuitsOfferingTheEdits) {
    Start({MakeFile("a.bin", Pattern(300))});
    ToggleMode();
    Type("41");
    Key('Q', 0x11, ModCtrl);
    ASSERT_TRUE(OnScreen("Are you sure you want to quit?")) << ScreenText();
    Esc();
    EXPECT_FALSE(Ended());
    Key('Q', 0x11, ModCtrl);
    Enter();
    ASSERT_TRUE(OnScreen("Do you want to save the changes?")) << ScreenText();
    Enter();
    int code = -1;
    ASSERT_TRUE(WaitExit(&code));
    EXPECT_EQ(code, 0);
    std::vector<uint8_t> expected = Pattern(300);
    expected[0] = 0x41;
    EXPECT_EQ(ReadHost("a.bin"), expected);
}

// The main window repainting under a dialog (here after a resize) leaves
// the caret in the dialog's field, in edit mode with a cursor and without.
TEST_F(Keyboard, ARepaintUnderADialogLeavesItsCaretAlone) {
    Start({MakeFile("a.bin", Pattern(5000))});
    for (bool cursor : {true, false}) {
        SCOPED_TRACE(cursor);
        if (cursor) ToggleMode();
        else ClickCell(99, 2);   // the scroll bar takes the cursor away
        Alt('F');
        Key('G', U'g');
        Type("12");
        const auto inField = driver().cursor();
        ASSERT_TRUE(inField.visible);
        driver().pushResize(100, 39);
        Idle();
        EXPECT_TRUE(driver().cursor().visible);
        EXPECT_EQ(driver().cursor().x, inField.x);
        Esc();
        driver().pushResize(100, 40);
        Idle();
    }
}

}  // namespace
}  // namespace quillon_test
