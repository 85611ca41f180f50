// Selecting bytes in the whole program: Shift with the cursor keys in both
// modes, a mouse drag (scrolling past the page's edge), Edit > Select range,
// the highlight in both columns, the status row, and what clears it.
#include "integration/session.h"
#include "view/scrolling.h"

namespace quillon_test {
namespace {

using Selection = ProgramSession;
using qsys::display::InputEvent;
using qsys::display::ModShift;

constexpr int kStatusRow = 2;
// Each row shows 16 bytes. Byte n of a row is at x = 10 + 3 * n in the hex column and at x = 59 +
// n in the text column, so x = 59 + 5 on row kFirstHexRow + 1 is byte 16 + 5 = 21.
constexpr int kFirstHexRow = 3;

// The ends in file order, both inclusive, whichever way the selection was made; {-1, -1} when the
// anchor is negative, which means nothing is selected.
std::pair<FileOffset, FileOffset> Selected() {
    if (editor.selectAnchor < 0) return {-1, -1};
    return {std::min(editor.selectAnchor, editor.selectEnd), std::max(editor.selectAnchor, editor.selectEnd)};
}

// Trims the padding after the position on the status row. When the field is all blanks the search
// gives npos, and npos + 1 wraps to 0, so the result is "".
std::string PositionText(const std::string& row) {
    std::string text = row.substr(52, 33);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class DragSelection : public Selection {
protected:
    // Calls Idle after each event, so a press, its moves and its release are handled one at a
    // time.
    void Mouse(InputEvent::Type type, int x, int y) {
        InputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        driver().push(e);
        Idle();
    }
};

TEST_F(Selection, ShiftWithTheCursorKeysSelectsInEditMode) {
    Start({MakeFile("a.bin", Pattern(1000))});
    ToggleMode();
    Key(VK_RIGHT);
    Key(VK_RIGHT, 0, ModShift);
    Key(VK_RIGHT, 0, ModShift);
    Key(VK_DOWN, 0, ModShift);
    // Right puts the cursor on byte 1, which becomes the anchor; two steps right reach 3, and a
    // row down adds 16 to make 19. Bytes 1 to 19 inclusive are 19 bytes.
    EXPECT_EQ(Selected(), std::make_pair(FileOffset{1}, FileOffset{19}));
    EXPECT_EQ(editor.cursor, 19);
    EXPECT_EQ(PositionText(Row(kStatusRow)), "0x1-0x13  19 bytes");
    // The highlight covers both columns of the bytes selected.
    const auto screen = driver().screen();
    // Byte 5 lies inside the selection and byte 0 just before it, so their backgrounds must
    // differ.
    const auto& selectedHex = screen.at(10 + 3 * 5, kFirstHexRow);
    const auto& plainHex = screen.at(10, kFirstHexRow);
    EXPECT_NE(selectedHex.bg, plainHex.bg);
    EXPECT_EQ(screen.at(59 + 5, kFirstHexRow).bg, selectedHex.bg);
    // On the second row these two cells are byte 19, the last one selected, and byte 20, the first
    // one after it.
    EXPECT_EQ(screen.at(59 + 3, kFirstHexRow + 1).bg, selectedHex.bg);
    EXPECT_EQ(screen.at(59 + 4, kFirstHexRow + 1).bg, plainHex.bg);
    // Back over the anchor the selection turns round it.
    Key(VK_UP, 0, ModShift);
    Key(VK_LEFT, 0, ModShift);
    Key(VK_LEFT, 0, ModShift);
    // Up takes the end from 19 to 3 and two steps left bring it to 1, onto the anchor: one byte
    // stays selected, not none. The next step left passes the anchor, which is then the higher
    // end.
    EXPECT_EQ(Selected(), std::make_pair(FileOffset{1}, FileOffset{1}));
    Key(VK_LEFT, 0, ModShift);
    EXPECT_EQ(Selected(), std::make_pair(FileOffset{0}, FileOffset{1}));
    // A move without Shift leaves it.
    Key(VK_RIGHT);
    EXPECT_EQ(editor.selectAnchor, -1);
    EXPECT_EQ(PositionText(Row(kStatusRow)).substr(0, 3), "0x1");
}

TEST_F(Selection, ShiftSelectsInViewModeFromTheFirstByteShownAndEscClears) {
    Start({MakeFile("a.bin", Pattern(100000))});
    Key(VK_NEXT);
    const FileOffset top = 16 * editor.topLine;
    ASSERT_GT(top, 0);
    // View mode selects from the first byte shown, so this press sets the anchor at top; the next
    // one moves only the far end.
    Key(VK_RIGHT, 0, ModShift);
    Key(VK_END, 0, ModShift | qsys::display::ModCtrl);
    EXPECT_EQ(Selected(), std::make_pair(top, FileOffset{99999}));
    // The last row shown is ComputePageLines() - 2 lines below the top one. It must start at
    // 99984, the row that ends with byte 99999.
    EXPECT_EQ(editor.topLine * 16 + 16 * (ComputePageLines() - 2), 99984) << "the view follows the far end";
    EXPECT_NE(PositionText(Row(kStatusRow)).find("bytes"), std::string::npos);
    Esc();
    EXPECT_EQ(editor.selectAnchor, -1);
    EXPECT_EQ(PositionText(Row(kStatusRow)), "");
}

TEST_F(DragSelection, ADragSelectsAndAClickClears) {
    Start({MakeFile("a.bin", Pattern(1000))});
    Mouse(InputEvent::Type::MouseDown, 10 + 3 * 2, kFirstHexRow);
    Mouse(InputEvent::Type::MouseMove, 10 + 3 * 3, kFirstHexRow);
    Mouse(InputEvent::Type::MouseMove, 59 + 5, kFirstHexRow + 1);   // on into the text column
    Mouse(InputEvent::Type::MouseUp, 59 + 5, kFirstHexRow + 1);
    // The press is on byte 2 and the last move on 16 + 5 = 21; crossing from one column to the
    // other doesn't break the drag.
    EXPECT_EQ(Selected(), std::make_pair(FileOffset{2}, FileOffset{21}));
    ClickCell(10, kFirstHexRow + 4);
    EXPECT_EQ(editor.selectAnchor, -1);
}

TEST_F(DragSelection, AShiftClickExtendsTheSelectionOrSelectsFromTheCursor) {
    Start({MakeFile("a.bin", Pattern(1000))});
    ToggleMode();   // the cursor on byte 0
    // A plain click on byte 16 + 4 = 20 moves the cursor there, and the Shift click below selects
    // from it.
    driver().pushClick(10 + 3 * 4, kFirstHexRow + 1, 0);
    Idle();
    EXPECT_EQ(Selected(), std::make_pair(FileOffset{-1}, FileOffset{-1})) << "a plain click selects nothing";
    InputEvent press;
    press.type = InputEvent::Type::MouseDown;
    press.x = 10 + 3 * 2;
    press.y = kFirstHexRow + 3;
    press.mods = ModShift;
    driver().push(press);
    // The same event is used again, so the release keeps the place and the Shift of the press,
    // byte 3 * 16 + 2 = 50.
    press.type = InputEvent::Type::MouseUp;
    driver().push(press);
    Idle();
    EXPECT_EQ(Selected(), std::make_pair(FileOffset{20}, FileOffset{50}));
    EXPECT_EQ(editor.cursor, 50);
}

TEST_F(DragSelection, ADragInEditModeTakesTheCursorAlong) {
    Start({MakeFile("a.bin", Pattern(1000))});
    ToggleMode();
    Mouse(InputEvent::Type::MouseDown, 59 + 1, kFirstHexRow + 2);
    Mouse(InputEvent::Type::MouseMove, 10, kFirstHexRow);
    Mouse(InputEvent::Type::MouseUp, 10, kFirstHexRow);
    // The drag runs backwards, from byte 2 * 16 + 1 = 33 to byte 0, and the cursor goes with the
    // moving end rather than the anchor.
    EXPECT_EQ(Selected(), std::make_pair(FileOffset{0}, FileOffset{33}));
    EXPECT_EQ(editor.cursor, 0);
}

TEST_F(DragSelection, ADragPastTheBottomScrollsAndSelectsOn) {
    Start({MakeFile("a.bin", Pattern(100000))});
    // With the automatic clock off, time passes only through advanceClock, so the scrolling seen
    // comes from the 60 ms steps below while the mouse stays still.
    driver().setAutoClock(false);
    Mouse(InputEvent::Type::MouseDown, 10, kFirstHexRow);
    Mouse(InputEvent::Type::MouseMove, 10, 39);   // the page's last row
    for (int i = 0; i < 10; ++i) {
        driver().advanceClock(60);
        Idle();
    }
    const FileOffset top = editor.topLine;
    EXPECT_GE(top, 5);
    Mouse(InputEvent::Type::MouseUp, 10, 39);
    driver().advanceClock(500);
    Idle();
    EXPECT_EQ(editor.topLine, top) << "the release stops the scrolling";
    EXPECT_EQ(Selected().first, 0);
    // The mouse rests on the first byte of the last row, so the selection ends there and not at
    // the end of that row.
    EXPECT_EQ(Selected().second, 16 * (top + ComputePageLines() - 2));
}

TEST_F(Selection, SelectRangeTakesAStartAndAnEndOrALength) {
    Start({MakeFile("a.bin", Pattern(70000))});
    Alt('E');
    Type("r");
    ASSERT_TRUE(OnScreen("Select range")) << ScreenText();
    // The start field holds the first byte shown, and typing replaces it.
    Type("100");
    Key(VK_TAB);
    Key(VK_TAB);
    Type("1ff");
    Enter();
    EXPECT_EQ(Selected(), std::make_pair(FileOffset{0x100}, FileOffset{0x1ff}));
    // A length, in decimal, running past the end stops at the last byte.
    Alt('E');
    Type("r");
    Alt('L');
    Alt('D');
    Click("Ok");
    EXPECT_EQ(Selected(), std::make_pair(FileOffset{0x100}, FileOffset{0x1ff})) << "the same range, read back";
    Alt('E');
    Type("r");
    Alt('L');
    Alt('D');
    const auto end = Find("End:");
    ASSERT_TRUE(end);
    ClickCell(end->x + 12, end->y);
    // The range 0x100 to 0x1ff is 256 bytes, three digits in decimal, so three Backspaces empty
    // the field once the click has put the caret after them.
    Key(VK_BACK);
    Key(VK_BACK);
    Key(VK_BACK);
    Type("999999");
    Click("Ok");
    EXPECT_EQ(Selected(), std::make_pair(FileOffset{256}, FileOffset{69999}));
}

// The largest end shown as a length, and the largest length as an end:
// each stops at the largest offset rather than running round.
TEST_F(Selection, SelectRangeSwitchesTheLargestNumbersWithoutRunningRound) {
    Start({MakeFile("a.bin", Pattern(70000))});
    struct Case {
        const char* start;
        char otherButton;
        FileOffset first;
    };
    // The order matters: the first case types an end and switches to a length, and the second
    // needs the dialog still on length so that its number is typed as one. From 0, the largest end
    // would make a length one too large to hold; from 0x10, the largest length would put the end
    // past the largest offset.
    for (const Case& c : {Case{"0", 'L', 0}, Case{"10", 'E', 0x10}}) {
        SCOPED_TRACE(c.start);
        Alt('E');
        Type("r");
        Type(c.start);
        Key(VK_TAB);
        Key(VK_TAB);
        Type("7fffffffffffffff");
        Alt(c.otherButton);
        EXPECT_TRUE(OnScreen("7fffffffffffffff")) << ScreenText();
        Enter();
        EXPECT_EQ(Selected(), std::make_pair(c.first, FileOffset{69999})) << ScreenText();
    }
}

}  // namespace
}  // namespace quillon_test
