// Edit mode: entering and leaving it, clicks that place the cursor, typed
// digits and characters, the cursor's advance and the view following it.
#include "edit/edit_mode.h"

#include "document/window_buffer.h"
#include "program_fixture.h"
#include "search/search_engine.h"
#include "view/scrolling.h"

namespace {

class Editing : public ProgramTest {
protected:
    // A file in edit mode with the cursor at `at`, in a page of `rows` rows.
    void Edit(size_t size, FileOffset at, uint8_t mode = 1, int rows = 30) {
        EditFile(size, at, mode, rows);
        PaintsSince();
    }
    static uint8_t At(FileOffset offset) { return editor.windowBuffer[offset - editor.windowBase]; }
    void Type(const char* text) {
        for (const char* c = text; *c; ++c) EnterCharacter(window, static_cast<uint8_t>(*c));
    }
    // A click on line column `column` of text row `row`.
    void Click(int column, int row) {
        PlaceCursorAtClick(window, (column - editor.hScroll) * 8 + 3, row * 16 + 5);
    }
};

TEST_F(Editing, TwoDigitsReplaceTheByteAndMoveOn) {
    Edit(100, 10);
    buffer[10] = 0xFF;
    Type("4");
    EXPECT_EQ(At(10), 0x4F);
    EXPECT_EQ(editor.cursor, 10);
    EXPECT_EQ(editor.nibble, 1);
    EXPECT_EQ(PaintsSince(), 1) << "a high digit repaints too";
    Type("1");
    EXPECT_EQ(At(10), 0x41);
    EXPECT_EQ(editor.cursor, 11);
    EXPECT_EQ(editor.markStart, 11);
    EXPECT_EQ(editor.markLength, 1);
    EXPECT_EQ(editor.nibble, 0);
    EXPECT_EQ(editor.modified, 1);
    Type("aF");
    EXPECT_EQ(At(11), 0xAF);
}

TEST_F(Editing, AClickOnTheLowDigitChangesOnlyTheLowHalf) {
    Edit(100, 0);
    buffer[16 + 2] = 0x3C;
    Click(11 + 3 * 2, 2);   // low digit of byte 2 on the second hex row
    EXPECT_EQ(editor.cursor, 18);
    EXPECT_EQ(editor.nibble, 1);
    EXPECT_EQ(editor.editMode, 1);
    Type("9");
    EXPECT_EQ(At(18), 0x39);
    EXPECT_EQ(editor.cursor, 19);
}

TEST_F(Editing, CharactersThatAreNotAcceptedChangeNothing) {
    Edit(100, 5);
    for (uint8_t ch : {uint8_t('G'), uint8_t(' '), uint8_t(8), uint8_t(233), uint8_t(0)}) {
        EnterCharacter(window, ch);
        EXPECT_EQ(At(5), 5) << int(ch);
        EXPECT_EQ(editor.cursor, 5);
        EXPECT_EQ(editor.modified, 0);
        EXPECT_EQ(PaintsSince(), 0) << int(ch);
    }
}

TEST_F(Editing, TheTextColumnStoresCodes32To127) {
    Edit(1000, 0, 2);
    for (int ch = 0; ch < 256; ++ch) {
        const FileOffset before = editor.cursor;
        EnterCharacter(window, static_cast<uint8_t>(ch));
        const bool stored = ch >= 32 && ch <= 127;
        EXPECT_EQ(editor.cursor, stored ? before + 1 : before) << ch;
        if (stored) { EXPECT_EQ(At(before), ch); }
    }
    EXPECT_EQ(editor.cursor, 96);
    EXPECT_EQ(PaintsSince(), 1);
}

TEST_F(Editing, ReenteringAfterOneDigitStartsAtTheHighDigit) {
    Edit(100, 0);
    editor.editMode = 0;
    editor.cursor = -1;
    ToggleEditMode(window);
    ASSERT_EQ(editor.editMode, 1);
    ASSERT_EQ(editor.cursor, editor.windowBase);
    Type("5");   // high half of byte 0
    AnswerCancel();
    ToggleEditMode(window);   // leaving: the edit is offered and discarded
    EXPECT_EQ(editor.editMode, 0);
    EXPECT_EQ(editor.cursor, -1);
    EXPECT_EQ(editor.markLength, 0);
    EXPECT_EQ(At(0), 0);
    ToggleEditMode(window);
    EXPECT_EQ(editor.nibble, 0);
    Type("7");
    EXPECT_EQ(At(0), 0x70);
    EXPECT_EQ(editor.cursor, 0);
}

TEST_F(Editing, TypingOnTheLastByteStaysOnIt) {
    Edit(100, 99);
    Type("12");
    EXPECT_EQ(At(99), 0x12);
    EXPECT_EQ(editor.cursor, 99);
    Type("ab");
    EXPECT_EQ(At(99), 0xAB);
    EXPECT_EQ(editor.cursor, 99);
    editor.editMode = 2;
    Type("xy");
    EXPECT_EQ(At(99), 'y');
    EXPECT_EQ(editor.cursor, 99);
}

TEST_F(Editing, ClicksOutsideTheBytesAreIgnored) {
    Edit(100, 3);
    editor.nibble = 1;
    struct Case {
        int column, row;
    } cases[] = {{8, 1}, {9, 1}, {12, 1}, {9 + 3 * 15, 2}, {57, 1}, {58, 1}, {75, 1}, {90, 1},
                 {10, 0}, {60, 0}, {59 + 4, 7}, {10, 8}, {3, 2}};
    for (const Case& c : cases) {
        Click(c.column, c.row);
        EXPECT_EQ(editor.cursor, 3) << c.column << "," << c.row;
        EXPECT_EQ(editor.nibble, 1);
        EXPECT_EQ(editor.editMode, 1);
    }
    EXPECT_EQ(PaintsSince(), 0);
    PlaceCursorAtClick(window, -8, 20);
    EXPECT_EQ(editor.cursor, 3);
}

TEST_F(Editing, ClicksPlaceTheCursorByLineColumn) {
    Edit(100, 3);
    Click(59 + 3, 7);   // fourth character of row 7: offset 99
    EXPECT_EQ(editor.cursor, 99);
    EXPECT_EQ(editor.editMode, 2);
    EXPECT_EQ(editor.nibble, 0);
    Click(59 + 4, 7);   // offset 100: past the end
    EXPECT_EQ(editor.cursor, 99);

    editor.hScroll = 5;
    PlaceCursorAtClick(window, 5 * 8, 16);   // screen column 5 is line column 10
    EXPECT_EQ(editor.cursor, 0);
    EXPECT_EQ(editor.nibble, 0);
    EXPECT_EQ(editor.editMode, 1);
}

TEST_F(Editing, ClicksInViewModeDoNothing) {
    Edit(100, 3);
    editor.editMode = 0;
    editor.cursor = -1;
    Click(10, 1);
    EXPECT_EQ(editor.cursor, -1);
    EXPECT_EQ(editor.editMode, 0);
}

// Ten client rows show nine hex rows whole; the tenth (offsets 144 on) is
// cut off, so the view scrolls as soon as the cursor reaches it.
TEST_F(Editing, TheViewFollowsTheCursorOneLineAtATime) {
    Edit(8000, 140, 2, 10);
    Type("aaa");
    EXPECT_EQ(editor.cursor, 143);
    EXPECT_EQ(editor.topLine, 0);
    Type("a");
    EXPECT_EQ(editor.cursor, 144);
    EXPECT_EQ(editor.topLine, 1);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 1);
    Type(std::string(15, 'b').c_str());
    EXPECT_EQ(editor.cursor, 159);
    EXPECT_EQ(editor.topLine, 1);
    Type("c");
    EXPECT_EQ(editor.cursor, 160);
    EXPECT_EQ(editor.topLine, 2);
}

// A narrow client area: the view follows the caret sideways too, and a
// cursor scrolled out of sight takes no byte but comes back into view.
TEST_F(Editing, OnlyACursorOnTheScreenTakesBytes) {
    Edit(8000, 0, 2, 10);
    editor.clientRect.right = 40 * 8;   // columns 0 to 39: no text column
    Type("x");
    EXPECT_EQ(At(0), 0) << "the text column is out of sight";
    EXPECT_EQ(editor.hScroll, 59 + 0 - 39);
    Type("x");
    EXPECT_EQ(At(0), 'x');
    Type(std::string(15, 'y').c_str());
    EXPECT_EQ(editor.cursor, 16);
    EXPECT_EQ(editor.hScroll, 74 - 39) << "the row's first character is still in sight";

    editor.editMode = 1;
    editor.hScroll = 0;
    Type("12");   // hex column of byte 0 of row 2: on the screen
    EXPECT_EQ(At(16), 0x12);
    editor.topLine = 40;   // the cursor's row is far above the view
    Type("3");
    EXPECT_EQ(At(17), 17) << "a cursor out of sight takes no byte";
    EXPECT_EQ(editor.topLine, 1);
    Type("3");
    EXPECT_EQ(At(17), 0x31);
}

TEST_F(Editing, TheSaveQuestionComesUpWhenTheWindowMustMove) {
    Edit(40000, 16351, 2, 10);
    editor.topLine = 1013;   // rows from 16208: the page and the byte after it lie in the window
    AnswerOk();
    Type("Q");   // the cursor reaches 16352, the view scrolls, the page leaves the window
    EXPECT_EQ(editor.cursor, 16352);
    EXPECT_EQ(editor.topLine, 1014);
    EXPECT_EQ(editor.windowBase, 1014 * 16);
    EXPECT_EQ(editor.modified, 0);
    Type("R");
    EXPECT_EQ(At(16352), 'R');
    EXPECT_EQ(editor.modified, 1);
    std::vector<uint8_t> expected = Pattern(40000);
    expected[16351] = 'Q';
    EXPECT_EQ(ReadHost("a.bin"), expected);
}

TEST_F(Editing, ACursorOutsideTheWindowBringsTheWindowFirst) {
    Edit(100000, 50000, 2);
    editor.topLine = 50000 / 16;
    ASSERT_FALSE(WindowCovers(50000, 50000));
    Type("Z");
    EXPECT_EQ(editor.windowBase, 50000 / 16 * 16);
    EXPECT_EQ(At(50000), 'Z');
    EXPECT_EQ(editor.cursor, 50001);

    // Far from the view: the first character only brings the view to the
    // cursor; the next one moves the window there, asking first.
    editor.cursor = editor.markStart = 90000;
    Type("Y");
    EXPECT_EQ(editor.topLine, 90000 / 16 - 28);
    EXPECT_EQ(editor.modified, 1);
    AnswerOk();
    Type("Y");
    EXPECT_EQ(editor.windowBase, editor.topLine * 16);
    EXPECT_EQ(At(90000), 'Y');
    EXPECT_EQ(ReadHost("a.bin")[50000], 'Z');
    EXPECT_EQ(ReadHost("a.bin")[90000], 90000 % 251);
}

// While a search runs the screen shows the window being scanned, not the
// cursor: typed characters and clicks change nothing and the search goes on.
TEST_F(Editing, TypingAndClicksDuringASearchChangeNothing) {
    Edit(100000, 90000, 2);
    editor.topLine = 90000 / 16;
    editor.pattern[0] = editor.pattern[1] = 0xFF;   // nowhere in the file
    editor.patternLength = 2;
    StartSearch(0);
    ASSERT_EQ(editor.searchRunning, 1);
    Type("Z1");
    Click(10 + 3 * 4, 2);
    EXPECT_EQ(editor.searchRunning, 1);
    EXPECT_EQ(editor.modified, 0);
    EXPECT_EQ(editor.cursor, 90000);
    EXPECT_EQ(editor.editMode, 2);
    StopSearchCommand(window);
}

TEST_F(Editing, AVerticalScrollDropsTheCursor) {
    Edit(8000, 20);
    HandleVScroll(window, SB_ENDSCROLL, 0);
    EXPECT_EQ(editor.cursor, -1);
    EXPECT_EQ(editor.markLength, 0);
    EXPECT_EQ(editor.editMode, 1);
    Type("12");
    EXPECT_EQ(editor.modified, 0);
    EXPECT_EQ(PaintsSince(), 1) << "the highlight and the caret go from the screen";
}

TEST_F(Editing, ReadOnlyAndEmptyFilesStayInViewMode) {
    Edit(100, 0);
    editor.editMode = 0;
    editor.cursor = -1;
    editor.readOnly = 1;
    AnswerOk();   // "Error: The file is read only"
    ToggleEditMode(window);
    EXPECT_EQ(editor.editMode, 0);
    EXPECT_EQ(editor.cursor, -1);

    editor.readOnly = 0;
    editor.fileSize = 0;
    ToggleEditMode(window);
    EXPECT_EQ(editor.editMode, 0);

    editor.fileSize = 100;
    editor.searchRunning = 1;
    ToggleEditMode(window);
    EXPECT_EQ(editor.editMode, 0);
    editor.searchRunning = 0;
}

// Entering edit mode puts the cursor on the first byte of the top line
// shown, wherever the window is; an empty view shows the last page with
// the cursor on the last byte.
TEST_F(Editing, EnteringPutsTheCursorOnTheTopLineShown) {
    Edit(100000, 0);
    editor.editMode = 0;
    editor.cursor = -1;
    editor.topLine = 3000;   // not in the window, which holds 0 to 16383
    ToggleEditMode(window);
    EXPECT_EQ(editor.cursor, 3000 * 16);
    EXPECT_EQ(editor.markStart, 3000 * 16);
    EXPECT_EQ(editor.windowBase, 3000 * 16);
    Type("12");
    EXPECT_EQ(At(3000 * 16), 0x12);
    AnswerCancel();
    ToggleEditMode(window);

    LoadWindowAt(100000);   // where a search that found nothing leaves the window
    editor.topLine = 100000 / 16;   // the end of the file: no row shown
    ToggleEditMode(window);
    EXPECT_EQ(editor.cursor, 99999);
    EXPECT_EQ(editor.topLine, editor.lastTopLine);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), editor.lastTopLine);
    Type("34");
    EXPECT_EQ(At(99999), 0x34);
    AnswerOk();
    CommitWindow();
    std::vector<uint8_t> expected = Pattern(100000);
    expected[99999] = 0x34;
    EXPECT_EQ(ReadHost("a.bin"), expected);
}

}  // namespace
