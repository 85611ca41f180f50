// Go to offset on the whole program: each radix, an empty field, the end
// of the file with and without an edit cursor.
#include "integration_search/ui_driver.h"

#include <malloc.h>

namespace {

constexpr int kFirstHexRow = 3;

class Goto : public testing::Test {
protected:
    void Start(size_t size) {
        file_ = dir_.Write("data.bin", std::vector<uint8_t>(size, 0x11));
        ui_ = std::make_unique<ui::Session>(std::vector<std::string>{"quillon", file_});
    }
    void GoTo(char radix, const std::string& text) { ui_->GoTo(radix, text); }

    ui::TempDir dir_;
    std::string file_;
    std::unique_ptr<ui::Session> ui_;
};

TEST_F(Goto, ReadsTheOffsetInEachRadix) {
    Start(0x10000);
    struct Case {
        char radix;
        const char* text;
        FileOffset offset;
    } cases[] = {
        {0, "1F", 0x1F},
        {0, "0x10", 0},
        {0, "0000000000000000001F", 0x1F},   // leading zeros are no digits too many
        {'d', "1000", 1000},
        {'d', "0x20", 0x20},
        {'d', "-5", 0},
        {'c', "777", 0777},
        {0, "", 0},
        {0, "ffff", 0xFFFF},
    };
    for (const Case& c : cases) {
        GoTo(c.radix, c.text);
        EXPECT_EQ(editor.gotoValue, c.offset) << c.text;
        EXPECT_EQ(editor.topLine, c.offset / 16) << c.text;
        EXPECT_EQ(editor.cursor, -1);
    }
}

// A number past 64 bits is not wrapped round to some other offset: the
// box says why, and the dialog keeps the number, selected, to be mended.
TEST_F(Goto, ANumberBeyond64BitsIsRefusedWithAMessage) {
    Start(0x1000);
    const std::string refusal = "Error: The offset does not fit in 64 bits";
    ui_->Menu('f', 'g');
    ui_->Type("10000000000000000");
    ui_->Alt('d');   // not even converted
    ASSERT_TRUE(ui::OnScreen(ui_->driver(), refusal)) << ui::Screen(ui_->driver());
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_EQ(editor.gotoRadix, 0);
    ui_->Alt('o');
    ASSERT_TRUE(ui::OnScreen(ui_->driver(), refusal)) << ui::Screen(ui_->driver());
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_FALSE(ui::OnScreen(ui_->driver(), refusal));
    ASSERT_TRUE(ui::OnScreen(ui_->driver(), "position:")) << "the dialog stays";
    EXPECT_EQ(editor.topLine, 0);
    ui_->Type("20");   // replaces the selected number
    ui_->Alt('o');
    EXPECT_FALSE(ui::OnScreen(ui_->driver(), "position:"));
    EXPECT_EQ(editor.topLine, 2);
}

TEST_F(Goto, EveryOpeningStartsInHexWithAnEmptyField) {
    Start(0x1000);
    GoTo('d', "100");
    ASSERT_EQ(editor.topLine, 100 / 16);
    GoTo(0, "100");   // read as hex this time
    EXPECT_EQ(editor.topLine, 0x10);
}

TEST_F(Goto, TheEndOfTheFileShowsNoRowsAndKeepsTheCursorOnTheLastByte) {
    Start(0x1230);
    GoTo(0, "1230");
    EXPECT_EQ(editor.topLine, 0x123);
    EXPECT_EQ(editor.cursor, -1);
    const std::string row = ui_->driver().row(kFirstHexRow).substr(0, kLineColumns);
    EXPECT_EQ(row.find_first_not_of(' '), std::string::npos) << row;

    GoTo(0, "0");
    ASSERT_TRUE(ui_->Click("VIEW", 1));   // into edit mode: the cursor is placed
    ASSERT_NE(editor.editMode, 0);
    ASSERT_GE(editor.cursor, 0);
    GoTo(0, "ffffff");   // beyond the end: the end
    EXPECT_EQ(editor.gotoValue, 0x1230);
    EXPECT_EQ(editor.topLine, 0x123);
    EXPECT_EQ(editor.cursor, 0x122F);
    EXPECT_EQ(editor.markStart, 0x122F);
    EXPECT_EQ(editor.markLength, 1);
}

// In view mode the byte gone to is highlighted, on its row at the top,
// until the view scrolls or a search starts.
TEST_F(Goto, ViewModeHighlightsTheByteGoneToUntilAScrollOrASearch) {
    Start(0x1230);
    auto highlighted = [&](int x) {
        return ui_->driver().screen().at(x, kFirstHexRow).bg == GetSysColor(COLOR_HIGHLIGHT);
    };
    GoTo(0, "345");
    EXPECT_EQ(editor.topLine, 0x34);
    EXPECT_EQ(editor.markStart, 0x345);
    EXPECT_EQ(editor.markLength, 1);
    EXPECT_TRUE(highlighted(10 + 3 * 5)) << "the hex pair";
    EXPECT_TRUE(highlighted(59 + 5)) << "the character";
    EXPECT_FALSE(highlighted(10 + 3 * 4));
    ui_->Key(VK_RIGHT);   // sideways the byte stays in view and marked
    EXPECT_EQ(editor.markLength, 1);
    ui_->Key(VK_DOWN);
    EXPECT_EQ(editor.markLength, 0);
    EXPECT_FALSE(highlighted(10 + 3 * 5 - editor.hScroll));

    GoTo(0, "2000");   // beyond the end: the last byte
    EXPECT_EQ(editor.markStart, 0x122F);
    EXPECT_EQ(editor.markLength, 1);
    ui_->Menu('s', 'f');
    ui_->Type("99");   // nowhere in the file
    ui_->Alt('f');
    EXPECT_EQ(editor.markLength, 0) << "a search takes the mark away";
}

// Enter presses Ok, the default button, from the field; Esc is Cancel.
TEST_F(Goto, EnterGoesAndEscCancels) {
    Start(0x1000);
    ui_->Menu('f', 'g');
    ui_->Type("150");
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_FALSE(ui::OnScreen(ui_->driver(), "position:"));
    EXPECT_EQ(editor.topLine, 0x15);
    ui_->Menu('f', 'g');
    ui_->Type("300");
    ui_->Key(VK_ESCAPE, 0x1B);
    EXPECT_FALSE(ui::OnScreen(ui_->driver(), "position:"));
    EXPECT_EQ(editor.topLine, 0x15);
}

// Each opening makes and destroys a dialog and its controls: the heap is
// the same after a thousand more of them.
TEST(GotoMemory, OpeningTheDialogAgainAndAgainUsesNoMoreMemory) {
    ui::TempDir dir;
    ui::Session ui(std::vector<std::string>{"quillon", dir.Write("data.bin", std::vector<uint8_t>(64, 0))});
    auto openAndCancel = [&](int times) {
        for (int i = 0; i < times; ++i) {
            ui.Menu('f', 'g');
            ui.Click("Cancel");
        }
    };
    openAndCancel(100);
    ASSERT_FALSE(ui::OnScreen(ui.driver(), "position:"));
    auto inUse = [] {
        struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;   // large blocks are mapped apart
    };
    size_t before = inUse();
    openAndCancel(1000);
    size_t after = inUse();
    EXPECT_LT(after, before + 8 * 1024) << "grew by " << (after - before) << " bytes";
}

}  // namespace
