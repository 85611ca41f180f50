// Find, Find Next and Stop Search on the whole program, driven by keys.
#include "integration_search/ui_driver.h"

#include <cstring>

namespace {

using qsys::display::InputEvent;

constexpr int kFirstHexRow = 3;   // caption, menu bar, status row

std::vector<uint8_t> Zeros(size_t size) { return std::vector<uint8_t>(size, 0); }

class Search : public testing::Test {
protected:
    // A search left running on a stopped clock would keep the program from
    // ending with the session: let it run out first.
    void TearDown() override {
        if (!ui_) return;
        ui_->driver().setAutoClock(true);
        ui_->Idle();
    }
    void Start(const std::vector<uint8_t>& bytes) {
        file_ = dir_.Write("data.bin", bytes);
        ui_ = std::make_unique<ui::Session>(std::vector<std::string>{"quillon", file_});
        ASSERT_EQ(editor.fileSize, static_cast<FileOffset>(bytes.size()));
    }
    // A file a search takes many ticks over, even on the test's clock, which
    // stands still while a tick runs.
    void StartLong(const std::string& head = "") {
        file_ = dir_.WriteSparse("data.bin", kLongFile, head);
        ui_ = std::make_unique<ui::Session>(std::vector<std::string>{"quillon", file_});
        ASSERT_EQ(editor.fileSize, kLongFile);
    }
    static constexpr FileOffset kLongFile = FileOffset(256) << 20;
    std::string StatusRow() { return ui_->driver().row(2); }
    void OpenFind() {
        ui_->Menu('s', 'f');
        ASSERT_TRUE(ui::OnScreen(ui_->driver(), "Match uppercase")) << ui::Screen(ui_->driver());
    }
    void FindText(const std::string& text) {
        OpenFind();
        ui_->Alt('t');
        ui_->Type(text);
        ui_->Alt('f');
    }
    void Cancel() { ui_->Click("Cancel"); }
    void Tick(int ms = 1) {
        ui_->driver().advanceClock(ms);
        ui_->Idle();
    }

    ui::TempDir dir_;
    std::string file_;
    std::unique_ptr<ui::Session> ui_;
};

TEST_F(Search, FindStartsAtTheTopLineOrWithTheOptionAtZero) {
    auto bytes = Zeros(0x1000);
    bytes[5] = 0xAB, bytes[6] = 0xCD;
    bytes[0x103] = 0xAB, bytes[0x104] = 0xCD;
    Start(bytes);
    ui_->Menu('f', 'g');
    ui_->Type("100");
    ui_->Alt('o');
    ASSERT_EQ(editor.topLine, 0x10);

    OpenFind();
    ui_->Type("AB CD");
    ui_->Alt('f');
    EXPECT_EQ(editor.searchStart, 0x100);
    EXPECT_EQ(editor.foundAt, 0x103);
    EXPECT_NE(StatusRow().find("Found at: 103"), std::string::npos) << StatusRow();
    // The match's line is the top line, its two bytes highlighted.
    EXPECT_EQ(editor.topLine, 0x10);
    EXPECT_EQ(editor.markStart, 0x103);
    EXPECT_EQ(editor.markLength, 2);
    auto screen = ui_->driver().screen();
    for (int column : {10 + 3 * 3, 11 + 3 * 4})
        EXPECT_EQ(screen.at(column, kFirstHexRow).bg, editor.highlightBackColor) << column;
    EXPECT_NE(screen.at(10 + 3 * 2, kFirstHexRow).bg, editor.highlightBackColor);

    // The stored text comes back; the entire-file option starts at 0.
    OpenFind();
    ui_->Alt('s');
    ui_->Alt('f');
    EXPECT_EQ(editor.searchStart, 0);
    EXPECT_EQ(editor.foundAt, 5);
    EXPECT_EQ(editor.topLine, 0);
}

TEST_F(Search, FindNextFromTheDialogAndF3StartOneByteAfterTheMatch) {
    Start(std::vector<uint8_t>{'a', 'a', 'a', 'a'});
    FindText("aa");
    EXPECT_EQ(editor.foundAt, 0);
    ui_->Key(VK_F3);
    EXPECT_EQ(editor.searchStart, 1);
    EXPECT_EQ(editor.foundAt, 1);
    OpenFind();
    ui_->Alt('n');
    EXPECT_EQ(editor.searchStart, 2);
    EXPECT_EQ(editor.foundAt, 2);
    ui_->Key(VK_F3);
    EXPECT_EQ(editor.foundAt, -1);
    EXPECT_NE(StatusRow().find("Not found"), std::string::npos) << StatusRow();
    ui_->Key(VK_F3);   // nothing to continue from
    EXPECT_FALSE(editor.searchRunning);
}

TEST_F(Search, EscStopsARunningSearchAndOtherwiseChangesNothing) {
    StartLong("xy");
    FindText("xy");
    ASSERT_EQ(editor.foundAt, 0);
    ASSERT_TRUE(editor.findNextEnabled);

    ui_->driver().setAutoClock(false);
    ui_->Key(VK_F3);
    ASSERT_TRUE(editor.searchRunning);
    EXPECT_NE(StatusRow().find("Searching ..."), std::string::npos) << StatusRow();
    Tick();
    Tick();
    EXPECT_GT(editor.windowBase, kWindowSize);
    ui_->Key(VK_ESCAPE);
    EXPECT_FALSE(editor.searchRunning);
    EXPECT_EQ(editor.foundAt, -1);
    EXPECT_FALSE(editor.findNextEnabled);
    EXPECT_EQ(editor.searchTimer, 0u);
    EXPECT_NE(StatusRow().find("Search aborted"), std::string::npos) << StatusRow();
    EXPECT_EQ(editor.topLine, 0);   // the view returns to where it was

    const std::string before = ui::Screen(ui_->driver());
    ui_->Key(VK_ESCAPE);
    EXPECT_EQ(ui::Screen(ui_->driver()), before);
}

TEST_F(Search, AVerticalScrollAbortsTheSearch) {
    StartLong("xy");
    FindText("xy");
    ui_->driver().setAutoClock(false);
    ui_->Key(VK_F3);
    Tick();
    ASSERT_TRUE(editor.searchRunning);
    ui_->Key(VK_DOWN);
    EXPECT_FALSE(editor.searchRunning);
    EXPECT_EQ(editor.foundAt, -1);
    EXPECT_FALSE(editor.findNextEnabled);
    EXPECT_EQ(StatusRow().find("Search aborted"), std::string::npos) << StatusRow();
}

TEST_F(Search, RestartedAndFinishedSearchesLeaveNoTimer) {
    StartLong("xy");
    FindText("xy");
    ui_->driver().setAutoClock(false);
    for (int i = 0; i < 5; ++i) {
        ui_->Key(VK_F3);   // foundAt stays 0 while a search runs
        Tick();
        ASSERT_TRUE(editor.searchRunning);
    }
    OpenFind();
    ui_->Alt('f');          // Find in place of the running search
    ASSERT_TRUE(editor.searchRunning);
    // With the clock running again the program only comes to rest once no
    // timer is left.
    ui_->driver().setAutoClock(true);
    ui_->Idle();
    EXPECT_FALSE(editor.searchRunning);
    EXPECT_EQ(editor.foundAt, 0);
    EXPECT_EQ(editor.searchTimer, 0u);
    ui_->Key(VK_F3);
    EXPECT_EQ(editor.foundAt, -1);
    EXPECT_EQ(editor.searchTimer, 0u);
}

TEST_F(Search, DialogStoresModeAtOnceAndTheRestOnlyWithFind) {
    Start(std::vector<uint8_t>{'A', 'B', 'C', ' ', 'a', 'b', 'c', '4', '1'});
    OpenFind();
    ui_->Type("41");
    ui_->Alt('s');
    ui_->Alt('f');
    ASSERT_EQ(editor.foundAt, 0);   // 41 is 'A'
    EXPECT_EQ(editor.patternLength, 1);
    EXPECT_TRUE(editor.searchFlags & kSearchEntireFile);
    EXPECT_FALSE(editor.ignoreCase);   // hex bytes compare exactly

    // Text chosen, entire file unchecked, then Cancel: only the mode stays.
    OpenFind();
    ui_->Alt('t');
    ui_->Alt('s');
    Cancel();
    EXPECT_TRUE(editor.searchFlags & kSearchText);
    EXPECT_TRUE(editor.searchFlags & kSearchEntireFile);
    EXPECT_EQ(editor.patternLength, 1);
    EXPECT_EQ(editor.pattern[0], 0x41);

    // The next opening is in text mode: the same text now means "41".
    OpenFind();
    ui_->Alt('f');
    EXPECT_EQ(editor.patternLength, 2);
    EXPECT_EQ(editor.foundAt, 7);

    // A case-sensitive search; the next opening has the box unchecked again.
    OpenFind();
    ui_->Key(VK_END);
    ui_->Key(VK_BACK);
    ui_->Key(VK_BACK);
    ui_->Type("abc");
    ui_->Alt('m');
    ui_->Alt('f');
    EXPECT_FALSE(editor.ignoreCase);
    EXPECT_EQ(editor.foundAt, 4);
    OpenFind();
    ui_->Alt('f');
    EXPECT_TRUE(editor.ignoreCase);
    EXPECT_EQ(editor.foundAt, 0);
}

TEST_F(Search, HexWildcardsMatchAnyDigitOrByte) {
    Start(std::vector<uint8_t>{0x41, 0x00, 0x52, 0x41, 0x07, 0x43, 0x41, 0xFF, 0x4E, 0x41});
    OpenFind();
    ui_->Type("41 ?? 4?");
    ui_->Alt('f');
    EXPECT_EQ(editor.foundAt, 3);   // 41 00 52 fails on 52
    EXPECT_EQ(editor.markLength, 3);
    ui_->Key(VK_F3);
    EXPECT_EQ(editor.foundAt, 6);
    ui_->Key(VK_F3);
    EXPECT_EQ(editor.foundAt, -1);   // the last 41 has no two bytes after it

    // Wildcards alone are no pattern: nothing is found.
    OpenFind();
    ui_->Type("?? ??");
    ui_->Alt('f');
    EXPECT_EQ(editor.patternLength, 0);
    EXPECT_NE(StatusRow().find("Not found"), std::string::npos) << StatusRow();
}

// After a search every match on the page is marked in both columns, the
// one found with the highlight and the others with a ground of their own,
// or underlined where there are too few colours for one; scrolling brings
// the marks of the matches it shows.
TEST_F(Search, EveryMatchOnThePageIsMarked) {
    auto bytes = std::vector<uint8_t>(0x2000, '.');
    const FileOffset below = 0x20 + 16 * 60;   // off the first page shown
    for (FileOffset at : {FileOffset(0x23), FileOffset(0x47), FileOffset(0x4e), below})
        memcpy(&bytes[static_cast<size_t>(at)], "abc", 3);
    Start(bytes);
    FindText("abc");
    ASSERT_EQ(editor.foundAt, 0x23);
    ASSERT_LT(editor.pageLines, 60);
    // The ground of the hex pair and of the character of the byte at `at`.
    auto grounds = [&](FileOffset at) {
        const int row = kFirstHexRow + static_cast<int>(at / 16 - editor.topLine);
        auto screen = ui_->driver().screen();
        return std::pair<COLORREF, COLORREF>{screen.at(10 + 3 * static_cast<int>(at % 16), row).bg,
                         screen.at(59 + static_cast<int>(at % 16), row).bg};
    };
    const auto match = std::pair{editor.matchBackColor, editor.matchBackColor};
    const auto plain = std::pair{editor.backColor, editor.backColor};
    EXPECT_EQ(grounds(0x23), (std::pair{editor.highlightBackColor, editor.highlightBackColor}));
    for (FileOffset at : {0x47, 0x49, 0x4e, 0x4f}) EXPECT_EQ(grounds(at), match) << at;
    EXPECT_EQ(grounds(0x50), match) << "a match runs on into the next line";
    for (FileOffset at : {0x46, 0x4a, 0x51}) EXPECT_EQ(grounds(at), plain) << at;

    for (int i = 0; i < 60 - editor.pageLines + 2; ++i) ui_->Key(VK_DOWN);
    EXPECT_EQ(grounds(below), match);

    // Without colours to spare the other matches are underlined instead.
    ui_->driver().setColorDepth(qsys::display::ColorDepth::None);
    ui_->Key(VK_DOWN);
    const int row = kFirstHexRow + static_cast<int>(below / 16 - editor.topLine);
    const auto cell = ui_->driver().screen().at(10 + 3 * static_cast<int>(below % 16), row);
    EXPECT_TRUE(cell.attr & qsys::display::AttrUnderline);
    EXPECT_EQ(cell.bg, editor.backColor);
}

TEST_F(Search, CountShowsHowManyMatchesTheFileHolds) {
    auto bytes = std::vector<uint8_t>(4321, 'a');
    bytes[100] = 'b';
    Start(bytes);
    OpenFind();
    ui_->Alt('t');
    ui_->Type("aa");
    ui_->Alt('c');   // the dialog's Count button
    EXPECT_NE(StatusRow().find("4,318 matches"), std::string::npos) << StatusRow();
    EXPECT_EQ(editor.topLine, 0) << "a count leaves the view where it was";
    OpenFind();
    ui_->Type("b");
    ui_->Alt('c');
    EXPECT_NE(StatusRow().find("1 match "), std::string::npos) << StatusRow();
    ui_->Menu('s', 'c');   // Search > Count, with the last pattern
    EXPECT_NE(StatusRow().find("1 match "), std::string::npos) << StatusRow();
}

TEST_F(Search, ACountRunsLikeASearchAndEscStopsIt) {
    StartLong();
    ui_->driver().setAutoClock(false);
    OpenFind();
    ui_->Type("00");
    ui_->Alt('c');
    Tick();
    ASSERT_TRUE(editor.searchRunning);
    EXPECT_NE(StatusRow().find("Counting ..."), std::string::npos) << StatusRow();
    const FileOffset counted = editor.matchTotal;
    Tick();
    EXPECT_GT(editor.matchTotal, counted);
    ui_->Key(VK_ESCAPE);
    EXPECT_FALSE(editor.searchRunning);
    EXPECT_NE(StatusRow().find("Search aborted"), std::string::npos) << StatusRow();
}

TEST_F(Search, TypingIntoTheReopenedDialogReplacesTheLastText) {
    Start(std::vector<uint8_t>{'a', 'b', 'c', 'd'});
    FindText("ab");
    ASSERT_EQ(editor.foundAt, 0);
    OpenFind();
    ui_->Type("cd");
    ui_->Alt('f');
    ASSERT_EQ(editor.patternLength, 2);
    EXPECT_EQ(std::memcmp(editor.pattern, "cd", 2), 0);
    EXPECT_EQ(editor.foundAt, 2);
}

TEST_F(Search, TypingGreysFindNext) {
    Start(std::vector<uint8_t>{'a', 'b', 'a', 'b'});
    FindText("ab");
    ASSERT_TRUE(editor.findNextEnabled);
    OpenFind();
    EXPECT_TRUE(editor.findNextEnabled);   // filling the field is no edit
    ui_->Type("ab");   // the same text again, but typed
    EXPECT_FALSE(editor.findNextEnabled);
    EXPECT_EQ(editor.foundAt, 0);
    ui_->Alt('n');   // greyed: the dialog stays
    EXPECT_TRUE(ui::OnScreen(ui_->driver(), "Match uppercase"));
    ui_->Alt('f');
    EXPECT_FALSE(ui::OnScreen(ui_->driver(), "Match uppercase"));
    EXPECT_EQ(editor.foundAt, 0);
}

// A terminal that loses the focus still shows the search going on; only a
// minimised window pauses it.
TEST_F(Search, GoesOnWithoutTheFocusAndPausesOnlyWhileMinimized) {
    StartLong();
    ui_->driver().setAutoClock(false);
    FindText("xy");
    Tick();
    ASSERT_TRUE(editor.searchRunning);

    InputEvent focus;
    focus.type = InputEvent::Type::FocusOut;
    ui_->driver().push(focus);
    ui_->Idle();
    FileOffset before = editor.windowBase;
    Tick();
    Tick();
    EXPECT_GT(editor.windowBase, before);
    EXPECT_TRUE(editor.searchRunning);
    focus.type = InputEvent::Type::FocusIn;
    ui_->driver().push(focus);
    ui_->Idle();

    ui_->Key(VK_SPACE, U' ', qsys::display::ModAlt);
    ASSERT_TRUE(ui_->Click("Minimize"));
    const FileOffset paused = editor.windowBase;
    for (int i = 0; i < 5; ++i) Tick(5);
    EXPECT_EQ(editor.windowBase, paused);
    EXPECT_TRUE(editor.searchRunning);
    ui_->Key(VK_RETURN, U'\r');
    Tick();
    Tick();
    EXPECT_GT(editor.windowBase, paused);
}

// The search stops when another file is opened: it never goes on into the
// new file (which holds the pattern at its start) nor reports there.
TEST_F(Search, OpeningAnotherFileStopsIt) {
    StartLong();
    const std::string other = dir_.Write("other.bin", "xy and more");
    ui_->driver().setAutoClock(false);
    FindText("xy");
    Tick();
    ASSERT_TRUE(editor.searchRunning);
    ui_->Menu('f', 'o');
    ASSERT_TRUE(ui::OnScreen(ui_->driver(), "Open file")) << ui::Screen(ui_->driver());
    ui_->Type("C:" + other);
    ui_->Key(VK_RETURN, U'\r');
    ASSERT_EQ(editor.fileSize, 11);
    EXPECT_FALSE(editor.searchRunning);
    EXPECT_EQ(editor.searchTimer, 0u);
    ui_->driver().setAutoClock(true);
    ui_->Idle();
    EXPECT_EQ(editor.foundAt, -1);
    EXPECT_EQ(StatusRow().find("Found at"), std::string::npos) << StatusRow();
    EXPECT_EQ(StatusRow().find("Search aborted"), std::string::npos) << StatusRow();
    EXPECT_NE(ui::Screen(ui_->driver()).find("00000000  78 79 20"), std::string::npos);
}

// In edit mode a match becomes the cursor, in the column chosen before, so
// typing changes the match's first byte and no byte off the screen.
TEST_F(Search, AMatchInEditModeBecomesTheCursor) {
    auto bytes = Zeros(0x9000);
    bytes[0x8345] = 'A', bytes[0x8346] = 'B';
    Start(bytes);
    ASSERT_TRUE(ui_->Click("VIEW", 1));
    ui_->driver().pushClick(59 + 3, kFirstHexRow);   // the text column, byte 3
    ui_->Idle();
    ASSERT_EQ(editor.editMode, 2);
    ASSERT_EQ(editor.cursor, 3);
    FindText("AB");
    ASSERT_EQ(editor.foundAt, 0x8345);
    EXPECT_EQ(editor.cursor, 0x8345);
    EXPECT_EQ(editor.editMode, 2);
    EXPECT_EQ(editor.markLength, 2) << "the match stays highlighted";
    ui_->Type("xy");
    ASSERT_TRUE(ui_->Click("EDIT", 1));
    ASSERT_TRUE(ui::OnScreen(ui_->driver(), "Do you want to save the changes?"));
    ui_->Key(VK_RETURN, U'\r');
    FILE* f = fopen(file_.c_str(), "rb");
    ASSERT_TRUE(f);
    std::vector<uint8_t> disk(bytes.size());
    ASSERT_EQ(fread(disk.data(), 1, disk.size(), f), disk.size());
    fclose(f);
    bytes[0x8345] = 'x', bytes[0x8346] = 'y';
    EXPECT_EQ(disk, bytes);
}

// Enter presses Find, the default button, from the text field; Esc is
// Cancel and leaves the pattern as it was.
TEST_F(Search, EnterFindsAndEscCancels) {
    auto bytes = Zeros(0x1000);
    bytes[0x234] = 0xAB;
    Start(bytes);
    OpenFind();
    ui_->Type("ab");
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_FALSE(ui::OnScreen(ui_->driver(), "Match uppercase"));
    EXPECT_EQ(editor.foundAt, 0x234);
    EXPECT_EQ(editor.topLine, 0x23);

    OpenFind();
    ui_->Type("cd");
    ui_->Key(VK_ESCAPE, 0x1B);
    EXPECT_FALSE(ui::OnScreen(ui_->driver(), "Match uppercase"));
    EXPECT_EQ(editor.searchRunning, 0);
    EXPECT_EQ(editor.pattern[0], 0xAB) << "nothing stored";
    EXPECT_EQ(editor.foundAt, 0x234);
}

}  // namespace
