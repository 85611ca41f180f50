// The whole program driven from the keyboard: the cursor keys with their
// modifiers as the terminal sends them, the caret from the start of edit
// mode, and the scroll bar taking the cursor's marks off the screen.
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

}  // namespace
}  // namespace quillon_test
