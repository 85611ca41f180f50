// How the terminal is left: in a terminal taller than 24 rows, the lines a
// shell prints after Quillon has ended use every row with plain attributes
// and a visible cursor, however it ended; the terminals it cannot drive are
// refused before anything is drawn.
#include <csignal>
#include <sys/wait.h>

#include "e2e_support.h"

namespace {

// Quillon under a shell that prints 50 lines once it has ended.
void StartUnderShell(qtest::PtyTerminal& term, const std::string& file) {
    std::string script = "\"$0\" \"$1\"; i=1; while [ $i -le 50 ]; do echo line$i; i=$((i+1)); done; sleep 5";
    ASSERT_TRUE(term.start({"/bin/sh", "-c", script, QUILLON_BINARY, file}));
    ASSERT_TRUE(term.waitForText("Offset:")) << term.screenText();
    term.settle();
}

void QuitAndExpectAPlainShell(qtest::PtyTerminal& term) {
    ASSERT_TRUE(e2e::AskToQuit(term)) << term.screenText();
    term.enter();
    ASSERT_TRUE(term.waitForText("line50")) << term.screenText();
    term.settle();
    // The whole screen scrolls: the last line on the row above the cursor's,
    // the last row; no scroll region is left over.
    EXPECT_EQ(term.rowText(38).rfind("line50", 0), 0u) << term.screenText();
    EXPECT_EQ(term.rowText(0).rfind("line12", 0), 0u) << term.screenText();
    qtest::PtyCell cell = term.cellAt(0, 38);
    EXPECT_TRUE(cell.fgDefault && cell.bgDefault);
    EXPECT_FALSE(cell.bold || cell.underline || cell.reverse);
    EXPECT_TRUE(term.cursorVisible());
    e2e::ExpectTerminalRestored(term);
}

TEST(TerminalEndToEnd, QuitRightAfterStartLeavesThePlainTerminal) {
    std::string file = e2e::WriteFile("plain.bin", e2e::Counting(4096));
    qtest::PtyTerminal term(100, 40);
    StartUnderShell(term, file);
    QuitAndExpectAPlainShell(term);
}

TEST(TerminalEndToEnd, QuitAfterScrollingLeavesThePlainTerminal) {
    std::string file = e2e::WriteFile("scrolled.bin", e2e::Counting(4096));
    qtest::PtyTerminal term(100, 40);
    StartUnderShell(term, file);
    term.down();
    term.down();
    ASSERT_TRUE(e2e::WaitForRowStart(term, e2e::kFirstHexRow, "00000020")) << term.screenText();
    QuitAndExpectAPlainShell(term);
}

TEST(TerminalEndToEnd, QuitAfterSuspendAndContinueLeavesThePlainTerminal) {
    std::string file = e2e::WriteFile("suspended.bin", e2e::Counting(4096));
    qtest::PtyTerminal term(100, 40);
    StartUnderShell(term, file);
    term.down();
    ASSERT_TRUE(e2e::WaitForRowStart(term, e2e::kFirstHexRow, "00000010")) << term.screenText();
    // The shell and Quillon form the terminal's process group.
    ASSERT_EQ(kill(-term.pid(), SIGTSTP), 0);
    term.settle(200);
    EXPECT_TRUE(term.cursorVisible());
    ASSERT_EQ(kill(-term.pid(), SIGCONT), 0);
    ASSERT_TRUE(term.waitForText("Offset:")) << term.screenText();
    QuitAndExpectAPlainShell(term);
}

// A terminal without an alternate screen (the Linux console) is left blank
// for the shell: nothing of the last frame stays under its next lines.
TEST(TerminalEndToEnd, QuitWithoutAnAlternateScreenLeavesABlankScreen) {
    std::string file = e2e::WriteFile("console.bin", e2e::Counting(4096));
    qtest::PtyTerminal term(100, 40);
    ASSERT_TRUE(term.start({"/bin/sh", "-c", "\"$0\" \"$1\"; echo after; sleep 5", QUILLON_BINARY, file},
                           {"TERM=linux"}));
    ASSERT_TRUE(term.waitForText("Offset:")) << term.screenText();
    term.settle();
    ASSERT_TRUE(e2e::AskToQuit(term)) << term.screenText();
    term.enter();
    ASSERT_TRUE(term.waitForText("after")) << term.screenText();
    term.settle();
    EXPECT_EQ(term.rowText(0).rfind("after", 0), 0u) << term.screenText();
    for (int row = 1; row < 40; ++row)
        EXPECT_EQ(term.rowText(row).find_first_not_of(' '), std::string::npos) << "row " << row << "\n" << term.screenText();
}

// A resize sends one frame, laid out at the new size: nothing of the old
// layout is drawn first.
TEST(TerminalEndToEnd, AResizeIsOneFrameAtTheNewSize) {
    std::string file = e2e::WriteFile("resize.bin", e2e::Counting(4096));
    qtest::PtyTerminal term(80, 24);
    e2e::StartQuillon(term, {file});
    size_t mark = term.rawOutput().size();
    term.resize(100, 40);
    ASSERT_TRUE(term.waitForText("00000230")) << term.screenText();
    term.settle(200);
    std::string frame = term.rawOutput().substr(mark);
    size_t clears = 0;
    for (size_t at = frame.find("\x1b[2J"); at != std::string::npos; at = frame.find("\x1b[2J", at + 1)) ++clears;
    EXPECT_EQ(clears, 1u);
    EXPECT_LT(frame.size(), 5000u);
    EXPECT_NE(term.rowText(0).find("Quillon"), std::string::npos);
    EXPECT_EQ(term.cellAt(99, 2).text, "\u25B2") << term.screenText();   // the bar at the new right edge
}

// Many terminals take xterm's name without its side margins: they are
// asked for and used only when the terminal says it has them.
TEST(TerminalEndToEnd, SideMarginsOnlyWhenTheTerminalSaysItHasThem) {
    for (bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "the terminal answers" : "the terminal answers nothing");
        std::string file = e2e::WriteFile("margins.bin", e2e::Counting(4096));
        qtest::PtyTerminal term(100, 40);
        term.answerQueries(answers);
        e2e::StartQuillon(term, {file});
        for (int i = 0; i < 3; ++i) term.down();
        ASSERT_TRUE(e2e::WaitForRowStart(term, e2e::kFirstHexRow, "00000030")) << term.screenText();
        term.settle();
        const std::string& out = term.rawOutput();
        EXPECT_NE(out.find("\x1b[?69$p"), std::string::npos);
        EXPECT_EQ(out.find("\x1b[?69h") != std::string::npos, answers);
        EXPECT_EQ(term.cellAt(99, 2).text, "\u25B2") << term.screenText();
    }
}

// Meta and Alt send Esc-prefixed keys while Quillon runs, and no longer after.
TEST(TerminalEndToEnd, MetaModesAreOnWhileRunningAndOffAfter) {
    std::string file = e2e::WriteFile("meta.bin", e2e::Counting(64));
    qtest::PtyTerminal term(100, 40);
    e2e::StartQuillon(term, {file});
    const std::string& out = term.rawOutput();
    size_t on1036 = out.find("\x1b[?1036h"), on1039 = out.find("\x1b[?1039h");
    ASSERT_NE(on1036, std::string::npos);
    ASSERT_NE(on1039, std::string::npos);
    EXPECT_EQ(out.find("\x1b[?1036l"), std::string::npos);
    term.alt('f');   // an Esc-prefixed Alt+F opens the File menu
    ASSERT_TRUE(term.waitForText("Exit")) << term.screenText();
    ASSERT_TRUE(term.sendSignal(SIGTERM));
    ASSERT_TRUE(term.waitExit(nullptr));
    size_t off1039 = out.rfind("\x1b[?1039l"), off1036 = out.rfind("\x1b[?1036l");
    ASSERT_NE(off1039, std::string::npos);
    ASSERT_NE(off1036, std::string::npos);
    EXPECT_GT(off1039, out.rfind("\x1b[?1039h"));
    EXPECT_LT(off1039, off1036);   // in the reverse order
}

// A terminal that cannot place the cursor, or an unknown one, is refused
// with one line on stderr, exit code 1 and not one control sequence.
TEST(TerminalEndToEnd, TerminalsWithoutCursorAddressingAreRefused) {
    std::string file = e2e::WriteFile("dumb.bin", e2e::Counting(64));
    struct Case {
        const char* term;
        const char* message;
    };
    for (Case c : {Case{"dumb", "cannot move the cursor"}, Case{"no-such-terminal-type", "not known"}}) {
        qtest::PtyTerminal term(100, 40);
        ASSERT_TRUE(term.start({QUILLON_BINARY, file}, {std::string("TERM=") + c.term}));
        int status = 0;
        ASSERT_TRUE(term.waitExit(&status)) << c.term;
        term.settle(50);
        ASSERT_TRUE(WIFEXITED(status)) << c.term;
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.term;
        EXPECT_NE(term.rawOutput().find(c.message), std::string::npos) << c.term << ": " << term.rawOutput();
        EXPECT_EQ(term.rawOutput().find('\x1b'), std::string::npos) << c.term;
    }
}

}  // namespace
