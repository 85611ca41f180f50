// Questions on a real terminal, answered with keys timed as people and
// scripts type them: keys that go on with the typing a question stopped do
// not answer it, a key after a pause does, and a key sent at once after the
// question was drawn is taken.
#include <unistd.h>

#include "e2e_support.h"

namespace {

constexpr char kQuestion[] = "Do you want to save the changes?";
constexpr size_t kFileSize = 40000;

// Keys one at a time, intervalMs apart, reading the terminal meanwhile.
void TypeSpaced(qtest::PtyTerminal& term, const std::string& keys, int intervalMs) {
    for (char c : keys) {
        term.pump(intervalMs);
        term.write(std::string(1, c));
    }
}

// Edit mode at 100x30 on a page whose last whole row is the last row the
// window holds a page for; then `x` typed on its last byte, at intervalMs
// a key, until the question comes up.  Returns the bytes typed so far.
std::vector<uint8_t> TypeUntilAsked(qtest::PtyTerminal& term, const std::string& file, int intervalMs) {
    e2e::StartQuillon(term, {file});
    // The page from 0x3e40 is the last the first window holds with the row
    // after it: one row further asks.
    EXPECT_TRUE(e2e::GoTo(term, "3e40")) << term.screenText();
    e2e::EnterEditMode(term);
    term.settle();
    // The last hex row shown, and its last byte.
    int lastRow = e2e::kFirstHexRow;
    while (lastRow + 1 < term.rows() && term.rowText(lastRow + 1).substr(8, 2) == "  ") ++lastRow;
    const size_t lastByte = std::stoul(term.rowText(lastRow).substr(0, 8), nullptr, 16) + 15;
    term.click(59 + 15, lastRow);
    term.settle();
    std::vector<uint8_t> expected = e2e::Counting(kFileSize);
    for (size_t at = lastByte; at < lastByte + 64 && term.screenText().find(kQuestion) == std::string::npos; ++at) {
        expected[at] = 'x';
        TypeSpaced(term, "x", intervalMs);
        term.pump(20);
    }
    EXPECT_TRUE(term.waitForText(kQuestion, 1000)) << term.screenText();
    return expected;
}

TEST(QuestionEndToEnd, TypingOnDoesNotAnswerTheSaveQuestionAndAPauseDoes) {
    for (int interval : {60, 100, 250}) {
        SCOPED_TRACE(std::to_string(interval) + " ms a key");
        const std::string file = e2e::WriteFile("typing_on_" + std::to_string(interval) + ".bin",
                                                e2e::Counting(kFileSize));
        qtest::PtyTerminal term(100, 30);
        std::vector<uint8_t> expected = TypeUntilAsked(term, file, interval);
        // Space and Enter press OK, c is Cancel's mnemonic.
        TypeSpaced(term, "the cat\r", interval);
        term.pump(interval);
        EXPECT_NE(term.screenText().find(kQuestion), std::string::npos) << term.screenText();
        EXPECT_EQ(e2e::ReadFile(file), e2e::Counting(kFileSize));
        term.pump(500);
        term.enter();   // after a pause: an answer
        EXPECT_TRUE(e2e::WaitForFile(term, file, expected)) << term.screenText();
        EXPECT_EQ(term.screenText().find(kQuestion), std::string::npos) << term.screenText();
    }
}

// A key sent 3 ms after the question's frame came in is an answer: a frame
// of nothing written after the key was read is not the question's frame.
TEST(QuestionEndToEnd, AKeyJustAfterTheQuestionIsDrawnAnswersIt) {
    const std::string file = e2e::WriteFile("just_after.bin", e2e::Counting(300));
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        qtest::PtyTerminal term(100, 30);
        e2e::StartQuillon(term, {file});
        ASSERT_TRUE(e2e::AskToQuit(term)) << term.screenText();
        usleep(3000);
        term.esc();
        for (int waited = 0; waited < 3000 && term.screenText().find("Are you sure") != std::string::npos;
             waited += 20)
            term.pump(20);
        EXPECT_EQ(term.screenText().find("Are you sure"), std::string::npos) << term.screenText();
        ASSERT_TRUE(e2e::AskToQuit(term));
        term.pump(500);
        term.enter();
        int status = 0;
        EXPECT_TRUE(term.waitExit(&status));
    }
}

}  // namespace
