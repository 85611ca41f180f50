// The keyboard in edit mode: each cursor key from a few places in the file,
// the view following, the window moving as typing across moves it, Tab
// between the columns, and Enter placing a cursor a scroll dropped.
#include "edit/cursor_keys.h"

#include "document/window_buffer.h"
#include "edit/edit_mode.h"
#include "program_fixture.h"
#include "view/scrolling.h"

namespace {

// 2500 full lines and a last line of 8 bytes; 10 text rows show 9 whole hex
// rows, and the last top line that scrolling reaches is 2492.
constexpr size_t kSize = 40008;
constexpr int kRows = 10;
constexpr FileOffset kLast = kSize - 1;

class CursorKeys : public ProgramTest {
protected:
    void Edit(FileOffset at, FileOffset top, uint8_t mode = 1, int columns = 100) {
        EditFile(kSize, at, mode, kRows, columns);
        editor.topLine = top;
        SetScrollPos(window, SB_VERT, ScrollPosFor(top), TRUE);
        if (!WindowCoversPage(top * 16, kRows)) LoadWindowAt(top * 16);   // as a paint would
        editor.nibble = 1;   // a high digit typed: every move starts afresh
        PaintsSince();
    }
    bool Press(uint16_t vk, bool control = false) { return HandleEditKey(window, vk, control); }
};

struct KeyCase {
    const char* name;
    FileOffset from, fromTop;
    uint16_t vk;
    bool control;
    FileOffset to, toTop;
};

const KeyCase kKeyCases[] = {
    // The first byte.
    {"first Left", 0, 0, VK_LEFT, false, 0, 0},
    {"first Right", 0, 0, VK_RIGHT, false, 1, 0},
    {"first Up", 0, 0, VK_UP, false, 0, 0},
    {"first Down", 0, 0, VK_DOWN, false, 16, 0},
    {"first PageUp", 0, 0, VK_PRIOR, false, 0, 0},
    {"first PageDown", 0, 0, VK_NEXT, false, 9 * 16, 9},
    {"first End", 0, 0, VK_END, false, 15, 0},
    {"first Ctrl+End", 0, 0, VK_END, true, kLast, 2492},
    {"Up on the first line goes to its start", 5, 0, VK_UP, false, 0, 0},
    // The middle of the file, on the page's sixth row.
    {"middle Left", 20005, 1245, VK_LEFT, false, 20004, 1245},
    {"middle Right", 20005, 1245, VK_RIGHT, false, 20006, 1245},
    {"middle Up", 20005, 1245, VK_UP, false, 19989, 1245},
    {"middle Down", 20005, 1245, VK_DOWN, false, 20021, 1245},
    {"middle PageUp", 20005, 1245, VK_PRIOR, false, 20005 - 9 * 16, 1236},
    {"middle PageDown", 20005, 1245, VK_NEXT, false, 20005 + 9 * 16, 1254},
    {"middle Home", 20005, 1245, VK_HOME, false, 20000, 1245},
    {"middle End", 20005, 1245, VK_END, false, 20015, 1245},
    {"middle Ctrl+Home", 20005, 1245, VK_HOME, true, 0, 0},
    // The view follows one line at a time at the page's edges.
    {"Down on the last whole row", 8 * 16 + 3, 0, VK_DOWN, false, 9 * 16 + 3, 1},
    {"Up on the top row", 82, 5, VK_UP, false, 66, 4},
    {"Right at a row's end", 8 * 16 + 15, 0, VK_RIGHT, false, 9 * 16, 1},
    // The last line, 8 bytes long, on the last whole row of the last page.
    {"last line Down", 40003, 2492, VK_DOWN, false, kLast, 2492},
    {"last line End", 40003, 2492, VK_END, false, kLast, 2492},
    {"last line Home", 40003, 2492, VK_HOME, false, 40000, 2492},
    {"last line Up", 40003, 2492, VK_UP, false, 39987, 2492},
    {"last line PageDown", 40003, 2492, VK_NEXT, false, kLast, 2492},
    {"last line PageUp", 40003, 2492, VK_PRIOR, false, 40003 - 9 * 16, 2483},
    {"line above the last, Down", 39994, 2492, VK_DOWN, false, kLast, 2492},
    // The last byte.
    {"last Right", kLast, 2492, VK_RIGHT, false, kLast, 2492},
    {"last Left", kLast, 2492, VK_LEFT, false, kLast - 1, 2492},
    {"last Ctrl+End", kLast, 2492, VK_END, true, kLast, 2492},
    {"last Ctrl+Home", kLast, 2492, VK_HOME, true, 0, 0},
    // A view that Go to put beyond the last top line does not jump back.
    {"PageDown beyond the last top line", 39990, 2499, VK_NEXT, false, kLast, 2499},
};

TEST_F(CursorKeys, EachKeyMovesTheCursorAndTheViewFollows) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        Edit(c.from, c.fromTop);
        EXPECT_TRUE(Press(c.vk, c.control));
        EXPECT_EQ(editor.cursor, c.to);
        EXPECT_EQ(editor.topLine, c.toTop);
        EXPECT_EQ(editor.nibble, 0);
        EXPECT_EQ(editor.editMode, 1);
        EXPECT_EQ(editor.markStart, c.to);
        EXPECT_EQ(editor.markLength, 1);
        EXPECT_EQ(GetScrollPos(window, SB_VERT), std::min<int>(ScrollPosFor(c.toTop), editor.scrollMax));
        EXPECT_TRUE(WindowCoversPage(editor.topLine * 16, kRows)) << "the window holds the page";
        EXPECT_EQ(PaintsSince(), 1);
        OpenDocument("");
        DestroyWindow(window);
        window = nullptr;
    }
}

// The page ends exactly at the window's end: one line down takes the page
// out of it, and the window moves through the save question when edits are
// pending, as typing across does.
TEST_F(CursorKeys, LeavingTheWindowAsksOnlyWithEditsPending) {
    constexpr FileOffset kTop = 1013, kLastRow = (kTop + 8) * 16;   // rows from 16208 to 16351
    for (int answer : {0, IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        Edit(kLastRow - 1, kTop, 2);
        if (answer != 0) EnterCharacter(window, 'Q');   // the cursor moves on to the last row
        else Press(VK_RIGHT);
        ASSERT_EQ(editor.cursor, kLastRow);
        ASSERT_EQ(editor.windowBase, 0);
        if (answer == IDOK) AnswerOk();
        if (answer == IDCANCEL) AnswerCancel();
        Press(VK_DOWN);
        EXPECT_EQ(editor.cursor, kLastRow + 16);
        EXPECT_EQ(editor.topLine, kTop + 1);
        EXPECT_EQ(editor.windowBase, (kTop + 1) * 16);
        EXPECT_EQ(editor.modified, 0);
        std::vector<uint8_t> expected = Pattern(kSize);
        if (answer == IDOK) expected[kLastRow - 1] = 'Q';
        EXPECT_EQ(ReadHost("a.bin"), expected);
        EXPECT_EQ(editor.windowBuffer[kLastRow - 1 - editor.windowBase], expected[kLastRow - 1]);
        OpenDocument("");
        DestroyWindow(window);
        window = nullptr;
    }
}

TEST_F(CursorKeys, TabSwitchesTheColumnOnTheSameByte) {
    Edit(300, 15, 1, 40);   // 40 columns shown: the text column lies to the right
    editor.hScroll = 0;
    EXPECT_TRUE(Press(VK_TAB));
    EXPECT_EQ(editor.editMode, 2);
    EXPECT_EQ(editor.cursor, 300);
    EXPECT_EQ(editor.nibble, 0);
    EXPECT_GE(59 + 300 % 16, editor.hScroll) << "the character is brought into view";
    EXPECT_LT(59 + 300 % 16, editor.hScroll + 40);
    EnterCharacter(window, 'x');
    EXPECT_EQ(editor.windowBuffer[300 - editor.windowBase], 'x');
    EXPECT_TRUE(Press(VK_TAB));   // Shift+Tab arrives as the same key
    EXPECT_EQ(editor.editMode, 1);
    EXPECT_EQ(editor.cursor, 301);
    EXPECT_LE(editor.hScroll, 10 + 3 * (301 % 16));
}

// Without a cursor (a scroll dropped it) the keys are the view's to scroll;
// Enter puts the cursor on the first byte of the top line shown.
TEST_F(CursorKeys, EnterPlacesADroppedCursorOnTheTopLine) {
    Edit(100, 0);
    editor.cursor = -1;
    editor.markLength = 0;
    editor.topLine = 7;
    for (uint16_t vk : {uint16_t(VK_DOWN), uint16_t(VK_NEXT), uint16_t(VK_TAB), uint16_t('A')})
        EXPECT_FALSE(Press(vk)) << vk;
    EXPECT_EQ(editor.cursor, -1);
    EXPECT_TRUE(Press(VK_RETURN));
    EXPECT_EQ(editor.cursor, 7 * 16);
    EXPECT_EQ(editor.markStart, 7 * 16);
    EXPECT_EQ(editor.markLength, 1);
    EXPECT_EQ(editor.nibble, 0);
    EXPECT_EQ(PaintsSince(), 1);
    EXPECT_TRUE(Press(VK_RETURN)) << "with a cursor no key scrolls";
    EXPECT_EQ(editor.cursor, 7 * 16);

    editor.editMode = 0;
    editor.cursor = -1;
    EXPECT_FALSE(Press(VK_RETURN)) << "view mode";
    EXPECT_FALSE(Press(VK_DOWN));
}

}  // namespace
