// The real binary in a pseudo-terminal: start-up, the menus, quitting and
// the terminal left as it was found.
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
    ASSERT_TRUE(term.waitForText("Exit")) << term.screenText();
    ASSERT_TRUE(term.waitForText("Go to offset"));
    term.write("x");
    ASSERT_TRUE(term.waitForText("Are you sure you want to quit?")) << term.screenText();
    term.enter();

    int status = 0;
    ASSERT_TRUE(term.waitExit(&status));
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
    EXPECT_FALSE(term.waitExit(&status, 200));
}

TEST(ShellEndToEnd, SigtermEndsWithoutAskingAndRestoresTheTerminal) {
    std::string file = e2e::WriteFile("sigterm.bin", e2e::Counting(64));
    qtest::PtyTerminal term(100, 40);
    e2e::StartQuillon(term, {file});
    ASSERT_TRUE(term.sendSignal(SIGTERM));
    int status = 0;
    ASSERT_TRUE(term.waitExit(&status));
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    e2e::ExpectTerminalRestored(term);
    EXPECT_EQ(e2e::ReadFile(file), e2e::Counting(64));
}

// A job started in the background stops when it first sets the terminal
// up; `kill %1` then sends SIGTERM and SIGCONT.  Putting the terminal back
// from the background must not stop it again, or it never ends.
TEST(ShellEndToEnd, SigtermEndsAJobStoppedInTheBackground) {
    std::string file = e2e::WriteFile("background.bin", e2e::Counting(64));
    int pidPipe[2];
    ASSERT_EQ(pipe(pidPipe), 0);
    qtest::PtyTerminal term(100, 40);
    ASSERT_TRUE(term.startFunction([&] {
        pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);   // a process group of its own, not the terminal's foreground one
            execl(QUILLON_BINARY, QUILLON_BINARY, file.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        [[maybe_unused]] ssize_t sent = write(pidPipe[1], &job, sizeof job);
        int status = 0;
        waitpid(job, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? 0 : 1;
    }));
    pid_t job = 0;
    ASSERT_EQ(read(pidPipe[0], &job, sizeof job), static_cast<ssize_t>(sizeof job));
    close(pidPipe[0]);
    close(pidPipe[1]);
    auto state = [&] {
        std::ifstream stat("/proc/" + std::to_string(job) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        size_t paren = text.rfind(')');
        return paren == std::string::npos || paren + 2 >= text.size() ? '?' : text[paren + 2];
    };
    for (int waited = 0; state() != 'T' && waited < 5000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(state(), 'T');
    kill(job, SIGTERM);
    kill(job, SIGCONT);
    int status = 0;
    ASSERT_TRUE(term.waitExit(&status, 3000)) << "state " << state();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(e2e::ReadFile(file), e2e::Counting(64));
}

}  // namespace
