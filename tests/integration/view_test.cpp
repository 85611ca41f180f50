// What the main window shows of a file, and how the keys, the scroll bars
// and resizing move it.
#include "session.h"

namespace quillon_test {
namespace {

using Viewing = ProgramSession;

constexpr int kStatusRow = 2;   // below the caption and the menu bar
constexpr int kFirstHexRow = 3;

// Positions here are UTF-8 bytes, not cells, so one wide-encoded character shifts what follows it
// in the row. The size check matters because substr throws when it starts past the end; a short
// row gives an empty string and a plain failed comparison instead.
std::string Cut(const std::string& row, size_t from, size_t count) {
    return row.size() > from ? row.substr(from, count) : std::string();
}

// A row is an eight-digit offset, two blanks, then byte i's digits at column 10 + 3 * i. Byte 15
// therefore ends at column 56, columns 57 and 58 are a gap, and the text runs from 59 to 74.
TEST_F(Viewing, TwentyBytesMakeTwoRows) {
    std::vector<uint8_t> bytes = Pattern(20);
    bytes[0] = 0x7F;       // shown as the font's character 127
    bytes[1] = 'A';
    bytes[2] = 0x80;       // hidden bytes show a blank
    bytes[3] = 0x1F;
    bytes[4] = 0xFF;
    Start({MakeFile("a.bin", bytes)});
    const std::string first = Row(kFirstHexRow);
    EXPECT_EQ(Cut(first, 0, 24), "00000000  7f 41 80 1f ff") << ScreenText();
    EXPECT_EQ(Cut(first, 0, 59).size(), 59u);
    EXPECT_EQ(Cut(first, 57, 2), "  ");
    // Text column: U+2302 for 127, then A, then three blanks.
    EXPECT_EQ(Cut(first, 59, 3 + 1 + 3), "\u2302A   ");

    // Bytes 16 to 19 are left for this row. The last one's digits end at column 10 + 3 * 3 + 1 =
    // 20, so the 54 columns from 21 to 74 must be blank.
    const std::string second = Row(kFirstHexRow + 1);
    EXPECT_EQ(Cut(second, 0, 21), "00000010  10 11 12 13");
    EXPECT_EQ(Cut(second, 21, 54), std::string(54, ' ')) << "hex positions 4..15 and text 63..74 blank";
    EXPECT_EQ(Cut(Row(kFirstHexRow + 2), 0, 75), std::string(75, ' '));
    EXPECT_EQ(Cut(Row(kStatusRow), 0, 7), "Offset:");
}

TEST_F(Viewing, AnEmptyFileShowsOnlyTheStatusRow) {
    Start({MakeFile("empty.bin", {})});
    // An open but empty file has a positive handle, which tells it apart from a name that could
    // not be opened, where the handle is negative.
    EXPECT_GT(editor.fileHandle, 0);
    EXPECT_EQ(Cut(Row(kStatusRow), 0, 7), "Offset:");
    EXPECT_EQ(Cut(Row(kFirstHexRow), 0, 75), std::string(75, ' ')) << ScreenText();
    EXPECT_NE(driver().title().find("(0 bytes)"), std::string::npos);
}

TEST_F(Viewing, MissingNamesAndDirectoriesGiveAnEmptyWindowWithoutMessage) {
    mkdir(Host("dir").c_str(), 0755);
    for (const std::string& name : {Host("missing.bin"), Host("dir")}) {
        Start({name});
        EXPECT_EQ(driver().title(), "Quillon") << name;
        EXPECT_EQ(editor.fileName[0], '\0');
        EXPECT_LT(editor.fileHandle, 0);
        EXPECT_FALSE(OnScreen("Error")) << ScreenText();
        EXPECT_FALSE(OnScreen("Cancel")) << "no dialog";
        // The program has to end before the next Start replaces the session, because a session may
        // be destroyed only after that.
        AltF4();
        Enter();
        int code;
        ASSERT_TRUE(WaitExit(&code));
    }
}

TEST_F(Viewing, ReadOnlyFilesAreMarkedAndRefuseEditMode) {
    // Mode 0444 refuses writing only because SetUp has given up root.
    Start({MakeFile("locked.bin", Pattern(100), 0444)});
    EXPECT_EQ(Cut(Row(kStatusRow), 40, 10), "READ ONLY ") << ScreenText();
    ToggleMode();
    EXPECT_TRUE(OnScreen("Error: The file is read only")) << ScreenText();
    EXPECT_TRUE(OnScreen("Quillon    Version 1.1"));
    Enter();
    EXPECT_EQ(editor.editMode, 0);
    EXPECT_NE(Row(1).find("VIEW"), std::string::npos);
}

TEST_F(Viewing, TheTitleShowsNameSizeAndPercent) {
    const std::string name = MakeFile("a.bin", Pattern(1234567));
    Start({name});
    // The caption shows the host path in DOS form: /tmp/x/a.bin becomes C:\tmp\x\a.bin.
    std::string dos = "C:" + name;
    for (char& c : dos)
        if (c == '/') c = '\\';
    EXPECT_EQ(driver().title(), "Quillon     " + dos + " (1,234,567 bytes)  0 %");
    Key(VK_END);
    // The percentage is right-aligned in two places, so one blank stands before 99 where two stand
    // before 0.
    EXPECT_NE(driver().title().find("bytes) 99 %"), std::string::npos) << driver().title();
}

TEST_F(Viewing, KeysScrollTheView) {
    Start({MakeFile("a.bin", Pattern(16 * 500))});
    const int16_t page = editor.pageLines;
    Key(VK_NEXT);
    // Page Down moves one line less than pageLines, so with 35 page lines the top line becomes 34
    // and its offset 34 * 16 = 544, shown as 00000220.
    EXPECT_EQ(editor.topLine, page - 1);
    char offset[16];
    snprintf(offset, sizeof offset, "%08x", (page - 1) * 16);
    EXPECT_EQ(Cut(Row(kFirstHexRow), 0, 8), offset);
    Key(VK_DOWN);
    EXPECT_EQ(editor.topLine, page);
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(editor.topLine, page - 2);
    Key(VK_END);
    EXPECT_EQ(editor.topLine, editor.lastTopLine);
    Key(VK_HOME);
    EXPECT_EQ(editor.topLine, 0);
    EXPECT_EQ(Cut(Row(kFirstHexRow), 0, 8), "00000000");
}

TEST_F(Viewing, HorizontalScrollShiftsEveryRow) {
    Start({MakeFile("a.bin", Pattern(64))}, 60, 20);
    // A row needs 75 columns and the window has 60. Without this much room to scroll, the ten key
    // presses below would stop early.
    ASSERT_GT(editor.hScrollMax, 10) << ScreenText();
    for (int i = 0; i < 10; ++i) Key(VK_RIGHT);
    EXPECT_EQ(editor.hScroll, 10);
    // Line column 10 is byte 0's high digit; the status row from its column 10.
    EXPECT_EQ(Cut(Row(kFirstHexRow), 0, 5), "00 01") << ScreenText();
    EXPECT_EQ(Cut(Row(kStatusRow), 0, 5), "     ");
    EXPECT_EQ(Cut(Row(kFirstHexRow + 1), 0, 5), "10 11");
}

TEST_F(Viewing, WideningTheWindowBringsBackColumnZero) {
    Start({MakeFile("a.bin", Pattern(64))}, 60, 20);
    for (int i = 0; i < 5; ++i) Key(VK_RIGHT);
    ASSERT_EQ(editor.hScroll, 5);
    driver().pushResize(100, 20);
    // The resize is only queued until the program has handled it, so the editor's fields are read
    // after it is idle again.
    Idle();
    EXPECT_EQ(editor.hScrollMax, 0);
    EXPECT_EQ(editor.hScroll, 0);
    EXPECT_EQ(Cut(Row(kFirstHexRow), 0, 8), "00000000") << ScreenText();
}

TEST_F(Viewing, TheCaretStandsUnderTheDigitBeingTyped) {
    Start({MakeFile("a.bin", Pattern(100))});
    ToggleMode();
    ASSERT_EQ(editor.editMode, 1);
    // Low digit of byte 5 on the third hex row.
    ClickCell(11 + 3 * 5, kFirstHexRow + 2);
    // The click lands on column 26, the second digit of byte 5, in the row that starts at byte 32.
    // That gives cursor 37 and nibble 1, the low digit.
    ASSERT_EQ(editor.cursor, 32 + 5);
    ASSERT_EQ(editor.nibble, 1);
    const auto caret = driver().cursor();
    EXPECT_TRUE(caret.visible);
    EXPECT_EQ(caret.x, 26);
    EXPECT_EQ(caret.y, kFirstHexRow + 2);
}

TEST_F(Viewing, EditsAreSavedWhenLeavingEditMode) {
    Start({MakeFile("a.bin", Pattern(100))});
    ToggleMode();
    ClickCell(59 + 2, kFirstHexRow);   // text column, byte 2
    Type("Hi!");
    // The edit is on the screen before anything is saved; the file is compared only after the
    // question is answered.
    EXPECT_EQ(Cut(Row(kFirstHexRow), 59 + 2, 3), "Hi!");
    ToggleMode();
    ASSERT_TRUE(OnScreen("Do you want to save the changes?")) << ScreenText();
    // Enter presses OK, and edit mode is left only with that answer.
    Enter();
    EXPECT_EQ(editor.editMode, 0);
    EXPECT_NE(Row(1).find("VIEW"), std::string::npos);
    std::vector<uint8_t> expected = Pattern(100);
    expected[2] = 'H';
    expected[3] = 'i';
    expected[4] = '!';
    EXPECT_EQ(ReadHost("a.bin"), expected);
}

}  // namespace
}  // namespace quillon_test
