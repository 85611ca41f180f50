// Editing with the real binary: the View mode item of the menu bar, a
// mouse click on a byte, typing, and the save question deciding what
// reaches the disk.
#include "e2e_support.h"

namespace {

// Screen column of byte k's high hex digit and of its character.
int HexColumn(int k) { return 10 + 3 * k; }
int TextColumn(int k) { return 59 + k; }

// Where the View mode item stands on the menu bar.
int ModeItemColumn(const qtest::PtyTerminal& term) {
    std::string bar = term.rowText(1);
    size_t at = bar.find("VIEW");
    if (at == std::string::npos) at = bar.find("EDIT");
    // rowText is UTF-8; the lamp before the word is one cell of three bytes.
    return at == std::string::npos ? -1 : static_cast<int>(at) - 2;
}

void EditTwoBytesAndLeave(qtest::PtyTerminal& term) {
    e2e::EnterEditMode(term);

    term.click(HexColumn(2), e2e::kFirstHexRow);   // byte 2, high digit
    term.settle();
    term.write("4");
    term.write("1");
    term.settle();
    term.click(TextColumn(5), e2e::kFirstHexRow);  // byte 5 in the text column
    term.settle();
    term.write("Z");
    term.settle();
    EXPECT_TRUE(e2e::WaitForRowStart(term, e2e::kFirstHexRow, "00000000  00 01 41 03 04 5a 06"))
        << term.rowText(e2e::kFirstHexRow);

    int column = ModeItemColumn(term);
    ASSERT_GE(column, 0);
    term.click(column + 2, 1);   // leave edit mode: the save question
    ASSERT_TRUE(term.waitForText("Do you want to save the changes?")) << term.screenText();
}

TEST(EditEndToEnd, OkWritesExactlyTheTypedBytes) {
    std::vector<uint8_t> original = e2e::Counting(300);
    std::string file = e2e::WriteFile("edit_ok.bin", original);
    qtest::PtyTerminal term(100, 40);
    e2e::StartQuillon(term, {file});
    EditTwoBytesAndLeave(term);
    term.enter();
    ASSERT_TRUE(term.waitForText("VIEW"));
    term.settle();

    std::vector<uint8_t> expected = original;
    expected[2] = 0x41;
    expected[5] = 'Z';
    e2e::WaitForFile(term, file, expected);
    EXPECT_EQ(e2e::ReadFile(file), expected);
}

TEST(EditEndToEnd, CancelLeavesTheFileUntouched) {
    std::vector<uint8_t> original = e2e::Counting(300);
    std::string file = e2e::WriteFile("edit_cancel.bin", original);
    qtest::PtyTerminal term(100, 40);
    e2e::StartQuillon(term, {file});
    EditTwoBytesAndLeave(term);
    term.esc();
    term.settle(300);
    EXPECT_EQ(e2e::ReadFile(file), original);
    EXPECT_TRUE(e2e::WaitForRowStart(term, e2e::kFirstHexRow, "00000000  00 01 02 03 04 05"))
        << term.rowText(e2e::kFirstHexRow);
}

// An edit, the View mode toggle and Enter sent in one write, as a slow link
// delivers them: the Enter was typed before the save question was on the
// screen, so it does not answer it; the question shows the edited page.
TEST(EditEndToEnd, EnterTypedAheadOfTheSaveQuestionDoesNotAnswerIt) {
    std::vector<uint8_t> original = e2e::Counting(300);
    std::string file = e2e::WriteFile("edit_ahead.bin", original);
    qtest::PtyTerminal term(100, 40);
    e2e::StartQuillon(term, {file});
    int column = ModeItemColumn(term);
    ASSERT_GE(column, 0);
    term.click(column + 2, 1);   // into edit mode: the cursor on byte 0
    ASSERT_TRUE(term.waitForText("EDIT")) << term.rowText(1);
    term.settle();

    const std::string lamp = "0;" + std::to_string(column + 3) + ";2";
    term.write("41\x1b[<" + lamp + "M\x1b[<" + lamp + "m\r");
    ASSERT_TRUE(term.waitForText("Do you want to save the changes?")) << term.screenText();
    term.settle(300);
    EXPECT_NE(term.screenText().find("Do you want to save the changes?"), std::string::npos)
        << term.screenText();
    EXPECT_EQ(e2e::ReadFile(file), original);
    // The page stays behind the box, with the edit the question is about.
    EXPECT_TRUE(e2e::WaitForRowStart(term, e2e::kFirstHexRow, "00000000  41 01 02"))
        << term.screenText();

    term.esc();   // typed once the question is shown: it answers
    term.settle(300);
    EXPECT_EQ(term.screenText().find("Do you want to save the changes?"), std::string::npos)
        << term.screenText();
    EXPECT_EQ(e2e::ReadFile(file), original);
}

}  // namespace
