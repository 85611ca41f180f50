// The real binary in a pseudo-terminal: start-up, the menus, quitting and
// the terminal left as it was found.
#include <csignal>
#include <sys/wait.h>

#include "e2e_support.h"

namespace {

TEST(ShellEndToEnd, ExitFromTheFileMenuAsksAndRestoresTheTerminal) {
    std::string file = e2e::WriteFile("exit.bin", e2e::Counting(64));
    qtest::PtyTerminal term(100, 40);
    e2e::StartQuillon(term, {file});
    EXPECT_NE(term.rowText(0).find("Quillon"), std::string::npos);
    EXPECT_NE(term.rowText(1).find("File"), std::string::npos);
    EXPECT_NE(term.rowText(1).find("Search"), std::string::npos);
    EXPECT_NE(term.rowText(1).find("Help"), std::string::npos);

    term.alt('f');
    // The x below is meant for the open menu, so two of its entries must be on the screen before
    // the letter is sent.
    ASSERT_TRUE(term.waitForText("Exit")) << term.screenText();
    ASSERT_TRUE(term.waitForText("Go to offset"));
    term.write("x");
    ASSERT_TRUE(term.waitForText("Are you sure you want to quit?")) << term.screenText();
    term.enter();

    int status = 0;
    ASSERT_TRUE(term.waitExit(&status));
    // WEXITSTATUS has a meaning only after a normal exit, so a death by signal has to end the test
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    e2e::ExpectTerminalRestored(term);
}

TEST(ShellEndToEnd, CancelKeepsTheProgramRunning) {
    std::string file = e2e::WriteFile("cancel.bin", e2e::Counting(64));
    qtest::PtyTerminal term(100, 40);
    e2e::StartQuillon(term, {file});
    ASSERT_TRUE(e2e::AskToQuit(term)) << term.screenText();
    term.esc();
    term.settle(300);
    EXPECT_EQ(term.screenText().find("Are you sure"), std::string::npos);
    int status = 0;
    // Here a timeout is the success: false means the process had not ended within 200 ms after Esc
    // closed the question.
    EXPECT_FALSE(term.waitExit(&status, 200));
}

TEST(ShellEndToEnd, SigtermEndsWithoutAskingAndRestoresTheTerminal) {
    std::string file = e2e::WriteFile("sigterm.bin", e2e::Counting(64));
    qtest::PtyTerminal term(100, 40);
    e2e::StartQuillon(term, {file});
    // No key follows the signal, so a quit question would be left unanswered and waitExit below
    // would fail.
    ASSERT_TRUE(term.sendSignal(SIGTERM));
    int status = 0;
    ASSERT_TRUE(term.waitExit(&status));
    // Two endings pass: death by a signal, or a normal exit with code 0. An exit with code 1
    // fails.
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    e2e::ExpectTerminalRestored(term);
    EXPECT_EQ(e2e::ReadFile(file), e2e::Counting(64));
}

}  // namespace
