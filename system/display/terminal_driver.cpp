// The terminal driver.  The frame writer turns each presented screen into
// the bytes that change what the terminal shows; they go through the output
// pump.  Input bytes are read from standard input here and decoded by
// InputDecoder.
#include "terminal_driver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include "clipboard_sequence.h"
#include "frame_writer.h"
#include "input_decoder.h"
#include "terminal_caps.h"
#include "terminal_output.h"
#include "terminal_signals.h"
#include "utf8.h"

namespace qsys::display {

namespace {

constexpr uint64_t kFrameIntervalMs = 16;   // about 60 frames a second
// The frames that answer an input event (those presented within
// kAnswerMs of it) are not held back by the cap, only kept kAnswerGapMs
// apart: one event may take a few messages, each presenting.
constexpr uint64_t kAnswerMs = 8;
constexpr uint64_t kAnswerGapMs = 1;
constexpr uint64_t kBusyRetryMs = 2;        // output still queued: look again soon
constexpr uint64_t kLayoutWaitMs = 250;     // how long a resize waits for a screen of the new size
constexpr int kMaxColumns = 4095;
constexpr int kMaxRows = 2047;
constexpr size_t kMaxTitleChars = 256;

// The modes we switch on, in order: mouse buttons, drags, SGR reports,
// focus reports, bracketed paste, Esc-prefixed Meta and Alt keys.  They go
// off in the reverse order.
constexpr const char* kModesOn =
    "\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[?1004h\x1b[?2004h\x1b[?1036h\x1b[?1039h";
constexpr const char* kModesOff =
    "\x1b[?1039l\x1b[?1036l\x1b[?2004l\x1b[?1004l\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr const char* kTitlePush = "\x1b[22;0t";
constexpr const char* kTitlePop = "\x1b[23;0t";

TerminalDriver* g_active = nullptr;

// A wake-up later than this is an overloaded machine, not the usual
// lateness of a timed wait.
constexpr int64_t kLatenessCapUs = 100;
// A look for input that must not wait, this soon after a look that found
// none, takes that answer: a busy loop peeks several times a millisecond.
constexpr uint64_t kPeekReuseUs = 200;

uint64_t monotonicUs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t monotonicMs() { return monotonicUs() / 1000; }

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

// The characters the terminal takes, from the locale's name: no locale
// files are loaded for it (nothing else here depends on the locale).  No
// locale, C and POSIX mean UTF-8, as every terminal of today takes it; a
// locale of another character set gets ASCII only.
bool localeIsUtf8() {
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) {
            name = value;
            break;
        }
    if (!name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return true;
    return strcasestr(name, "utf-8") != nullptr || strcasestr(name, "utf8") != nullptr;
}

void writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w > 0) p += w, n -= static_cast<size_t>(w);
        else if (w < 0 && errno == EINTR) continue;
        else return;
    }
}

}  // namespace

struct TerminalState {
    bool ok = false;
    bool shutDown = false;
    int inFd = 0;
    int outFd = 1;
    termios saved{};
    OutputPump pump;
    InputDecoder decoder{InputDecoder::escDelayFromEnvironment()};
    TerminalDescription terminal;
    FrameWriter writer;
    std::string modesOn;   // what start-up and a continue send
    std::string reset;     // what every way out sends
    int width = 80;
    int height = 24;

    // The screen still to be written, while framePending: kept only then,
    // since a frame that may go at once is written from the caller's screen.
    Screen pending;
    CursorState pendingCursor;
    bool framePending = false;
    // The frame owed only changes the title or the clipboard: its screen is
    // the one the writer shows, and no copy of it is kept.
    bool pendingIsShown = false;
    bool frameOwed = false;    // presentLater() said so: FrameDue when it may go
    uint64_t inputAt = 0;           // when the last input event was delivered
    bool awaitingLayout = false;    // resized: hold screens of the old size
    uint64_t resizedAt = 0;
    std::string pendingTitle, shownTitle;
    std::string pendingClipboard;   // a clipboard sequence for the next frame
    uint64_t nextFrameAt = 0;   // the first frame goes out at once
    uint64_t lastFrameMs = 0;   // when the latest frame was handed over
    uint64_t lastReadMs = 0;    // when the latest input bytes were read
    // The input bytes that were waiting, unread, when the latest frame began
    // to go out: they arrived before it; every byte behind them after it.
    size_t bytesBeforeFrame = 0;
    int flushes = 0;
    uint64_t lateUs = 0;   // a running mean of how late timed waits ended
    uint64_t idleSinceUs = 0;   // when the terminal was last found with no input waiting
    // An epoll set of the input and the signal pipe: waiting on it does not
    // ask the terminal afresh each time, as poll does.  -1: poll is used.
    int waitSet = -1;
    std::string frame;     // the bytes of one frame, kept for its capacity

    // Waits up to waitUs (-1: no limit) for input or a signal; returns
    // poll's count, and which of the two are ready.
    int waitForInput(int64_t waitUs, bool& input, bool& signalled);
    void flush(const Screen& screen, uint64_t now);
    const Screen& pendingScreen() const { return pendingIsShown ? writer.shown() : pending; }
    // Before the writer forgets what it shows: a frame owed keeps its screen.
    void keepPendingScreen();
    void flushIfDue(uint64_t now);
    uint64_t frameDueAt(uint64_t now) const;
    bool readSize(int& w, int& h) const;
    void resize(int w, int h, uint64_t now);
    void resume();
    void takeModeReports();
};

int TerminalState::waitForInput(int64_t waitUs, bool& input, bool& signalled) {
    waitUs = std::min<int64_t>(waitUs, int64_t(1) << 40);
    timespec limit{static_cast<time_t>(waitUs / 1000000), static_cast<long>(waitUs % 1000000) * 1000};
    if (waitSet >= 0) {
        epoll_event events[2];
        int ready = epoll_pwait2(waitSet, events, 2, waitUs < 0 ? nullptr : &limit, nullptr);
        for (int i = 0; i < ready; ++i) {
            if (events[i].data.fd == inFd) input = true;
            else signalled = true;
        }
        if (ready >= 0 || errno != ENOSYS) return ready;
        close(waitSet);   // a kernel without epoll_pwait2: poll from now on
        waitSet = -1;
    }
    pollfd fds[2] = {{inFd, POLLIN, 0}, {SignalPipeFd(), POLLIN, 0}};
    int ready = ppoll(fds, 2, waitUs < 0 ? nullptr : &limit, nullptr);
    input = ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR));
    signalled = ready > 0 && (fds[1].revents & POLLIN);
    return ready;
}

void TerminalState::keepPendingScreen() {
    if (!framePending || !pendingIsShown) return;
    pending = writer.shown();
    pendingIsShown = false;
}

void TerminalState::flush(const Screen& screen, uint64_t now) {
    frame.clear();
    if (&screen == &writer.shown()) {
        // What the terminal shows already, cursor and all.
    } else if (screen.width() == width && screen.height() == height) {
        writer.write(screen, pendingCursor, frame);
    } else {
        // A screen of another size than the terminal: what fits of it.
        Screen fitted = screen;
        fitted.resize(width, height);
        writer.write(fitted, pendingCursor, frame);
    }
    if (terminal.titles && pendingTitle != shownTitle) {
        frame += "\x1b]2;" + pendingTitle + "\x07";
        shownTitle = pendingTitle;
    }
    frame += pendingClipboard;
    pendingClipboard.clear();
    framePending = false;
    pendingIsShown = false;
    // Nothing changed: nothing reaches the terminal, so this is no frame for
    // the frame rate nor for whoever asks when the screen was last shown.
    if (frame.empty()) return;
    // Counted before the frame is handed over: the pump may have it on the
    // terminal at once, and a click on what it shows may follow at once.
    int waiting = 0;
    bytesBeforeFrame = ioctl(inFd, FIONREAD, &waiting) == 0 && waiting > 0 ? static_cast<size_t>(waiting) : 0;
    pump.send(frame);
    lastFrameMs = now;
    nextFrameAt = now + kFrameIntervalMs;
    ++flushes;
}

uint64_t TerminalState::frameDueAt(uint64_t now) const {
    bool answering = inputAt > 0 && now <= inputAt + kAnswerMs;
    uint64_t due = answering ? std::min(nextFrameAt, lastFrameMs + kAnswerGapMs) : nextFrameAt;
    if (awaitingLayout && (pendingScreen().width() != width || pendingScreen().height() != height))
        due = std::max(due, resizedAt + kLayoutWaitMs);
    return due;
}

void TerminalState::flushIfDue(uint64_t now) {
    if (!framePending || now < frameDueAt(now)) return;
    if (!pump.ready()) {
        // Earlier output is still on its way (a slow terminal): skip this
        // frame, never wait for the terminal.
        nextFrameAt = now + kBusyRetryMs;
        inputAt = 0;
        return;
    }
    awaitingLayout = false;
    flush(pendingScreen(), now);
}

bool TerminalState::readSize(int& w, int& h) const {
    winsize size{};
    if (ioctl(outFd, TIOCGWINSZ, &size) != 0 && ioctl(inFd, TIOCGWINSZ, &size) != 0) return false;
    if (size.ws_col == 0 || size.ws_row == 0) return false;
    w = std::clamp(static_cast<int>(size.ws_col), 1, kMaxColumns);
    h = std::clamp(static_cast<int>(size.ws_row), 1, kMaxRows);
    return true;
}

// Nothing goes out until the program has presented a screen of the new
// size (or has let kLayoutWaitMs pass): a frame of the old one would only
// be painted over.
void TerminalState::resize(int w, int h, uint64_t now) {
    width = w;
    height = h;
    keepPendingScreen();
    writer.forget();   // the terminal may have reflowed or cleared what it showed
    awaitingLayout = true;
    resizedAt = now;
    inputAt = now;
}

// Side margins are used once the terminal says it knows their mode (set or
// reset, either may be changed).
void TerminalState::takeModeReports() {
    InputDecoder::ModeReport report;
    while (decoder.nextModeReport(report)) {
        if (report.mode == kSideMarginsMode && (report.state == 1 || report.state == 2) && terminal.sideMarginsNamed)
            writer.useSideMargins();
    }
}

// After a stop: our settings and modes again, and everything repainted.
void TerminalState::resume() {
    // Continued in the background, the terminal stops us here (SIGTTOU)
    // until we are in the foreground again: only then is it ours.
    termios settings = rawSettings(saved);
    tcsetattr(inFd, TCSADRAIN, &settings);
    TerminalTaken();
    writeAll(outFd, modesOn);
    ReleaseTerminalOutput();
    shownTitle.clear();
    if (!framePending) pending = writer.shown();   // frames sent at once were not kept
    keepPendingScreen();
    writer.forget();
    framePending = true;
    // The window system is asked for its screen too (FrameDue): what it
    // has drawn is repainted, not only what was sent of it.
    frameOwed = true;
    inputAt = monotonicMs();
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
    switch (DescribeTerminal(s.outFd, localeIsUtf8(), s.terminal)) {
    case TerminalLookup::Ok:
        break;
    case TerminalLookup::Unknown:
        std::fputs("quillon: this terminal type is not known (check TERM)\n", stderr);
        return;
    case TerminalLookup::NoCursorAddressing:
        std::fputs("quillon: this terminal cannot move the cursor (check TERM)\n", stderr);
        return;
    }
    // Waits of a millisecond (timers) should end on time: the default slack
    // of 50 microseconds is a twentieth of such a wait.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    if (tcgetattr(s.inFd, &s.saved) != 0 || !s.pump.start(s.outFd)) {
        std::fputs("quillon: cannot take over the terminal\n", stderr);
        return;
    }
    const TerminalDescription& t = s.terminal;
    s.writer = FrameWriter(t.features);
    s.modesOn = t.enterScreen + t.autoWrapOff + kModesOn + (t.titles ? kTitlePush : "");
    // The cancel first ends a sequence a signal may have cut short.  A
    // terminal without an alternate screen is left blank, the cursor home,
    // rather than with our last frame under the shell's next lines.
    s.reset = std::string("\x18") + (t.titles ? kTitlePop : "") + kModesOff +
              (t.features.scrollRegions ? "\x1b[r" : "") + (t.sideMarginsNamed ? "\x1b[?69l" : "") +
              t.autoWrapOn + t.attrsOff + t.features.showCursor +
              (t.leaveScreen.empty() ? t.clearScreen : t.leaveScreen);
    InstallTerminalSignals(s.outFd, s.saved, s.reset);
    s.waitSet = epoll_create1(EPOLL_CLOEXEC);
    for (int fd : {s.inFd, SignalPipeFd()}) {
        epoll_event watch{};
        watch.events = EPOLLIN;
        watch.data.fd = fd;
        if (s.waitSet >= 0 && epoll_ctl(s.waitSet, EPOLL_CTL_ADD, fd, &watch) != 0) {
            close(s.waitSet);
            s.waitSet = -1;
        }
    }
    termios settings = rawSettings(s.saved);
    tcsetattr(s.inFd, TCSADRAIN, &settings);
    TerminalTaken();
    s.readSize(s.width, s.height);
    s.pump.send(t.sideMarginsNamed ? s.modesOn + kAskSideMargins : s.modesOn);
    s.frame.reserve(1 << 16);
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

ColorDepth TerminalDriver::colorDepth() const { return state_->terminal.features.depth; }

void TerminalDriver::present(const Screen& screen, const CursorState& cursor) {
    TerminalState& s = *state_;
    if (!s.ok || s.shutDown) return;
    s.pendingCursor = cursor;
    s.framePending = true;
    s.frameOwed = false;
    uint64_t now = nowMs();
    bool fits = screen.width() == s.width && screen.height() == s.height;
    if (fits) s.awaitingLayout = false;
    // A frame that may go out now is written from the caller's screen; only
    // one that must wait is kept.
    if (fits && now >= s.frameDueAt(now) && s.pump.ready()) {
        s.flush(screen, now);
        return;
    }
    s.pending = screen;
    s.pendingIsShown = false;
    s.flushIfDue(now);
}

// The frame cap and a slow terminal hold a frame back this way, so that no
// copy of the screen waits with it; a frame waiting for a layout is kept
// by present() as before.
bool TerminalDriver::presentLater() {
    TerminalState& s = *state_;
    if (!s.ok || s.shutDown || s.framePending || s.awaitingLayout) return false;
    const uint64_t now = nowMs();
    s.frameOwed = now < s.frameDueAt(now) || !s.pump.ready();
    return s.frameOwed;
}

void TerminalDriver::setTitle(const std::string& utf8) {
    TerminalState& s = *state_;
    if (!s.ok || s.shutDown) return;
    std::string clean = cleanTitle(utf8);
    if (clean == s.pendingTitle) return;
    s.pendingTitle = std::move(clean);
    if (!s.framePending) s.pendingIsShown = true;   // the title goes out with the next frame
    s.framePending = true;
}

// The text goes out with the next frame, as the title does.
void TerminalDriver::setClipboard(const std::string& text) {
    TerminalState& s = *state_;
    if (!s.ok || s.shutDown) return;
    s.pendingClipboard = ClipboardSequence(text, MultiplexerFromEnvironment());
    if (!s.framePending) s.pendingIsShown = true;
    s.framePending = true;
}

bool TerminalDriver::waitEvent(InputEvent& event, int timeoutMs) {
    return waitEventUs(event, timeoutMs < 0 ? -1 : int64_t(timeoutMs) * 1000);
}

bool TerminalDriver::waitEventUs(InputEvent& event, int64_t timeoutUs) {
    TerminalState& s = *state_;
    if (!s.ok || s.shutDown) {
        poll(nullptr, 0, timeoutUs < 0 ? 100 : static_cast<int>(std::min<int64_t>((timeoutUs + 999) / 1000, 1 << 30)));
        return false;
    }
    // A pasted character counts as delivered when it was read, so that
    // handing out a long paste does not look at the clock for each one.
    // Otherwise one look before the loop and one after each wait.
    uint64_t nowUs = 0;
    auto decoded = [&] {
        while (s.decoder.next(event)) {
            if (SuspendForKey(event)) continue;
            event.arrivedMs = s.lastReadMs;
            if (!event.pasted && nowUs == 0) nowUs = monotonicUs();
            s.inputAt = event.pasted ? s.lastReadMs : nowUs / 1000;
            return true;
        }
        return false;
    };
    if (decoded()) return true;
    const uint64_t start = monotonicUs();
    nowUs = start;
    for (;;) {
        uint64_t now = nowUs / 1000;
        if (s.frameOwed && now >= s.frameDueAt(now)) {
            if (s.pump.ready()) {
                s.frameOwed = false;
                event = InputEvent{};
                event.type = InputEvent::Type::FrameDue;
                event.arrivedMs = now;
                return true;
            }
            // Earlier output is still on its way: look again soon, as for a
            // frame kept.
            s.nextFrameAt = now + kBusyRetryMs;
            s.inputAt = 0;
        }
        s.flushIfDue(now);
        // The earliest of: the caller's limit, a pending Esc, a pending frame
        // (those two in whole milliseconds), in microseconds from now.
        int64_t wait = timeoutUs < 0 ? -1 : static_cast<int64_t>(start + timeoutUs) - static_cast<int64_t>(nowUs);
        if (timeoutUs > 0 && wait <= 0) return false;
        auto sooner = [&](uint64_t atMs) {
            int64_t d = atMs * 1000 > nowUs ? static_cast<int64_t>(atMs * 1000 - nowUs) : 0;
            if (wait < 0 || d < wait) wait = d;
        };
        if (auto due = s.decoder.deadline()) sooner(*due);
        if (s.framePending || s.frameOwed) sooner(s.frameDueAt(now));
        if (timeoutUs == 0) wait = 0;
        // Not while a sequence is cut short: its rest may be waiting.
        if (timeoutUs == 0 && s.idleSinceUs && nowUs - s.idleSinceUs < kPeekReuseUs && !s.decoder.deadline())
            return false;

        bool input = false, signalled = false;
        const int ready = s.waitForInput(wait, input, signalled);
        const uint64_t waitedFromUs = nowUs;
        nowUs = monotonicUs();
        now = nowUs / 1000;
        if (ready == 0 && wait > 0) {
            int64_t late = static_cast<int64_t>(nowUs - waitedFromUs) - wait;
            late = std::clamp<int64_t>(late, 0, kLatenessCapUs);
            s.lateUs = (7 * s.lateUs + static_cast<uint64_t>(late)) / 8;
        }
        s.idleSinceUs = ready == 0 ? nowUs : 0;
        if (signalled) {
            char signals[64];
            ssize_t n = read(SignalPipeFd(), signals, sizeof signals);
            bool resized = false;
            for (ssize_t i = 0; i < n; ++i) {
                if (signals[i] == kSignalContinued) s.resume(), resized = true;
                if (signals[i] == kSignalResized) resized = true;
            }
            int w, h;
            if (resized && s.readSize(w, h) && (w != s.width || h != s.height)) {
                s.resize(w, h, now);
                event = InputEvent{};
                event.type = InputEvent::Type::Resize;
                event.x = w;
                event.y = h;
                event.arrivedMs = now;
                return true;
            }
        }
        if (input) {
            char bytes[4096];
            // The bytes that waited while the latest frame went out are read
            // apart from those behind them: they arrived before it, the others
            // after it, even in its millisecond.
            const bool before = s.bytesBeforeFrame > 0;
            ssize_t n = read(s.inFd, bytes, before ? std::min(s.bytesBeforeFrame, sizeof bytes) : sizeof bytes);
            if (n > 0) {
                // A read that did not fill the buffer emptied the terminal's queue.
                if (!before && static_cast<size_t>(n) < sizeof bytes) s.idleSinceUs = nowUs;
                s.lastReadMs = before ? s.lastFrameMs : std::max(now, s.lastFrameMs + 1);
                s.bytesBeforeFrame -= std::min(s.bytesBeforeFrame, static_cast<size_t>(n));
                s.decoder.feed(std::string_view(bytes, static_cast<size_t>(n)), now);
                s.takeModeReports();
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The terminal has gone: end as a hang-up does.
                raise(SIGHUP);
            }
        }
        s.decoder.advance(now);
        if (decoded()) return true;
        if (timeoutUs == 0) {
            s.flushIfDue(now);
            return false;
        }
    }
}

uint8_t TerminalDriver::attributes() const {
    const TerminalFeatures& f = state_->terminal.features;
    return static_cast<uint8_t>((f.bold ? AttrBold : 0) | (f.underline ? AttrUnderline : 0) | (f.dim ? AttrDim : 0) |
                                (f.reverse ? AttrReverse : 0));
}

uint64_t TerminalDriver::nowMs() const { return monotonicMs(); }

uint64_t TerminalDriver::nowUs() const { return monotonicUs(); }

uint64_t TerminalDriver::wakeLatenessUs() const { return state_->lateUs; }

uint64_t TerminalDriver::lastFrameMs() const { return state_->lastFrameMs; }

// A frame still on its way through the output pipe is not written yet.
bool TerminalDriver::framePending() const {
    return state_->ok && !state_->shutDown && (state_->framePending || state_->frameOwed || !state_->pump.ready());
}

void TerminalDriver::shutdown() {
    TerminalState& s = *state_;
    if (!s.ok || s.shutDown) return;
    s.shutDown = true;
    if (s.framePending && s.pump.ready()) s.flush(s.pendingScreen(), nowMs());
    s.pump.send(s.reset);
    s.pump.stop(1000);
    tcsetattr(s.inFd, TCSADRAIN, &s.saved);
    RemoveTerminalSignals();
    if (s.waitSet >= 0) close(s.waitSet);
    s.waitSet = -1;
    if (g_active == this) g_active = nullptr;
}

uint64_t TerminalDriver::bytesWritten() const { return state_->pump.bytesSent(); }

int TerminalDriver::flushCount() const { return state_->flushes; }

}  // namespace qsys::display
