// The terminal driver in a pseudo-terminal, read back through libvterm: what
// reaches the terminal, how input comes back, and that the terminal is
// restored on the way out, by shutdown() and by a signal.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "display/terminal_driver.h"
#include "qwin.h"
#include "support/pty_terminal.h"

namespace qsys::display {
namespace {

void put(Screen& s, int x, int y, const std::u32string& text, uint32_t fg = 0x000000, uint32_t bg = 0xFFFFFF) {
    for (char32_t c : text) {
        if (!s.contains(x, y)) return;
        s.at(x++, y) = Cell{c, fg, bg, AttrNone};
    }
}

std::u32string widen(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// In the child: waits until the test sends a key.
void waitForKey(TerminalDriver& driver) {
    InputEvent e;
    while (!(driver.waitEvent(e, -1) && e.type == InputEvent::Type::Key)) {
    }
}

std::string describe(const InputEvent& e) {
    return "ev " + std::to_string(static_cast<int>(e.type)) + " vk " + std::to_string(e.vk) + " ch " +
           std::to_string(static_cast<uint32_t>(e.ch)) + " m " + std::to_string(e.mods) + " at " +
           std::to_string(e.x) + "," + std::to_string(e.y) + ".";
}

// The child: shows a screen, then one line per event until 'q'.
int echoEvents() {
    TerminalDriver driver;
    if (!driver.ok()) return 3;
    Screen s(driver.width(), driver.height());
    put(s, 0, 0, U"hello \u2302 \x1b[31m\x07\x9b|");
    put(s, 0, 1, U"navy", 0xFFFFFF, 0x800000);
    put(s, 0, 2, widen("size " + std::to_string(driver.width()) + "x" + std::to_string(driver.height())));
    driver.setTitle("Quillon \x1b]2;evil\x07 - a\x9b" "b\x7f.bin");
    driver.present(s, {true, 2, 1});
    InputEvent e;
    int row = 3;
    while (driver.waitEvent(e, -1)) {
        if (e.type == InputEvent::Type::Key && e.ch == U'q') break;
        if (e.type == InputEvent::Type::Resize) s.resize(e.x, e.y);
        put(s, 0, row++ % s.height(), widen(describe(e)));
        driver.present(s, {false, 0, 0});
    }
    driver.shutdown();
    return 0;
}

// The child: shows "wait" and, a while later, "ready", and reads nothing for
// a while after each; then tells for each key whether it arrived before or
// after the latest frame was written.
int stampEvents() {
    TerminalDriver driver;
    if (!driver.ok()) return 3;
    Screen s(driver.width(), driver.height());
    std::vector<InputEvent> keys;   // read while a frame was on its way
    InputEvent e;
    auto show = [&](const std::string& text) {
        put(s, 0, 0, widen(text + "     "));
        driver.present(s, {false, 0, 0});
        while (driver.framePending())
            if (driver.waitEvent(e, 5)) keys.push_back(e);
    };
    show("wait");
    usleep(500 * 1000);   // keys typed now wait unread
    // Sent at once (the frame is due), and nothing read while it goes out:
    // keys typed on seeing it wait behind those typed before, unread.
    put(s, 0, 0, U"ready");
    driver.present(s, {false, 0, 0});
    usleep(500 * 1000);
    const uint64_t frame = driver.lastFrameMs();
    int row = 1;
    for (;;) {
        if (!keys.empty()) {
            e = keys.front();
            keys.erase(keys.begin());
        } else if (!driver.waitEvent(e, -1)) {
            break;
        }
        if (e.type != InputEvent::Type::Key) continue;
        if (e.ch == U'q') break;
        const char* when = e.arrivedMs <= frame ? " before" : " after";
        put(s, 0, row++, widen(std::string(1, static_cast<char>(e.ch)) + when));
        show("ready");
    }
    driver.shutdown();
    return 0;
}

// Keys typed while the program did not read are stamped as arriving before
// the frame it then wrote; keys typed after a frame reached the terminal,
// after it, even when they are read together with keys typed before it.
TEST(TerminalDriver, StampsKeysBeforeOrAfterTheLatestFrame) {
    qtest::PtyTerminal term(40, 8);
    ASSERT_TRUE(term.startFunction(stampEvents));
    ASSERT_TRUE(term.waitForText("wait"));
    term.settle(100);   // the child is asleep now
    term.write("y");
    ASSERT_TRUE(term.waitForText("ready"));
    term.write("x");   // the child is asleep again: read in one go with "y"
    ASSERT_TRUE(term.waitForText("y before")) << term.screenText();
    EXPECT_TRUE(term.waitForText("x after")) << term.screenText();
    term.write("z");
    EXPECT_TRUE(term.waitForText("z after")) << term.screenText();
    term.write("q");
    int status = 0;
    EXPECT_TRUE(term.waitExit(&status));
}

// A present that changes nothing writes nothing and is no frame: the time of
// the latest frame stays that of the one that put the cells there, so a key
// typed on seeing them counts as after them.
TEST(TerminalDriver, APresentThatChangesNothingIsNoFrame) {
    qtest::PtyTerminal term(40, 5);
    ASSERT_TRUE(term.startFunction([] {
        TerminalDriver driver;
        Screen s(driver.width(), driver.height());
        InputEvent e;
        auto settle = [&] {
            while (driver.framePending()) driver.waitEvent(e, 5);
        };
        put(s, 0, 0, U"shown");
        driver.present(s, {false, 0, 0});
        settle();
        const uint64_t frame = driver.lastFrameMs();
        const uint64_t bytes = driver.bytesWritten();
        usleep(30 * 1000);
        driver.present(s, {false, 0, 0});
        settle();
        const bool noFrame = driver.lastFrameMs() == frame && driver.bytesWritten() == bytes;
        put(s, 0, 1, noFrame ? U"no frame end" : U"a frame end");
        driver.present(s, {false, 0, 0});
        waitForKey(driver);
        driver.shutdown();
        return noFrame ? 0 : 1;
    }));
    ASSERT_TRUE(term.waitForText(" end")) << term.screenText();
    EXPECT_NE(term.rowText(1).find("no frame"), std::string::npos);
    term.write("q");
    int status = -1;
    ASSERT_TRUE(term.waitExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The child: shows one frame too big for the pipes on the way to the
// terminal, so that handing it over lasts until the terminal has read most
// of it; then tells for each key whether it arrived before or after it.
int stampEventsAfterABigFrame() {
    TerminalDriver driver;
    if (!driver.ok()) return 3;
    Screen s(driver.width(), driver.height());
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            s.at(x, y) = (x + y) % 2 ? Cell{U'a', 0xFF0000, 0x00FF00, AttrNone} : Cell{U'b', 0x0000FF, 0xFFFF00, AttrNone};
    put(s, 0, 0, U"top row shown");
    driver.present(s, {false, 0, 0});
    // The frame may wait for the start-up modes to go out, but it goes out
    // before any key can be read: no key comes before it is seen.
    uint64_t frame = 0;
    InputEvent e;
    while (driver.waitEvent(e, -1)) {
        if (e.type != InputEvent::Type::Key) continue;
        if (e.ch == U'q') break;
        if (!frame) frame = driver.lastFrameMs();
        const char* when = e.arrivedMs <= frame ? " before" : " after";
        put(s, 0, 1, widen(std::string(1, static_cast<char>(e.ch)) + when));
        driver.present(s, {false, 0, 0});
    }
    driver.shutdown();
    return 0;
}

// A key typed on seeing the top of a frame that is still going out came
// after that frame, however late the program looks at its input.
TEST(TerminalDriver, StampsKeysTypedWhileAFrameGoesOutAsAfterIt) {
    qtest::PtyTerminal term(500, 250);
    ASSERT_TRUE(term.startFunction(stampEventsAfterABigFrame));
    // Only the rows in question are looked at: the whole screen is big.
    auto waitForRowStart = [&](int y, const std::string& text) {
        for (int waited = 0; term.rowText(y).rfind(text, 0) != 0; ++waited) {
            if (waited >= 5000) return false;
            term.pump(1);
        }
        return true;
    };
    ASSERT_TRUE(waitForRowStart(0, "top row shown"));
    ASSERT_LT(term.bytesReceived(), 1u << 20);   // most of the frame is still on its way
    term.write("x");
    EXPECT_TRUE(waitForRowStart(1, "x after")) << term.rowText(1).substr(0, 20) << term.bytesReceived();
    term.write("q");
    int status = 0;
    EXPECT_TRUE(term.waitExit(&status));
}

bool allModesOff(const std::string& raw) {
    size_t last = raw.rfind("\x1b[?1000h");
    if (last == std::string::npos) return false;
    for (const char* off : {"\x1b[?1049l", "\x1b[?1000l", "\x1b[?1002l", "\x1b[?1006l", "\x1b[?1004l", "\x1b[?2004l"})
        if (raw.find(off, last) == std::string::npos) return false;
    return true;
}

TEST(TerminalDriver, DrawsSafelyDecodesInputAndRestoresTheTerminal) {
    qtest::PtyTerminal term(60, 12);
    ASSERT_TRUE(term.startFunction(echoEvents));
    ASSERT_TRUE(term.waitForText("size 60x12"));
    std::string top = term.rowText(0);
    EXPECT_EQ(top.substr(0, std::string("hello \u2302 \uFFFD[31m\uFFFD\uFFFD|").size()),
              "hello \u2302 \uFFFD[31m\uFFFD\uFFFD|");
    qtest::PtyCell navy = term.cellAt(0, 1);
    EXPECT_EQ(navy.text, "n");
    EXPECT_EQ(navy.bgIndex, 18);    // navy is the cube's 0,0,135 (not the theme's colour 4)
    EXPECT_EQ(navy.fgIndex, 231);   // white is the cube's 255,255,255
    EXPECT_TRUE(term.cursorVisible());
    EXPECT_EQ(term.cursorX(), 2);
    EXPECT_EQ(term.cursorY(), 1);
    // The title arrives without any control character of the text.
    term.settle(50);
    EXPECT_EQ(term.title(), "Quillon ]2;evil - ab.bin");
    EXPECT_EQ(term.rawOutput().find("evil\x07"), std::string::npos);

    term.write("\x1b[<0;5;3M");   // press at column 4, row 2
    ASSERT_TRUE(term.waitForText(describe([] {
        InputEvent e;
        e.type = InputEvent::Type::MouseDown;
        e.x = 4;
        e.y = 2;
        return e;
    }())));
    term.write("\x1b[1;5A");
    ASSERT_TRUE(term.waitForText("vk " + std::to_string(VK_UP) + " ch 0 m " + std::to_string(ModCtrl)));
    term.resize(40, 10);
    ASSERT_TRUE(term.waitForText(describe([] {
        InputEvent e;
        e.type = InputEvent::Type::Resize;
        e.x = 40;
        e.y = 10;
        return e;
    }())));

    term.write("q");
    int status = -1;
    ASSERT_TRUE(term.waitExit(&status));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(allModesOff(term.rawOutput()));
}

TEST(TerminalDriver, SigtermWhileWaitingRestoresTheTerminal) {
    qtest::PtyTerminal term(40, 10);
    ASSERT_TRUE(term.startFunction(echoEvents));
    ASSERT_TRUE(term.waitForText("size 40x10"));
    ASSERT_TRUE(term.sendSignal(SIGTERM));
    int status = -1;
    ASSERT_TRUE(term.waitExit(&status));
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(allModesOff(term.rawOutput()));
    EXPECT_NE(term.rawOutput().find("\x1b[23;0t", term.rawOutput().rfind("\x1b[22;0t")), std::string::npos);
}

TEST(TerminalDriver, RefusesWhatIsNotATerminal) {
    qtest::PtyTerminal term(40, 10);
    // Standard input from /dev/null: the driver says so and does nothing.
    ASSERT_TRUE(term.startFunction([] {
        freopen("/dev/null", "r", stdin);
        TerminalDriver driver;
        InputEvent e;
        bool quiet = !driver.waitEvent(e, 10) && driver.width() == 1;
        driver.shutdown();
        return driver.ok() ? 1 : (quiet ? 0 : 2);
    }));
    int status = -1;
    ASSERT_TRUE(term.waitExit(&status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(term.rawOutput().find("must be a terminal"), std::string::npos);
}

// A program that presents far more often than a terminal can show gets about
// 60 flushes a second, and its last frame still arrives (from waitEvent).
TEST(TerminalDriver, FlushesAreCappedAndTheLastFrameArrives) {
    qtest::PtyTerminal term(40, 5);
    ASSERT_TRUE(term.startFunction([] {
        TerminalDriver driver;
        Screen s(driver.width(), driver.height());
        uint64_t start = driver.nowMs();
        int frames = 0;
        while (driver.nowMs() - start < 200) {
            put(s, 0, 0, widen("frame " + std::to_string(++frames) + "  "));
            driver.present(s, {false, 0, 0});
        }
        uint64_t elapsed = driver.nowMs() - start;
        InputEvent e;
        driver.waitEvent(e, 100);
        int flushes = driver.flushCount();
        put(s, 0, 1, widen("flushes " + std::to_string(flushes) + " ms " + std::to_string(elapsed) + " end"));
        driver.present(s, {false, 0, 0});
        driver.waitEvent(e, 100);
        bool capped = frames > 1000 && flushes <= static_cast<int>(elapsed / 16) + 3;
        bool sent = driver.bytesWritten() > 0;
        driver.shutdown();
        return capped && sent ? 0 : 1;
    }));
    ASSERT_TRUE(term.waitForText(" end"));
    int status = -1;
    ASSERT_TRUE(term.waitExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << term.rowText(1);
    EXPECT_NE(term.rawOutput().find("frame "), std::string::npos);
}

// A frame the cap would hold back is not kept: presentLater() says so, and
// FrameDue comes when it may go, in time for the cap; a frame presented then
// is written at once.  A frame the driver already holds is not asked about.
// The wait is timed by the clock, which a loaded machine stretches: a run
// may wait longer than the cap only if another run shows the wait in time.
TEST(TerminalDriver, AFrameHeldForTheCapIsAskedForWhenItMayGo) {
    constexpr int kRuns = 5;
    int shortestWaitMs = -1;
    for (int run = 0; run < kRuns && !(shortestWaitMs >= 0 && shortestWaitMs <= 20); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        qtest::PtyTerminal term(40, 5);
        ASSERT_TRUE(term.startFunction([] {
            TerminalDriver driver;
            Screen s(driver.width(), driver.height());
            put(s, 0, 0, U"first");
            driver.present(s, {false, 0, 0});
            const int flushed = driver.flushCount();
            const bool later = driver.presentLater() && driver.framePending();
            const uint64_t asked = driver.nowMs();
            InputEvent e;
            bool due = false;
            while (!due && driver.nowMs() - asked < 100)
                due = driver.waitEvent(e, 100) && e.type == InputEvent::Type::FrameDue;
            const uint64_t waited = driver.nowMs() - asked;
            const bool keptNothing = driver.flushCount() == flushed && !driver.framePending();
            const bool goesNow = !driver.presentLater();
            put(s, 0, 1, U"second");
            driver.present(s, {false, 0, 0});
            const bool writtenAtOnce = driver.flushCount() == flushed + 1 && !driver.framePending();
            driver.present(s, {false, 0, 0});   // held: the cap
            const bool heldIsNotAsked = driver.framePending() && !driver.presentLater();
            put(s, 0, 2, widen(std::string(later ? "L" : "l") + (due ? "D" : "d") + (keptNothing ? "K" : "k") +
                               (goesNow ? "G" : "g") + (writtenAtOnce ? "W" : "w") + (heldIsNotAsked ? "H" : "h") +
                               " " + std::to_string(waited) + " ms end"));
            driver.present(s, {false, 0, 0});
            waitForKey(driver);
            driver.shutdown();
            return later && due && keptNothing && goesNow && writtenAtOnce && heldIsNotAsked ? 0 : 1;
        }));
        ASSERT_TRUE(term.waitForText(" end")) << term.screenText();
        EXPECT_NE(term.rowText(1).find("second"), std::string::npos);
        const std::string report = term.rowText(2);
        term.write("q");
        int status = -1;
        ASSERT_TRUE(term.waitExit(&status));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
        const int waited = std::stoi(report.substr(report.find(' ')));
        if (shortestWaitMs < 0 || waited < shortestWaitMs) shortestWaitMs = waited;
    }
    EXPECT_LE(shortestWaitMs, 20) << "FrameDue came that late in every run";
}

// A terminal that stops reading stalls nothing: frames that change every
// cell go on being presented, none of them waits for the terminal, and the
// latest one arrives once the terminal reads again.
TEST(TerminalDriver, ATerminalThatStopsReadingStallsNothing) {
    qtest::PtyTerminal term(100, 40);
    ASSERT_TRUE(term.startFunction([] {
        TerminalDriver driver;
        Screen s(driver.width(), driver.height());
        put(s, 0, 0, U"start");
        driver.present(s, {false, 0, 0});
        InputEvent e;
        waitForKey(driver);
        uint64_t start = driver.nowUs(), longest = 0;
        int frames = 0;
        while (driver.nowUs() - start < 300000) {
            ++frames;
            for (int y = 0; y < s.height(); ++y)
                for (int x = 0; x < s.width(); ++x)
                    s.at(x, y) = Cell{static_cast<char32_t>(U'a' + (x + y + frames) % 26),
                                      (x + frames) % 2 ? 0xFF0000u : 0x0000FFu, 0xFFFFFF, AttrNone};
            uint64_t before = driver.nowUs();
            driver.present(s, {false, 0, 0});
            driver.waitEvent(e, 1);
            longest = std::max(longest, driver.nowUs() - before);
        }
        s = Screen(driver.width(), driver.height());
        put(s, 0, 0, widen("done after " + std::to_string(frames) + " frames, longest " +
                           std::to_string(longest / 1000) + " ms"));
        driver.present(s, {false, 0, 0});
        // Until a key: the screen is left when the driver shuts down.
        waitForKey(driver);
        driver.shutdown();
        return frames >= 10 && longest < 200000 ? 0 : 1;   // a blocked write would last 300 ms
    }));
    ASSERT_TRUE(term.waitForText("start"));
    term.write("s");
    usleep(600 * 1000);   // nothing read meanwhile
    ASSERT_TRUE(term.waitForText("done after")) << term.screenText();
    term.write("q");
    int status = -1;
    ASSERT_TRUE(term.waitExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << term.rowText(0);
}

// The scheme's colours on terminals with 24-bit, 256 and 8 colours: white
// on navy.  Index -1 is a colour sent as RGB.
TEST(TerminalDriver, ColoursOnEachTerminalType) {
    struct Case {
        const char* term;
        const char* colorterm;
        int fg, bg;
        bool bold;
    };
    for (Case c : {Case{"xterm-256color", "truecolor", -1, -1, false}, Case{"xterm-256color", "24bit", -1, -1, false},
                   Case{"xterm-256color", "", 231, 18, false}, Case{"xterm", "", 7, 4, true},
                   Case{"linux", "", 7, 4, true}}) {
        std::string label = std::string(c.term) + " " + c.colorterm;
        qtest::PtyTerminal term(60, 12);
        ASSERT_TRUE(term.startFunction(echoEvents, {std::string("TERM=") + c.term,
                                                    std::string("COLORTERM=") + c.colorterm}));
        ASSERT_TRUE(term.waitForText("size 60x12")) << label;
        qtest::PtyCell navy = term.cellAt(0, 1);
        EXPECT_EQ(navy.fgIndex, c.fg) << label;
        EXPECT_EQ(navy.bgIndex, c.bg) << label;
        EXPECT_EQ(navy.bold, c.bold) << label;
        if (c.bg == -1) {
            EXPECT_EQ(navy.fg, 0xFFFFFFu) << label;
            EXPECT_EQ(navy.bg, 0x800000u) << label;
        }
        term.write("q");
        ASSERT_TRUE(term.waitExit(nullptr));
    }
}

// Stopped and continued: the terminal is restored while stopped, and the
// modes and the whole screen come back after.
TEST(TerminalDriver, StopAndContinue) {
    qtest::PtyTerminal term(60, 12);
    ASSERT_TRUE(term.startFunction(echoEvents));
    ASSERT_TRUE(term.waitForText("size 60x12"));
    term.settle(50);
    size_t before = term.rawOutput().size();
    ASSERT_TRUE(term.sendSignal(SIGTSTP));
    term.settle(100);
    EXPECT_TRUE(term.rawOutput().find("\x1b[?1049l", before) != std::string::npos);
    EXPECT_EQ(term.screenText().find("size 60x12"), std::string::npos);   // the user's screen again
    ASSERT_TRUE(term.sendSignal(SIGCONT));
    ASSERT_TRUE(term.waitForText("size 60x12"));
    EXPECT_NE(term.rawOutput().find("\x1b[?1000h", before), std::string::npos);
    term.write("\x1b[I");
    ASSERT_TRUE(term.waitForText("ev " + std::to_string(static_cast<int>(InputEvent::Type::FocusIn))));
    term.write("q");
    int status = -1;
    ASSERT_TRUE(term.waitExit(&status));
    EXPECT_TRUE(WIFEXITED(status));
}

// Bytes for a hex-dump-like page that moves up by one row: the driver should
// scroll the lines instead of sending them again.
TEST(TerminalDriver, ScrollingByOneRowSendsLittle) {
    qtest::PtyTerminal term(100, 40);
    ASSERT_TRUE(term.startFunction([] {
        TerminalDriver driver;
        auto page = [&](int first) {
            Screen s(driver.width(), driver.height());
            put(s, 0, 0, U"caption", 0xFFFFFF, 0x800000);
            for (int y = 2; y < s.height(); ++y) {
                char line[120];
                int n = first + y;
                snprintf(line, sizeof line, "%08X  %02X %02X %02X %02X %02X %02X %02X %02X  row %d", n * 16,
                         n & 0xFF, (n * 7) & 0xFF, (n * 13) & 0xFF, (n * 3) & 0xFF, n & 0x7F, (n * 5) & 0xFF,
                         (n * 11) & 0xFF, (n * 17) & 0xFF, n);
                put(s, 0, y, widen(line));
            }
            driver.present(s, {false, 0, 0});
        };
        page(0);
        InputEvent e;
        int first = 0;
        while (driver.waitEvent(e, -1)) {
            if (e.ch == U'q') break;
            page(++first);
        }
        driver.shutdown();
        return 0;
    }));
    ASSERT_TRUE(term.waitForText("row 39"));
    term.settle(100);
    term.resetCounter();
    size_t mark = term.rawOutput().size();
    term.write("s");
    ASSERT_TRUE(term.waitForText("row 40"));
    term.settle(100);
    uint64_t bytes = term.counter();
    if (getenv("SHOW_BYTES")) {
        for (unsigned char c : term.rawOutput().substr(mark)) {
            if (c < 0x20 || c >= 0x7f) std::printf("\\x%02x", c);
            else std::printf("%c", c);
        }
        std::printf("\n");
    }
    std::printf("one row scrolled: %llu bytes\n", static_cast<unsigned long long>(bytes));
    EXPECT_LT(bytes, 400u);
    // Blanks keep their colours too (white behind, not the terminal's own).
    EXPECT_EQ(term.cellAt(8, 39).bgIndex, 231);
    EXPECT_EQ(term.cellAt(99, 39).bgIndex, 231);
    term.write("q");
    ASSERT_TRUE(term.waitExit(nullptr));
}

}  // namespace
}  // namespace qsys::display
