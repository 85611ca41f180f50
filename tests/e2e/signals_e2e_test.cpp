// The real binary in a pseudo-terminal under signals: every signal that ends
// the process leaves the terminal as it was found, the ignored ones change
// nothing, Ctrl+Z stops the process until it is continued, and a stopped
// job still ends when the shell kills it.
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e_support.h"

namespace {

// The modes switched off in the output that followed `from`.
void ExpectRestoredSince(const qtest::PtyTerminal& term, size_t from, const char* what) {
    std::string tail = term.rawOutput().substr(from);
    for (const char* off : {"\x1b[?1049l", "\x1b[?1000l", "\x1b[?1002l", "\x1b[?1006l", "\x1b[?1004l",
                            "\x1b[?2004l"}) {
        EXPECT_NE(tail.find(off), std::string::npos) << what << ": missing reset " << (off + 1);
    }
    EXPECT_TRUE(term.cursorVisible()) << what;
}

// The process state letter from /proc (R, S, T, ...), or 0 once it is gone.
char ProcessState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// Waits for the process (on the terminal) to be in the state.
bool WaitForState(qtest::PtyTerminal& term, pid_t pid, char state, int timeoutMs = 5000) {
    for (int waited = 0; ProcessState(pid) != state; waited += 20) {
        if (waited >= timeoutMs) return false;
        term.pump(20);
    }
    return true;
}

TEST(SignalsEndToEnd, TerminatingSignalsRestoreTheTerminalAndEndWithTheSignal) {
    std::string file = e2e::WriteFile("signals.bin", e2e::Counting(64));
    for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPROF, SIGVTALRM, SIGHUP}) {
        qtest::PtyTerminal term(100, 30);
        e2e::StartQuillon(term, {file});
        size_t before = term.rawOutput().size();
        ASSERT_TRUE(term.sendSignal(sig));
        int status = 0;
        ASSERT_TRUE(term.waitExit(&status)) << strsignal(sig);
        term.settle(50, 500);
        ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(sig);
        EXPECT_EQ(WTERMSIG(status), sig);
        ExpectRestoredSince(term, before, strsignal(sig));
        EXPECT_EQ(e2e::ReadFile(file), e2e::Counting(64));
    }
}

TEST(SignalsEndToEnd, PipeAndFileSizeSignalsAreIgnored) {
    std::string file = e2e::WriteFile("ignored.bin", e2e::Counting(64));
    qtest::PtyTerminal term(100, 30);
    e2e::StartQuillon(term, {file});
    ASSERT_TRUE(term.sendSignal(SIGPIPE));
    ASSERT_TRUE(term.sendSignal(SIGXFSZ));
    int status = 0;
    EXPECT_FALSE(term.waitExit(&status, 300));
    EXPECT_TRUE(e2e::AskToQuit(term)) << term.screenText();   // still answering
}

TEST(SignalsEndToEnd, CtrlZStopsAndContinueRepaintsEverything) {
    std::string file = e2e::WriteFile("suspend.bin", e2e::Counting(64));
    qtest::PtyTerminal term(100, 30);
    e2e::StartQuillon(term, {file});
    size_t before = term.rawOutput().size();
    term.write("\x1a");
    ASSERT_TRUE(WaitForState(term, term.pid(), 'T')) << "state " << ProcessState(term.pid());
    term.settle(50, 1000);
    ExpectRestoredSince(term, before, "stopped");
    EXPECT_EQ(term.screenText().find("Offset:"), std::string::npos) << "still on the program's screen";

    ASSERT_TRUE(term.sendSignal(SIGCONT));
    ASSERT_TRUE(term.waitForText("Offset:")) << term.screenText();
    ASSERT_TRUE(term.waitForText("00000030")) << term.screenText();
    EXPECT_NE(term.rowText(1).find("File"), std::string::npos);
    EXPECT_NE(term.rowText(0).find("Quillon"), std::string::npos);
    // The keyboard is ours again.
    EXPECT_TRUE(e2e::AskToQuit(term)) << term.screenText();
    term.enter();
    int status = 0;
    ASSERT_TRUE(term.waitExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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

// `kill %1` on a stopped job sends SIGTERM and SIGCONT: the job ends, and
// puts the terminal back only if it still holds it (a stop it could not
// catch), never over the shell's screen when it is already back or was
// never taken.
TEST(SignalsEndToEnd, SigtermEndsAStoppedJobAndPutsBackOnlyATerminalItHolds) {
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
        ASSERT_TRUE(WaitForState(term, job, 'T')) << "state " << ProcessState(job);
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
