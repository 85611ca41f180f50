// The terminal driver.  ncursesw keeps the screen (its diffing and line
// scrolling keep the output small) and writes into the output pump; input
// bytes are read from standard input here and decoded by InputDecoder.
#include "terminal_driver.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
#undef lines
#undef columns

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <map>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "input_decoder.h"
#include "terminal_colors.h"
#include "terminal_output.h"
#include "terminal_signals.h"
#include "utf8.h"

namespace qsys::display {

namespace {

constexpr uint64_t kFrameIntervalMs = 16;   // about 60 frames a second
constexpr uint64_t kBusyRetryMs = 2;        // output still queued: look again soon
constexpr int kMaxColumns = 4095;
constexpr int kMaxRows = 2047;
constexpr size_t kMaxTitleChars = 256;

// The modes we switch on, in order: mouse buttons, drags, SGR reports,
// focus reports, bracketed paste.  They go off in the reverse order.
constexpr const char* kModesOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[?1004h\x1b[?2004h";
constexpr const char* kModesOff = "\x1b[?2004l\x1b[?1004l\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr const char* kTitlePush = "\x1b[22;0t";
constexpr const char* kTitlePop = "\x1b[23;0t";

TerminalDriver* g_active = nullptr;

uint64_t monotonicMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A terminfo string without its padding marks ("$<5>"), for raw writes.
std::string capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    std::string out;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

termios rawSettings(termios t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

bool titlesSupported() {
    const char* term = std::getenv("TERM");
    if (!term) return false;
    for (const char* plain : {"linux", "vt", "dumb", "cons", "ansi"})
        if (std::strncmp(term, plain, std::strlen(plain)) == 0) return false;
    return true;
}

ColorDepth chooseDepth() {
    if (!has_colors()) return ColorDepth::None;
    // 24-bit colour needs a direct-colour terminal description (COLORTERM
    // alone does not let ncurses send it); such a description reads every
    // colour number as RGB, so it gets RGB.
    if (COLORS >= 0x1000000) return ColorDepth::Direct;
    if (COLORS >= 256) return ColorDepth::Palette256;
    if (COLORS >= 16) return ColorDepth::Sixteen;
    if (COLORS >= 8) return ColorDepth::Eight;
    return ColorDepth::None;
}

// Only printable, single-width characters reach the terminal.
char32_t printable(char32_t c, bool utf8) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    if (c < 0x7F) return c;
    if (!utf8) return U'?';
    if (wcwidth(static_cast<wchar_t>(c)) != 1) return 0xFFFD;
    return c;
}

std::string cleanTitle(const std::string& text) {
    std::string out;
    std::string_view rest(text);
    size_t count = 0;
    while (!rest.empty() && count < kMaxTitleChars) {
        Utf8Step step = decodeUtf8(rest);
        if (step.kind == Utf8Step::Kind::Incomplete) break;
        rest.remove_prefix(step.length);
        if (step.kind != Utf8Step::Kind::Char) continue;
        char32_t c = step.ch;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
        appendUtf8(out, c);
        ++count;
    }
    return out;
}

}  // namespace

struct TerminalState {
    bool ok = false;
    bool shutDown = false;
    int inFd = 0;
    int outFd = 1;
    termios saved{};
    OutputPump pump;
    FILE* ncursesOut = nullptr;
    FILE* ncursesIn = nullptr;
    SCREEN* screen = nullptr;
    InputDecoder decoder{InputDecoder::escDelayFromEnvironment()};
    ColorDepth depth = ColorDepth::None;
    bool utf8 = true;
    bool titles = false;
    std::string modesOn;   // what start-up and a continue send
    std::map<std::pair<int, int>, int> pairs;
    int width = 80;
    int height = 24;

    Screen pending;        // the last screen presented
    Screen applied;        // what ncurses has been given
    CursorState pendingCursor, appliedCursor;
    int cursorShown = -1;
    bool framePending = false;
    bool repaintAll = true;    // ncurses starts with blanks of its own, not ours
    std::string pendingTitle, shownTitle;
    uint64_t nextFrameAt = 0;   // the first frame goes out at once
    uint64_t lastFrameMs = 0;   // when the latest frame was handed over
    uint64_t lastReadMs = 0;    // when the latest input bytes were read
    bool inputBeforeFrame = false;   // bytes were waiting when it was handed over
    int flushes = 0;

    void rawWrite(const std::string& bytes);
    int pairFor(uint32_t fg, uint32_t bg, attr_t& attrs);
    void toCell(const Cell& cell, cchar_t& out);
    void flush(uint64_t now);
    void flushIfDue(uint64_t now);
    bool readSize(int& w, int& h) const;
    void resize(int w, int h);
    void resume();
};

// Bytes of our own, in order after what ncurses has sent.
void TerminalState::rawWrite(const std::string& bytes) {
    std::fflush(ncursesOut);
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = write(pump.inputFd(), p, n);
        if (w > 0) p += w, n -= static_cast<size_t>(w);
        else if (w < 0 && errno == EINTR) continue;
        else return;
    }
}

int TerminalState::pairFor(uint32_t fg, uint32_t bg, attr_t& attrs) {
    if (depth == ColorDepth::None) {
        if (colorLightness(bg) < colorLightness(fg)) attrs ^= A_REVERSE;
        return 0;
    }
    bool bright = false;
    int f = terminalColor(fg, depth, &bright);
    int b = terminalColor(bg, depth);
    if (bright) attrs |= A_BOLD;
    auto key = std::make_pair(f, b);
    auto found = pairs.find(key);
    if (found != pairs.end()) return found->second;
    int number = static_cast<int>(pairs.size()) + 1;
    if (number >= COLOR_PAIRS || init_extended_pair(number, f, b) != OK) return 0;
    pairs.emplace(key, number);
    return number;
}

void TerminalState::toCell(const Cell& cell, cchar_t& out) {
    attr_t attrs = A_NORMAL;
    if (cell.attr & AttrBold) attrs |= A_BOLD;
    if (cell.attr & AttrUnderline) attrs |= A_UNDERLINE;
    if (cell.attr & AttrDim) attrs |= A_DIM;
    if (cell.attr & AttrReverse) attrs |= A_REVERSE;
    int pair = pairFor(cell.fg, cell.bg, attrs);
    wchar_t text[2] = {static_cast<wchar_t>(printable(cell.ch, utf8)), 0};
    setcchar(&out, text, attrs, 0, &pair);
}

void TerminalState::flush(uint64_t now) {
    int w = std::min(pending.width(), width), h = std::min(pending.height(), height);
    if (applied.width() != pending.width() || applied.height() != pending.height()) {
        applied.resize(pending.width(), pending.height());
        repaintAll = true;
    }
    static cchar_t run[kMaxColumns];
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            if (!repaintAll && pending.at(x, y) == applied.at(x, y)) {
                ++x;
                continue;
            }
            int start = x, n = 0;
            while (x < w && (repaintAll || !(pending.at(x, y) == applied.at(x, y)))) {
                toCell(pending.at(x, y), run[n++]);
                applied.at(x, y) = pending.at(x, y);
                ++x;
            }
            mvwadd_wchnstr(stdscr, y, start, run, n);
        }
    }
    CursorState c = pendingCursor;
    bool visible = c.visible && c.x >= 0 && c.y >= 0 && c.x < width && c.y < height;
    if (static_cast<int>(visible) != cursorShown) {
        curs_set(visible ? 1 : 0);
        leaveok(stdscr, visible ? FALSE : TRUE);
        cursorShown = visible;
    }
    if (visible) wmove(stdscr, c.y, c.x);
    appliedCursor = c;
    if (repaintAll) clearok(curscr, TRUE);
    repaintAll = false;
    wnoutrefresh(stdscr);
    doupdate();
    if (titles && pendingTitle != shownTitle) {
        rawWrite("\x1b]2;" + pendingTitle + "\x07");
        shownTitle = pendingTitle;
    }
    framePending = false;
    lastFrameMs = now;
    pollfd waiting{inFd, POLLIN, 0};
    inputBeforeFrame = poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN);
    nextFrameAt = now + kFrameIntervalMs;
    ++flushes;
}

void TerminalState::flushIfDue(uint64_t now) {
    if (!framePending || now < nextFrameAt) return;
    if (!pump.ready()) {
        // Earlier output is still on its way (a slow terminal, or the start-up
        // sequence): skip this frame, never wait for the terminal.
        nextFrameAt = now + kBusyRetryMs;
        return;
    }
    flush(now);
}

bool TerminalState::readSize(int& w, int& h) const {
    winsize size{};
    if (ioctl(outFd, TIOCGWINSZ, &size) != 0 && ioctl(inFd, TIOCGWINSZ, &size) != 0) return false;
    w = std::clamp(static_cast<int>(size.ws_col), 1, kMaxColumns);
    h = std::clamp(static_cast<int>(size.ws_row), 1, kMaxRows);
    return true;
}

void TerminalState::resize(int w, int h) {
    width = w;
    height = h;
    resizeterm(h, w);
    // The terminal may have reflowed or cleared what it showed.
    repaintAll = true;
    framePending = true;
}

// After a stop: our settings and modes again, and everything repainted.
void TerminalState::resume() {
    termios settings = rawSettings(saved);
    tcsetattr(inFd, TCSADRAIN, &settings);
    ssize_t ignored = write(outFd, modesOn.data(), modesOn.size());
    (void)ignored;
    ReleaseTerminalOutput();
    shownTitle.clear();
    cursorShown = -1;
    repaintAll = true;
    framePending = true;
}

TerminalDriver::TerminalDriver() : state_(std::make_unique<TerminalState>()) {
    TerminalState& s = *state_;
    if (!isatty(s.inFd) || !isatty(s.outFd)) {
        std::fputs("quillon: standard input and output must be a terminal\n", stderr);
        return;
    }
    if (g_active) {
        std::fputs("quillon: the terminal is already in use\n", stderr);
        return;
    }
    // Waits of a millisecond (timers) should end on time: the default slack
    // of 50 microseconds is a twentieth of such a wait.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    s.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    if (tcgetattr(s.inFd, &s.saved) != 0 || !s.pump.start(s.outFd)) {
        std::fputs("quillon: cannot take over the terminal\n", stderr);
        return;
    }
    // Our handlers first: ncurses then leaves these signals alone.
    InstallTerminalSignals(s.outFd, s.saved, kModesOff);
    s.ncursesOut = fdopen(dup(s.pump.inputFd()), "w");
    s.ncursesIn = fdopen(dup(s.inFd), "r");
    if (s.ncursesOut) setvbuf(s.ncursesOut, nullptr, _IOFBF, 1 << 16);
    s.screen = s.ncursesOut && s.ncursesIn ? newterm(nullptr, s.ncursesOut, s.ncursesIn) : nullptr;
    if (!s.screen) {
        RemoveTerminalSignals();
        s.pump.stop(1000);
        std::fputs("quillon: this terminal type is not known (check TERM)\n", stderr);
        return;
    }
    termios settings = rawSettings(s.saved);
    tcsetattr(s.inFd, TCSADRAIN, &settings);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    typeahead(-1);
    idlok(stdscr, TRUE);    // line scrolling when a page moves by rows
    scrollok(stdscr, FALSE);
    if (has_colors()) {
        start_color();
        // Pair 0 is then the terminal's own colours: ncurses's reset after
        // each frame needs no colour of its own.
        use_default_colors();
    }
    s.depth = chooseDepth();
    s.titles = titlesSupported();
    if (s.readSize(s.width, s.height)) resizeterm(s.height, s.width);
    s.pending.resize(s.width, s.height);
    s.applied.resize(s.width, s.height);

    // The modes come after ncurses has entered the alternate screen.
    s.modesOn = capability("smcup") + kModesOn + (s.titles ? kTitlePush : "");
    std::string reset = std::string("\x18") + (s.titles ? kTitlePop : "") + kModesOff +
                        capability("rmcup") + capability("cnorm") + capability("sgr0");
    SetTerminalReset(reset);
    erase();
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    s.rawWrite(std::string(kModesOn) + (s.titles ? kTitlePush : ""));
    s.ok = true;
    g_active = this;
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit([] {
            if (g_active) g_active->shutdown();
        });
    }
}

TerminalDriver::~TerminalDriver() { shutdown(); }

bool TerminalDriver::ok() const { return state_->ok; }

int TerminalDriver::width() const { return state_->ok ? state_->width : 1; }

int TerminalDriver::height() const { return state_->ok ? state_->height : 1; }

void TerminalDriver::present(const Screen& screen, const CursorState& cursor) {
    TerminalState& s = *state_;
    if (!s.ok || s.shutDown) return;
    s.pending = screen;
    s.pendingCursor = cursor;
    s.framePending = true;
    s.flushIfDue(nowMs());
}

void TerminalDriver::setTitle(const std::string& utf8) {
    TerminalState& s = *state_;
    if (!s.ok || s.shutDown) return;
    std::string clean = cleanTitle(utf8);
    if (clean == s.pendingTitle) return;
    s.pendingTitle = std::move(clean);
    s.framePending = true;   // the title goes out with the next frame
}

bool TerminalDriver::waitEvent(InputEvent& event, int timeoutMs) {
    TerminalState& s = *state_;
    if (!s.ok || s.shutDown) {
        poll(nullptr, 0, timeoutMs < 0 ? 100 : timeoutMs);
        return false;
    }
    const uint64_t start = nowMs();
    auto decoded = [&] {
        while (s.decoder.next(event)) {
            if (SuspendForKey(event)) continue;
            event.arrivedMs = s.lastReadMs;
            return true;
        }
        return false;
    };
    for (;;) {
        if (decoded()) return true;
        uint64_t now = nowMs();
        s.flushIfDue(now);
        // The earliest of: the caller's limit, a pending Esc, a pending frame.
        int64_t wait = timeoutMs < 0 ? -1 : static_cast<int64_t>(start + timeoutMs) - static_cast<int64_t>(now);
        if (timeoutMs >= 0 && wait <= 0 && timeoutMs != 0) return false;
        auto sooner = [&](uint64_t at) {
            int64_t d = at > now ? static_cast<int64_t>(at - now) : 0;
            if (wait < 0 || d < wait) wait = d;
        };
        if (auto due = s.decoder.deadline()) sooner(*due);
        if (s.framePending) sooner(s.nextFrameAt);
        if (timeoutMs == 0) wait = 0;

        pollfd fds[2] = {{s.inFd, POLLIN, 0}, {SignalPipeFd(), POLLIN, 0}};
        int ready = poll(fds, 2, static_cast<int>(std::min<int64_t>(wait, 1 << 30)));
        now = nowMs();
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            char signals[64];
            ssize_t n = read(SignalPipeFd(), signals, sizeof signals);
            bool resized = false;
            for (ssize_t i = 0; i < n; ++i) {
                if (signals[i] == kSignalContinued) s.resume();
                if (signals[i] == kSignalResized) resized = true;
            }
            int w, h;
            if (resized && s.readSize(w, h) && (w != s.width || h != s.height)) {
                s.resize(w, h);
                event = InputEvent{};
                event.type = InputEvent::Type::Resize;
                event.x = w;
                event.y = h;
                event.arrivedMs = now;
                return true;
            }
        }
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char bytes[4096];
            ssize_t n = read(s.inFd, bytes, sizeof bytes);
            if (n > 0) {
                // Bytes that waited while the latest frame went out arrived
                // before it; others arrived after it, even in its millisecond.
                s.lastReadMs = s.inputBeforeFrame ? s.lastFrameMs : std::max(now, s.lastFrameMs + 1);
                s.inputBeforeFrame = false;
                s.decoder.feed(std::string_view(bytes, static_cast<size_t>(n)), now);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The terminal has gone: end as a hang-up does.
                raise(SIGHUP);
            }
        }
        s.decoder.advance(now);
        if (decoded()) return true;
        if (timeoutMs == 0) {
            s.flushIfDue(now);
            return false;
        }
    }
}

uint64_t TerminalDriver::nowMs() const { return monotonicMs(); }

uint64_t TerminalDriver::lastFrameMs() const { return state_->lastFrameMs; }

// A frame still on its way through the output pipe is not written yet.
bool TerminalDriver::framePending() const {
    return state_->ok && !state_->shutDown && (state_->framePending || !state_->pump.ready());
}

void TerminalDriver::shutdown() {
    TerminalState& s = *state_;
    if (!s.ok || s.shutDown) return;
    s.shutDown = true;
    if (s.framePending && s.pump.ready()) s.flush(nowMs());
    s.rawWrite(std::string(s.titles ? kTitlePop : "") + kModesOff);
    endwin();
    delscreen(s.screen);
    s.screen = nullptr;
    std::fclose(s.ncursesOut);
    std::fclose(s.ncursesIn);
    s.pump.stop(1000);
    tcsetattr(s.inFd, TCSADRAIN, &s.saved);
    RemoveTerminalSignals();
    if (g_active == this) g_active = nullptr;
}

uint64_t TerminalDriver::bytesWritten() const { return state_->pump.bytesSent(); }

int TerminalDriver::flushCount() const { return state_->flushes; }

}  // namespace qsys::display
