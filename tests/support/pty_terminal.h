// A program in a pseudo-terminal, its output read by libvterm: for end-to-end
// tests and benchmarks (no test framework in here).  Everything runs on the
// caller's thread: output is read while pump(), waitForText() or waitExit()
// run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace qtest {

struct PtyCell {
    std::string text;        // UTF-8; "" for the right half of a wide character
    uint32_t fg = 0;         // 0x00BBGGRR, as the terminal would show it
    uint32_t bg = 0;
    int fgIndex = -1;        // the palette index sent, or -1 (default or RGB)
    int bgIndex = -1;
    bool fgDefault = false;
    bool bgDefault = false;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
};

class PtyTerminal {
public:
    PtyTerminal(int cols = 100, int rows = 40);
    ~PtyTerminal();   // kills a child that still runs
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Starts argv[0] with argv; env entries are "NAME=value" added to (or
    // replacing in) this process's environment.  TERM defaults to
    // xterm-256color unless env sets it.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
    // Runs body in a forked child on the terminal; its return is the exit code.
    bool startFunction(const std::function<int()>& body, const std::vector<std::string>& env = {});

    // Input, as a terminal sends it.
    void write(const std::string& bytes);
    void alt(char letter) { write(std::string("\x1b") + letter); }
    void f10() { write("\x1b[21~"); }
    void f3() { write("\x1bOR"); }
    void enter() { write("\r"); }
    void esc() { write("\x1b"); }
    void up() { write("\x1b[A"); }
    void down() { write("\x1b[B"); }
    void right() { write("\x1b[C"); }
    void left() { write("\x1b[D"); }
    void pageUp() { write("\x1b[5~"); }
    void pageDown() { write("\x1b[6~"); }
    void click(int x, int y, int button = 0);   // SGR press and release at a cell (0-based)
    // Waits (reading output meanwhile) until the program has read every
    // byte sent to it; true if it did within timeoutMs.  A key's effect may
    // still be on its way, but nothing sent is left for the program to find
    // later.
    bool waitInputTaken(int timeoutMs = 5000);

    // Reads output for ms milliseconds (or until the child has gone).
    void pump(int ms);
    // Reads until no output arrives for quietMs, or timeoutMs in all.
    void settle(int quietMs = 100, int timeoutMs = 5000);
    bool waitForText(const std::string& text, int timeoutMs = 5000);

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    std::string rowText(int y) const;
    std::string screenText() const;   // rows joined by '\n'
    PtyCell cellAt(int x, int y) const;
    int cursorX() const { return cursorX_; }
    int cursorY() const { return cursorY_; }
    bool cursorVisible() const { return cursorVisible_; }
    std::string title() const { return title_; }

    // Off: the terminal sends no answers to the program's queries, as a
    // terminal does that knows none of them.
    void answerQueries(bool on) { answers_.on = on; }
    struct Answers {
        const int* fd;   // the master side, where answers go
        bool on = true;
    };

    void resize(int cols, int rows);   // the kernel sends SIGWINCH
    bool sendSignal(int sig);
    // True when the child ended within timeoutMs; *status as from waitpid.
    bool waitExit(int* status, int timeoutMs = 5000);
    // True when the child stopped (by a signal) within timeoutMs; its
    // output is read meanwhile.
    bool waitStopped(int timeoutMs = 5000);
    // Whether the child has ended (as far as this terminal has seen).
    bool exited() const { return exited_; }
    pid_t pid() const { return pid_; }

    uint64_t bytesReceived() const { return received_; }
    const std::string& rawOutput() const { return raw_; }
    void resetCounter() { counter_ = 0; }
    uint64_t counter() const { return counter_; }

private:
    bool launch(const std::function<void()>& child, const std::vector<std::string>& env);
    bool readOnce(int timeoutMs);
    void takeTitles();
    friend struct PtyCallbacks;

    int cols_, rows_;
    int master_ = -1;
    Answers answers_{&master_};
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::string raw_;
    uint64_t received_ = 0;
    uint64_t counter_ = 0;
    int cursorX_ = 0, cursorY_ = 0;
    bool cursorVisible_ = true;
    std::string title_;
    size_t titleScan_ = 0;   // where the next title is looked for in raw_
};

}  // namespace qtest
