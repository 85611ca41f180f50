// The process's entry: its options first, then the program on the terminal
// driver.  Options that only print (help, version) never touch the terminal.
#include <cstdio>
#include <new>
#include <system_error>

#include "display/terminal_driver.h"
#include "runtime/journal_commands.h"
#include "runtime/options.h"
#include "runtime/startup.h"

namespace {

constexpr const char* kUsageLine = "Usage: quillon [OPTION]... [FILE]";

// Declared ahead because the table needs their addresses while PrintHelp itself prints the table.
int PrintHelp(const char*);
int PrintVersion(const char*);
// Fits the command to the table's `run` signature, which has no room for the streams; its result
// becomes the exit code.
int UndoLastSave(const char* file) { return qsys::RunUndoCommand(file, stdout, stderr); }
int ListSaves(const char* file) { return qsys::RunJournalCommand(file, stdout, stderr); }

// The parser and the help text both read this table, so an entry added here is recognised and
// shown at once. Help lists the entries in this order.
constexpr qsys::CommandOption kOptions[] = {
    {"-h", "--help", nullptr, "show this help and exit", PrintHelp},
    {"-V", "--version", nullptr, "show the version and exit", PrintVersion},
    {nullptr, "--undo", "FILE", "take back the newest save of FILE and exit", UndoLastSave},
    {nullptr, "--journal", "FILE", "list the saves of FILE that can be taken back and exit", ListSaves},
};

int PrintHelp(const char*) {
    std::printf("%s\n", kUsageLine);
    std::fputs(
        "A hex viewer and in-place byte editor for the terminal, with a classic\n"
        "windowed interface. FILE opens as a hex dump; without it the Open file\n"
        "dialog comes first. Bytes are overwritten in place and written only after\n"
        "\"Do you want to save the changes?\"; a file's length never changes.\n"
        "\n"
        "Options:\n",
        stdout);
    qsys::PrintOptionLines(stdout, kOptions);
    std::fputs(
        "  --                   end of options: 'quillon -- -x' opens the file named -x\n"
        "\n"
        "Keys to start with:\n"
        "  arrows, Page Up, Page Down, Home, End   move through the file\n"
        "  F10, or Alt and the underlined letter   the menus: File, Edit, Search, Help\n"
        "  File > Go to offset                     jump to an offset (hex, dec or oct)\n"
        "  Search > Find, then F3                  find bytes or text, then the next one\n"
        "  the VIEW lamp on the menu bar           edit mode: type hex digits or text\n"
        "  Ctrl+S                                  save the changes made in edit mode\n"
        "  Shift+arrows, Ctrl+C, Ctrl+V            select and copy; paste in edit mode\n"
        "  Help > Help                             the full help\n"
        "To quit: Ctrl+Q, Alt+F4 or File > Exit, then Enter to confirm.\n"
        "\n"
        "Environment:\n"
        "  TERM            the terminal type, looked up in terminfo\n"
        "  COLORTERM       truecolor or 24bit: the terminal shows 24-bit colour\n"
        "  ESCDELAY        milliseconds that tell a lone Esc from Alt (default 25)\n"
        "  QUILLON_WINVER  the system version reported, e.g. 3.10 for 8.3 names only\n"
        "  XDG_STATE_HOME  where the save journals and drafts go (default ~/.local/state)\n"
        "\n"
        "See quillon(1) for more.\n",
        stdout);
    // Output to a file or pipe is buffered, so a full disk may show only at the flush; without it
    // the command could return 0 with its text lost. ferror catches a write that failed earlier.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

int PrintVersion(const char*) {
    std::printf("quillon %s\n", QUILLON_VERSION);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

int RunOnTerminal(const char* programName, const char* file) {
    qsys::display::TerminalDriver driver;
    // Returning here keeps RunProgram from ever seeing a driver that failed to start.
    if (!driver.ok()) return 1;   // the driver has said why on stderr
    // Laid out like main's own argv, with a null at the end. Without a file the null moves up to
    // index 1, which agrees with the count of 1 passed below.
    const char* argv[] = {programName, file, nullptr};
    int code = qsys::RunProgram(driver, file ? 2 : 1, argv);
    // Reached only on a normal return. When RunProgram throws, the driver's destructor runs during
    // unwinding, before main's handlers print.
    driver.shutdown();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const char* const* words = argv;
    // A process can be started with no arguments at all, not even its name. With argc 0 the count
    // is 0 and the pointer is not advanced; with argc 3 the span holds the two words from argv[1].
    const size_t wordCount = argc > 1 ? static_cast<size_t>(argc - 1) : 0;
    const qsys::ParsedArguments parsed = qsys::ParseArguments({words + (argc > 0 ? 1 : 0), wordCount}, kOptions);
    switch (parsed.outcome) {
    case qsys::ParsedArguments::Outcome::RunOption:
        // Returns before any TerminalDriver exists, so --undo and --journal also work without a
        // usable terminal. `parsed` lives until main ends, which keeps the argument's text valid
        // during the call.
        return parsed.option->run(parsed.argument.c_str());
    case qsys::ParsedArguments::Outcome::Error:
        std::fprintf(stderr, "quillon: %s\n%s\nTry 'quillon --help' for more information.\n",
                     parsed.error.c_str(), kUsageLine);
        // Exit code 2 is for words that could not be understood; a failure to start gives 1.
        return 2;
    case qsys::ParsedArguments::Outcome::OpenFile:
        break;
    }
    // Too little memory to start (an address-space limit, say) ends with a
    // line that says so; the driver has put the terminal back by then.
    try {
        // The name falls back to a fixed one when argv[0] is missing, and a null file tells
        // RunOnTerminal that none was named.
        return RunOnTerminal(argc > 0 && argv[0] ? argv[0] : "quillon", parsed.file ? parsed.file->c_str() : nullptr);
    } catch (const std::bad_alloc&) {
        std::fputs("quillon: not enough memory\n", stderr);
    } catch (const std::system_error& error) {
        // The standard library throws system_error when, for example, a thread cannot be created.
        std::fprintf(stderr, "quillon: cannot start: %s\n", error.what());
    }
    return 1;
}
