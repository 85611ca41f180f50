// The real binary's command line: options that print and exit without
// touching the terminal, refused words, "--", and standard output that is
// not a terminal.  Standard input (and output, unless piped) is a
// pseudo-terminal, so a word taken for a file name would start the full
// screen; standard error is a pipe of its own.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "state/editor_state.h"

namespace {

struct Outcome {
    // Stays -1 if the pipes could not be made, or the program did not start, ran out of time or
    // was ended by a signal.
    int exitCode = -1;
    std::string out, err;   // standard output (from the pipe or the terminal) and standard error
    std::string terminal;   // every byte the terminal received
};

// Takes over the descriptor and closes it. Reading ends when the last write end is closed, so the
// caller must close its own copy first.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// A terminal turns each newline into carriage return and newline on output. Removing the former
// lets the same expected text serve for terminal and pipe.
std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

Outcome RunQuillon(const std::vector<std::string>& words, bool pipeStdout = false) {
    int errPipe[2], outPipe[2];
    // Close-on-exec drops the child's spare pipe ends at execv. The copies made by dup2 do not
    // inherit the flag, so the program keeps its standard streams.
    if (pipe2(errPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0) return {};
    qtest::PtyTerminal term(80, 24);
    std::vector<std::string> argv{QUILLON_BINARY};
    argv.insert(argv.end(), words.begin(), words.end());
    const bool started = term.startFunction([&] {
        dup2(errPipe[1], 2);
        // Without this, standard output stays on the pseudo-terminal and its text is taken from
        // the raw terminal output.
        if (pipeStdout) dup2(outPipe[1], 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only if execv fails; 127 is the shell's code for a command that cannot be found.
        return 127;
    });
    // The parent's write ends have to go, or ReadAll would wait for ever for the end of the data.
    close(errPipe[1]);
    close(outPipe[1]);
    Outcome run;
    int status = 0;
    // The pipes are read only after the exit, so what the program writes to them has to fit into
    // the pipe buffer; otherwise it would block until the time limit.
    if (started && term.waitExit(&status, 5000) && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.terminal = term.rawOutput();
    run.err = ReadAll(errPipe[0]);
    // Read even when output went to the terminal: the text is then empty, but the descriptor gets
    // closed.
    const std::string piped = ReadAll(outPipe[0]);
    run.out = WithoutCarriageReturns(pipeStdout ? piped : run.terminal);
    return run;
}

constexpr char kUsage[] = "Usage: quillon [OPTION]... [FILE]";

struct Case {
    std::vector<std::string> words;
    int exitCode;
    bool onStdout;            // where the text goes: standard output, else standard error
    std::string firstLine;
};

TEST(CommandLine, OptionsPrintAndExitWithoutTouchingTheTerminal) {
    const std::string version = std::string("quillon ") + QUILLON_VERSION;
    // Code 0 goes with printed information, 2 with words that are refused, 1 with a file that
    // cannot be opened. In "-x --help" the bad word comes first and wins. The escape byte must
    // come back as the four visible characters \x1b, not as a raw byte.
    const std::vector<Case> cases = {
        {{"--help"}, 0, true, kUsage},
        {{"-h"}, 0, true, kUsage},
        {{"some.bin", "--help"}, 0, true, kUsage},
        {{"--version"}, 0, true, version},
        {{"-V"}, 0, true, version},
        {{"--bogus"}, 2, false, "quillon: unknown option '--bogus'"},
        {{"-x", "--help"}, 2, false, "quillon: unknown option '-x'"},
        {{"-"}, 2, false, "quillon: unknown option '-'"},
        {{"--help=1"}, 2, false, "quillon: unknown option '--help=1'"},
        {{"a.bin", "b.bin"}, 2, false, "quillon: one file at a time: 'b.bin' is a second file name"},
        {{"--", "a.bin", "-b"}, 2, false, "quillon: one file at a time: '-b' is a second file name"},
        {{"-\x1b[2J"}, 2, false, "quillon: unknown option '-\\x1b[2J'"},
        {{"--undo"}, 2, false, "quillon: option '--undo' needs a FILE"},
        {{"--undo", "/nonexistent/a.bin"}, 1, false, "quillon: /nonexistent/a.bin: No such file or directory"},
        {{"--journal", "/nonexistent/a.bin"}, 1, false, "quillon: /nonexistent/a.bin: No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const std::string& w : c.words) words += " " + w;
        SCOPED_TRACE("quillon" + words);
        const Outcome run = RunQuillon(c.words);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const std::string& text = c.onStdout ? run.out : run.err;
        EXPECT_EQ(FirstLine(text), c.firstLine);
        EXPECT_EQ(c.onStdout ? run.err : run.out, "");   // nothing on the other stream
        // Refused words also bring the usage line. The newlines around it make sure it is a whole
        // line after the error message.
        if (c.exitCode == 2) {
            EXPECT_NE(text.find(std::string("\n") + kUsage + "\n"), std::string::npos) << text;
        }
        // Setting up the full screen takes escape sequences, so a terminal that received no escape
        // byte was left alone.
        EXPECT_EQ(run.terminal.find('\x1b'), std::string::npos) << "the terminal was touched";
    }
}

TEST(CommandLine, HelpNamesTheKeysTheWayOutAndTheEnvironment) {
    // With output piped, help still has to work, and nothing may reach the terminal.
    const Outcome run = RunQuillon({"--help"}, /*pipeStdout=*/true);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.terminal, "");
    for (const char* text : {"--version", "Alt+F4", "File > Exit", "F10", "QUILLON_WINVER", "ESCDELAY",
                             "COLORTERM", "TERM"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    }
}

// A file name alone asks for the full screen, which cannot run with output in a pipe; the program
// has to say so on standard error and exit with 1.
TEST(CommandLine, OutputThatIsNoTerminalIsRefusedWithTheUsualMessage) {
    const Outcome run = RunQuillon({"some.bin"}, /*pipeStdout=*/true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(FirstLine(run.err), "quillon: standard input and output must be a terminal");
    EXPECT_EQ(run.out, "");
}

TEST(CommandLine, DoubleDashOpensAFileWhoseNameStartsWithADash) {
    const std::string dir = e2e::TempPath("dash");
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(qtest::WriteHostFile(dir + "/-x", e2e::Counting(100)));
    qtest::PtyTerminal term(100, 30);
    ASSERT_TRUE(term.startFunction([&] {
        // The file has to be named as a bare "-x", since a path in front would hide the dash;
        // hence the change of directory. Code 126 tells its failure from the 127 of a failed
        // execl.
        if (chdir(dir.c_str()) != 0) return 126;
        // The cast matters: execl takes variable arguments, and its end marker must be passed as a
        // pointer.
        execl(QUILLON_BINARY, QUILLON_BINARY, "--", "-x", static_cast<char*>(nullptr));
        return 127;
    }));
    ASSERT_TRUE(term.waitForText("Offset:")) << term.screenText();
    EXPECT_TRUE(term.waitForText("-x (100 bytes)")) << term.screenText();
    term.write("\x1b[1;3S");   // Alt+F4, then OK
    ASSERT_TRUE(term.waitForText("Are you sure you want to quit?")) << term.screenText();
    term.enter();
    int status = 0;
    ASSERT_TRUE(term.waitExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    e2e::ExpectTerminalRestored(term);
}

}  // namespace

namespace {

// The one version number of the build is the one the About box and the man
// page show.
TEST(CommandLine, VersionAgreesWithTheAboutBoxAndTheManPage) {
    const std::string version = QUILLON_VERSION;
    EXPECT_TRUE(std::string(editor.versionCaption).ends_with("Version " + version)) << editor.versionCaption;
    std::ifstream page(QUILLON_SOURCE_DIR "/quillon.1");
    std::string header;
    // Only the first line of the page is read, so the title has to be there. The quotes in the
    // search keep a longer number that starts with the same digits from matching.
    std::getline(page, header);
    EXPECT_NE(header.find("\"Quillon " + version + "\""), std::string::npos) << header;
}

}  // namespace
