// Shared pieces of the end-to-end tests: the binary, sample files and the
// checks on how the terminal was left.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pty_terminal.h"
#include "support/test_files.h"

namespace e2e {

// A path in a directory of this test process's own, made under the
// temporary directory with a name no other process has (a process id may
// be one a killed run left behind); the directory and everything in it are
// removed when the process ends.
inline std::string TempPath(const std::string& name) {
    // Never destroyed: the removal at exit may run after static destructors.
    static const std::string* const base = [] {
        std::string dir = ::testing::TempDir();
        if (!dir.empty() && dir.back() != '/') dir += '/';
        auto* made = new std::string(dir + "quillon_e2e_XXXXXX");
        if (!::mkdtemp(made->data())) {
            std::fprintf(stderr, "cannot make a directory like %s\n", made->c_str());
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*base, ignored);
        });
        return made;
    }();
    return *base + "/" + name;
}

// A file holding `bytes`.
inline std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = TempPath(name);
    EXPECT_TRUE(qtest::WriteHostFile(path, bytes)) << path;
    return path;
}

inline std::vector<uint8_t> Counting(size_t n) { return qtest::CountingBytes(n); }
inline std::vector<uint8_t> ReadFile(const std::string& path) { return qtest::ReadHostFile(path); }

// Starts Quillon on the arguments and waits for its first screen.
inline void StartQuillon(qtest::PtyTerminal& term, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv{QUILLON_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // Save journals go to the test's own directory; `env` may say otherwise.
    std::vector<std::string> environment{"XDG_STATE_HOME=" + TempPath("state")};
    environment.insert(environment.end(), env.begin(), env.end());
    ASSERT_TRUE(term.start(argv, environment));
    ASSERT_TRUE(term.waitForText("Offset:")) << term.screenText();
    term.settle();
}

// Waits until the terminal's title holds the text: titles are sent with the
// frames, at most about 60 a second, so one may follow the screen a little.
inline bool WaitForTitle(qtest::PtyTerminal& term, const std::string& text, int timeoutMs = 5000) {
    for (int waited = 0; term.title().find(text) == std::string::npos; waited += 20) {
        if (waited >= timeoutMs) return false;
        term.pump(20);
    }
    return true;
}

// Waits until text row y begins with the text (a key's answer may take a
// moment on a loaded machine).
inline bool WaitForRowStart(qtest::PtyTerminal& term, int y, const std::string& start, int timeoutMs = 5000) {
    for (int waited = 0; term.rowText(y).rfind(start, 0) != 0; waited += 20) {
        if (waited >= timeoutMs) return false;
        term.pump(20);
    }
    return true;
}

// Waits until the screen no longer shows the text: a frame may follow what
// a key did (a file written) by a little.
inline bool WaitWhileText(qtest::PtyTerminal& term, const std::string& text, int timeoutMs = 5000) {
    for (int waited = 0; term.screenText().find(text) != std::string::npos; waited += 20) {
        if (waited >= timeoutMs) return false;
        term.pump(20);
    }
    return true;
}

// Waits until the file holds the bytes: a save flushes its journal and the
// file to the disk once the question is answered, which on a loaded machine
// may outlast a quiet terminal.  The screen without the question is painted
// after the save (WaitWhileText).
inline bool WaitForFile(qtest::PtyTerminal& term, const std::string& path, const std::vector<uint8_t>& bytes,
                        int timeoutMs = 5000) {
    for (int waited = 0; ReadFile(path) != bytes; waited += 20) {
        if (waited >= timeoutMs) return false;
        term.pump(20);
    }
    return true;
}

// The text row that shows hex line k of the page (caption, menu bar and
// status row come first).
constexpr int kFirstHexRow = 3;

// Go to offset `hex` (File > Go to offset) and waits for its row on top.
inline bool GoTo(qtest::PtyTerminal& term, const std::string& hex) {
    term.alt('f');
    if (!term.waitForText("Go to offset")) return false;
    term.write("g");
    if (!term.waitForText("position:")) return false;
    term.write(hex + "\r");
    return WaitForRowStart(term, kFirstHexRow, std::string(8 - hex.size(), '0') + hex);
}

// Asks to quit (Alt+F4) and waits for the question.
inline bool AskToQuit(qtest::PtyTerminal& term) {
    term.write("\x1b[1;3S");   // Alt+F4
    return term.waitForText("Are you sure you want to quit?");
}

// Every mode the program switched on was switched off again.
inline void ExpectTerminalRestored(const qtest::PtyTerminal& term) {
    const std::string& out = term.rawOutput();
    for (const char* off : {"\x1b[?1049l", "\x1b[?1000l", "\x1b[?1002l", "\x1b[?1006l", "\x1b[?1004l",
                            "\x1b[?2004l", "\x1b[?1036l", "\x1b[?1039l", "\x1b[r", "\x1b[?25h"}) {
        EXPECT_NE(out.rfind(off), std::string::npos) << "missing reset " << (off + 1);
    }
}

// Edit mode, from the keyboard: F10 selects the menu bar, the mode item is
// its fifth item.
inline void EnterEditMode(qtest::PtyTerminal& term) {
    term.f10();
    term.settle();
    for (int i = 0; i < 4; ++i) term.right();
    term.enter();
    ASSERT_TRUE(term.waitForText("EDIT")) << term.rowText(1);
}

}  // namespace e2e
