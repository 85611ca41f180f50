/*
 * Runs a program or a function on a pseudo-terminal and keeps a picture of its screen for tests to
 * query. launch() forks the child; after that readOnce() is the one place that takes its output,
 * and the waiting methods go through it. The bytes go to raw_, where takeTitles() looks for
 * titles, and to libvterm, whose callbacks update the cursor and send answers back through
 * master_. The child is reaped once, by whichever method sees it end first; exited_ and status_
 * pass that on, and master_ at -1 ends the reading loops.
 */
#include "pty_terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

namespace qtest {

namespace {

// Deadlines use the steady clock, so a change of the system time neither shortens nor stretches a
// wait.
uint64_t nowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Encodes one code point: U+00E9 becomes C3 A9, the lead byte from 0xE9 >> 6 = 3 and the second
// from the low six bits, 0x29.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void onOutput(const char* bytes, size_t length, void* user) {
    // The terminal's answers (device reports) go back to the program.
    const auto* answers = static_cast<const PtyTerminal::Answers*>(user);
    if (!answers->on) return;
    // Read through the pointer at each answer, because the callback is registered in the
    // constructor, when master_ is still -1.
    int fd = *answers->fd;
    while (length > 0) {
        ssize_t w = ::write(fd, bytes, length);
        if (w <= 0) return;
        bytes += w;
        length -= static_cast<size_t>(w);
    }
}

}  // namespace

// libvterm calls plain functions with a user pointer, so these static members, as a friend, reach
// the private cursor state.
struct PtyCallbacks {
    static int moveCursor(VTermPos pos, VTermPos, int visible, void* user) {
        auto* t = static_cast<PtyTerminal*>(user);
        t->cursorX_ = pos.col;
        t->cursorY_ = pos.row;
        (void)visible;
        return 1;
    }
    static int termProp(VTermProp prop, VTermValue* value, void* user) {
        auto* t = static_cast<PtyTerminal*>(user);
        // Titles arrive here as well, but takeTitles() handles those.
        if (prop == VTERM_PROP_CURSORVISIBLE) t->cursorVisible_ = value->boolean != 0;
        return 1;
    }
};

namespace {
// The entries are positional: cursor moves and property changes must stay in the third and fourth
// places of libvterm's struct.
const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, PtyCallbacks::moveCursor, PtyCallbacks::termProp, nullptr, nullptr, nullptr, nullptr,
};
}  // namespace

// libvterm keeps pointers to this object and to answers_, so the object must stay where it was
// built. Note that vterm_new() takes rows before columns.
PtyTerminal::PtyTerminal(int cols, int rows) : cols_(cols), rows_(rows) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, onOutput, &answers_);
}

PtyTerminal::~PtyTerminal() {
    // Once exited_ is set the child has been reaped and its pid may belong to another process, so
    // it must not be signalled. Otherwise the kill comes first, so that the blocking waitpid()
    // returns.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
}

// Allows one child per object: pid_ keeps its value after the child ends, so a second launch is
// refused.
bool PtyTerminal::launch(const std::function<void()>& child, const std::vector<std::string>& env) {
    if (pid_ > 0) return false;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols_);
    size.ws_row = static_cast<unsigned short>(rows_);
    // The size goes in with the fork, so the child finds the right dimensions from its first look.
    pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
    if (pid < 0) return false;
    if (pid == 0) {
        // Set before the loop over env, so that an entry there can replace or remove it.
        setenv("TERM", "xterm-256color", 1);
        for (const std::string& entry : env) {
            size_t eq = entry.find('=');
            // An entry without '=' removes the variable. The split is at the first '=', so "A=b=c"
            // sets A to "b=c".
            if (eq == std::string::npos) unsetenv(entry.c_str());
            else setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
        child();
        // Reached in the child when child() returns, for start() when execv() failed. _exit()
        // skips the exit handlers and stdio buffers inherited from the parent.
        _exit(127);
    }
    pid_ = pid;
    // Without O_NONBLOCK, write() would block on a full queue while the child may itself be
    // blocked, waiting for its output to be read.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

bool PtyTerminal::start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    if (argv.empty()) return false;
    return launch(
        [&] {
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            // execv() does not search PATH, so argv[0] has to be a path; the null pointer pushed
            // above ends the list.
            execv(args[0], args.data());
        },
        env);
}

bool PtyTerminal::startFunction(const std::function<int()>& body, const std::vector<std::string>& env) {
    // _exit() keeps the forked copy from returning into the caller's code.
    return launch([&] { _exit(body()); }, env);
}

void PtyTerminal::write(const std::string& bytes) {
    const char* p = bytes.data();
    size_t n = bytes.size();
    // Bounds the wait, so a program that stops reading cannot hang the caller.
    uint64_t until = nowMs() + 5000;
    while (n > 0 && master_ >= 0 && nowMs() < until) {
        ssize_t w = ::write(master_, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
        } else if (w < 0 && errno == EAGAIN) {
            // The terminal's queue is full: wait until the program has taken
            // some of it, reading its output meanwhile (it may be waiting for
            // us to read).  Waiting for output alone would idle while a
            // program that draws nothing is taking the input.
            pollfd pfd{master_, POLLIN | POLLOUT, 0};
            // readOnce() may find the child gone and set master_ to -1, which is why the loop
            // tests it on each round.
            if (poll(&pfd, 1, 10) > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR))) readOnce(0);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

void PtyTerminal::click(int x, int y, int button) {
    // SGR positions count from 1: click(4, 2) sends "0;5;3", with M for the press and m for the
    // release.
    std::string at = std::to_string(button) + ";" + std::to_string(x + 1) + ";" + std::to_string(y + 1);
    // One write: a release that came apart from its press could reach the
    // program after a look that found it idle.
    write("\x1b[<" + at + "M" + "\x1b[<" + at + "m");
}

// What the program has not read yet waits on the terminal's other side.  A
// poll there also hands over bytes the kernel still holds on their way, so
// "nothing to read" means the program took them all.
bool PtyTerminal::waitInputTaken(int timeoutMs) {
    if (master_ < 0 || exited_) return false;
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) return false;
    // Opened for each look only: a descriptor kept open here would keep the
    // terminal up after the program has gone.
    int fd = open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    uint64_t until = nowMs() + static_cast<uint64_t>(timeoutMs);
    bool taken = false;
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        // Zero ready descriptors means that nothing is queued for the program.
        if (poll(&pfd, 1, 0) == 0) {
            taken = true;
            break;
        }
        if (nowMs() >= until || exited_ || master_ < 0) break;
        // Reading lets a program that is blocked on its output get back to its input; the short
        // sleep avoids a busy loop.
        if (!readOnce(1)) poll(nullptr, 0, 1);
    }
    close(fd);
    return taken;
}

// Reads what is there (waiting up to timeoutMs for the first bytes); false
// when nothing came.
bool PtyTerminal::readOnce(int timeoutMs) {
    if (master_ < 0) return false;
    pollfd pfd{master_, POLLIN, 0};
    if (poll(&pfd, 1, timeoutMs) <= 0) return false;
    char buffer[65536];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
        // EIO: the child and every holder of the terminal have gone.
        if (!exited_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        // Closing waits until the child is reaped, since the terminal can be closed by a child
        // that is still running.
        if (exited_) {
            close(master_);
            master_ = -1;
        } else {
            // Here read() fails at once, so without this pause a caller's loop would spin until
            // the child can be reaped.
            poll(nullptr, 0, timeoutMs > 10 ? 10 : timeoutMs);
        }
        return false;
    }
    raw_.append(buffer, static_cast<size_t>(n));
    takeTitles();
    received_ += static_cast<uint64_t>(n);
    // Unlike received_, this count can be set back by resetCounter().
    counter_ += static_cast<uint64_t>(n);
    vterm_input_write(vt_, buffer, static_cast<size_t>(n));
    vterm_screen_flush_damage(screen_);
    return true;
}

// Titles (OSC 2) are read from the bytes themselves: libvterm drops one
// whose sequence is split between two reads.
void PtyTerminal::takeTitles() {
    for (;;) {
        size_t start = raw_.find("\x1b]2;", titleScan_);
        if (start == std::string::npos) {
            // The introducer has four bytes, so at most three of it can be pending: with 10 bytes
            // in raw_ the next search starts at 7.
            titleScan_ = raw_.size() > 3 ? raw_.size() - 3 : 0;   // a start cut short stays in view
            return;
        }
        size_t end = raw_.find_first_of("\x07\x1b", start + 4);
        // A title ends at BEL or at ESC; an ESC that is the last byte so far waits for the one
        // after it.
        if (end == std::string::npos || (raw_[end] == '\x1b' && end + 1 >= raw_.size())) {
            titleScan_ = start;   // the rest is still to come
            return;
        }
        // For "\x1b]2;abc\x07" found at 0, end is 7 and the title is the 3 bytes from 4 on.
        title_ = raw_.substr(start + 4, end - start - 4);
        titleScan_ = end + 1;
    }
}

void PtyTerminal::pump(int ms) {
    uint64_t until = nowMs() + static_cast<uint64_t>(ms);
    for (uint64_t now = nowMs(); now < until && master_ >= 0; now = nowMs())
        readOnce(static_cast<int>(until - now));
}

void PtyTerminal::settle(int quietMs, int timeoutMs) {
    uint64_t until = nowMs() + static_cast<uint64_t>(timeoutMs);
    // The total limit is checked between reads, so the last quiet wait may run past it.
    while (master_ >= 0 && nowMs() < until)
        if (!readOnce(quietMs)) break;
}

bool PtyTerminal::waitForText(const std::string& text, int timeoutMs) {
    uint64_t until = nowMs() + static_cast<uint64_t>(timeoutMs);
    for (;;) {
        // The screen is looked at before the clock, so the last read still counts and a timeout of
        // 0 gives one look.
        if (screenText().find(text) != std::string::npos) return true;
        uint64_t now = nowMs();
        if (now >= until || master_ < 0) return false;
        readOnce(static_cast<int>(std::min<uint64_t>(until - now, 50)));
    }
}

PtyCell PtyTerminal::cellAt(int x, int y) const {
    PtyCell out;
    VTermScreenCell cell{};
    VTermPos pos{y, x};
    // Outside the screen the result is a default PtyCell with empty text.
    if (x < 0 || y < 0 || x >= cols_ || y >= rows_ || !vterm_screen_get_cell(screen_, pos, &cell)) return out;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) appendUtf8(out.text, cell.chars[i]);
    if (cell.width == 1 || cell.width == 2) {
        // Blank cells become spaces, so gaps between words survive in rowText() and can be matched
        // by waitForText().
        if (out.text.empty()) out.text = " ";
    }
    out.bold = cell.attrs.bold;
    out.underline = cell.attrs.underline != 0;
    out.reverse = cell.attrs.reverse;
    out.fgDefault = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
    out.bgDefault = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
    if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !out.fgDefault) out.fgIndex = cell.fg.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !out.bgDefault) out.bgIndex = cell.bg.indexed.idx;
    // The conversion rewrites a colour in place, so it works on copies.
    VTermColor fg = cell.fg, bg = cell.bg;
    vterm_screen_convert_color_to_rgb(screen_, &fg);
    vterm_screen_convert_color_to_rgb(screen_, &bg);
    // Red is the lowest byte: red 0x12, green 0x34, blue 0x56 give 0x00563412.
    out.fg = fg.rgb.red | (fg.rgb.green << 8) | (static_cast<uint32_t>(fg.rgb.blue) << 16);
    out.bg = bg.rgb.red | (bg.rgb.green << 8) | (static_cast<uint32_t>(bg.rgb.blue) << 16);
    return out;
}

// Trailing blanks are kept, and an offset into the result counts bytes, not columns.
std::string PtyTerminal::rowText(int y) const {
    std::string out;
    for (int x = 0; x < cols_; ++x) out += cellAt(x, y).text;
    return out;
}

std::string PtyTerminal::screenText() const {
    std::string out;
    for (int y = 0; y < rows_; ++y) {
        if (y) out += '\n';
        out += rowText(y);
    }
    return out;
}

void PtyTerminal::resize(int cols, int rows) {
    // cellAt() checks its bounds against these, so they must change together with libvterm's grid.
    // Before a launch they also set the size the child starts with.
    cols_ = cols;
    rows_ = rows;
    vterm_set_size(vt_, rows, cols);
    vterm_screen_flush_damage(screen_);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

// The pid_ test matters: kill() with -1 would signal every process this user may signal.
bool PtyTerminal::sendSignal(int sig) { return pid_ > 0 && !exited_ && kill(pid_, sig) == 0; }

bool PtyTerminal::waitStopped(int timeoutMs) {
    uint64_t until = nowMs() + static_cast<uint64_t>(timeoutMs);
    while (pid_ > 0 && !exited_) {
        int status = 0;
        pid_t got = waitpid(pid_, &status, WNOHANG | WUNTRACED);
        if (got == pid_ && WIFSTOPPED(status)) return true;
        if (got == pid_) {
            // This waitpid() has reaped the child, so the end must be recorded here for
            // waitExit(), which could not collect it again.
            exited_ = true;
            status_ = status;
            return false;
        }
        if (nowMs() >= until) return false;
        // Output is drained meanwhile, as a child blocked on a full terminal might not get as far
        // as stopping.
        if (!readOnce(2)) poll(nullptr, 0, 1);
    }
    return false;
}

bool PtyTerminal::waitExit(int* status, int timeoutMs) {
    uint64_t until = nowMs() + static_cast<uint64_t>(timeoutMs);
    // readOnce() or waitStopped() may have reaped the child already; then status_ holds its result
    // and no wait is needed.
    while (!exited_) {
        if (pid_ <= 0) return false;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            exited_ = true;
            break;
        }
        if (nowMs() >= until) return false;
        if (!readOnce(10)) poll(nullptr, 0, 5);
    }
    settle(20, 1000);   // what the child wrote last
    if (status) *status = status_;
    return true;
}

}  // namespace qtest
