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

// Quillon as a shell with job control runs it: in a process group of its
// own, in the foreground or not.  The shell takes the terminal back when the
// job stops and reports how the job ended: 0 when SIGTERM ended it.
pid_t StartJob(qtest::PtyTerminal& term, const std::string& file, bool foreground) {
    int pidPipe[2];
    if (pipe(pidPipe) != 0) return -1;
    bool started = term.startFunction([&] {
        signal(SIGTTOU, SIG_IGN);   // a shell moves the terminal between groups
        pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            if (foreground) tcsetpgrp(0, getpid());
            signal(SIGTTOU, SIG_DFL);
            execl(QUILLON_BINARY, QUILLON_BINARY, file.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(job, job);
        if (foreground) tcsetpgrp(0, job);
        [[maybe_unused]] ssize_t sent = write(pidPipe[1], &job, sizeof job);
        int status = 0;
        while (waitpid(job, &status, WUNTRACED) == job && WIFSTOPPED(status)) tcsetpgrp(0, getpgrp());
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? 0 : 1;
    });
    pid_t job = -1;
    if (!started || read(pidPipe[0], &job, sizeof job) != static_cast<ssize_t>(sizeof job)) job = -1;
    close(pidPipe[0]);
    close(pidPipe[1]);
    return job;
}

char ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    size_t paren = text.rfind(')');
    return paren == std::string::npos || paren + 2 >= text.size() ? '?' : text[paren + 2];
}

bool WaitUntilStopped(pid_t pid) {
    for (int waited = 0; waited < 5000; waited += 10) {
        if (ProcessState(pid) == 'T') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// `kill %1` on a stopped job sends SIGTERM and SIGCONT: the job ends, and
// puts the terminal back only if it still holds it (a stop it could not
// catch), never over the shell's screen when it is already back or was
// never taken.
TEST(ShellEndToEnd, SigtermEndsAStoppedJobAndPutsBackOnlyATerminalItHolds) {
    struct Case {
        const char* name;
        bool foreground;
        int stop;           // how the job is stopped, once it shows the file
        bool putsBack;
    };
    const Case cases[] = {
        {"started in the background", false, 0, false},
        {"stopped with Ctrl+Z", true, SIGTSTP, false},
        {"stopped with SIGSTOP", true, SIGSTOP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = e2e::WriteFile("job.bin", e2e::Counting(64));
        qtest::PtyTerminal term(100, 40);
        pid_t job = StartJob(term, file, c.foreground);
        ASSERT_GT(job, 0);
        if (c.foreground) {
            ASSERT_TRUE(term.waitForText("Offset:")) << term.screenText();
            term.settle();
            kill(job, c.stop);
        }
        ASSERT_TRUE(WaitUntilStopped(job));
        term.settle(100);
        const size_t mark = term.rawOutput().size();
        kill(job, SIGTERM);
        kill(job, SIGCONT);
        int status = 0;
        ASSERT_TRUE(term.waitExit(&status, 3000)) << "state " << ProcessState(job);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        term.settle(50);
        EXPECT_EQ(term.rawOutput().find("\x1b[?1049l", mark) != std::string::npos, c.putsBack);
        EXPECT_EQ(e2e::ReadFile(file), e2e::Counting(64));
    }
}

}  // namespace
