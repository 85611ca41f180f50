// The real binary in a pseudo-terminal under signals: every signal that ends
// the process leaves the terminal as it was found, the ignored ones change
// nothing, and Ctrl+Z stops the process until it is continued.
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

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

bool WaitForState(qtest::PtyTerminal& term, char state, int timeoutMs = 5000) {
    for (int waited = 0; ProcessState(term.pid()) != state; waited += 20) {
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
    ASSERT_TRUE(WaitForState(term, 'T')) << "state " << ProcessState(term.pid());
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

}  // namespace
