// The headless driver: scripted input, idle detection and the two clocks,
// used from one thread and from a program thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "display/headless_driver.h"
#include "qwin.h"

namespace qsys::display {
namespace {

using T = InputEvent::Type;

TEST(Screen, ResizeKeepsWhatFitsAndClampsToOneCell) {
    Screen s(3, 2);
    s.at(0, 0).ch = U'a';
    s.at(2, 1).ch = U'\u2302';
    s.resize(4, 3);
    EXPECT_EQ(s.rowText(0), "a   ");
    EXPECT_EQ(s.rowText(1), "  \u2302 ");
    EXPECT_EQ(s.rowText(2), "    ");
    s.resize(1, 1);
    EXPECT_EQ(s.rowText(0), "a");
    s.resize(0, -5);
    EXPECT_EQ(s.width(), 1);
    EXPECT_EQ(s.height(), 1);
    EXPECT_EQ(s.rowText(7), "");
}

// Through any sequence of sizes, each cell that still fits keeps its
// character and colours, and every other cell is blank.
TEST(Screen, ResizesInPlaceThroughAnySequenceOfSizes) {
    auto mark = [](int x, int y) { return Cell{char32_t(U'A' + (x * 7 + y * 3) % 26), uint32_t(x), uint32_t(y << 8)}; };
    struct Size {
        int w, h;
    };
    const std::vector<std::vector<Size>> walks = {
        {{9, 7}, {5, 7}, {12, 7}},             // narrower, wider
        {{9, 7}, {9, 3}, {9, 10}},             // shorter, taller
        {{9, 7}, {4, 10}, {13, 2}, {6, 6}},    // narrower and taller, wider and shorter
        {{9, 7}, {20, 20}, {1, 1}, {9, 7}},    // past the first size, down to a cell, back
        {{30, 1}, {1, 30}, {30, 1}},           // one row, one column
    };
    for (const auto& walk : walks) {
        Screen s(walk[0].w, walk[0].h);
        for (int y = 0; y < walk[0].h; ++y)
            for (int x = 0; x < walk[0].w; ++x) s.at(x, y) = mark(x, y);
        int keptW = walk[0].w, keptH = walk[0].h;   // the cells marked that every size so far held
        for (const Size& size : walk) {
            s.resize(size.w, size.h);
            keptW = std::min(keptW, size.w);
            keptH = std::min(keptH, size.h);
            ASSERT_EQ(s.width(), size.w);
            ASSERT_EQ(s.height(), size.h);
            for (int y = 0; y < size.h; ++y)
                for (int x = 0; x < size.w; ++x)
                    ASSERT_EQ(s.at(x, y), x < keptW && y < keptH ? mark(x, y) : Cell{})
                        << size.w << "x" << size.h << " at " << x << "," << y;
        }
    }
}

TEST(HeadlessDriver, SingleThreadedQueueAndAutoClock) {
    HeadlessDriver d(20, 5);
    InputEvent e;
    EXPECT_FALSE(d.waitEvent(e, 0));
    EXPECT_FALSE(d.waitEvent(e, 300));   // nothing queued: time passes at once
    EXPECT_EQ(d.nowMs(), 300u);

    d.pushText("aZ1 \r\t\xc3\xa9");
    const std::vector<std::pair<uint16_t, char32_t>> expected = {
        {'A', U'a'}, {'Z', U'Z'}, {'1', U'1'}, {VK_SPACE, U' '}, {VK_RETURN, U'\r'}, {VK_TAB, U'\t'}, {0, U'é'}};
    for (auto [vk, ch] : expected) {
        ASSERT_TRUE(d.waitEvent(e, -1));
        EXPECT_EQ(e.type, T::Key);
        EXPECT_EQ(e.vk, vk);
        EXPECT_EQ(e.ch, ch);
    }
    EXPECT_EQ(d.nowMs(), 300u);   // queued events take no time

    d.pushDoubleClick(3, 4);
    for (T type : {T::MouseDown, T::MouseUp, T::MouseDown, T::MouseUp}) {
        ASSERT_TRUE(d.waitEvent(e, 10));
        EXPECT_EQ(e.type, type);
        EXPECT_EQ(e.x, 3);
        EXPECT_EQ(e.y, 4);
    }

    d.pushResize(0, 7);
    EXPECT_EQ(d.width(), 1);
    EXPECT_EQ(d.height(), 7);
    ASSERT_TRUE(d.waitEvent(e, 0));
    EXPECT_EQ(e.type, T::Resize);
    EXPECT_EQ(e.x, 1);
    EXPECT_EQ(e.y, 7);
}

TEST(HeadlessDriver, PresentAndTitleAreRecorded) {
    HeadlessDriver d(4, 2);
    Screen s(4, 2);
    s.at(1, 1).ch = U'x';
    d.present(s, {true, 1, 1});
    d.setTitle("t");
    EXPECT_EQ(d.row(1), " x  ");
    EXPECT_TRUE(d.cursor().visible);
    EXPECT_EQ(d.title(), "t");
    EXPECT_EQ(d.presentCount(), 1);
    d.shutdown();
    EXPECT_TRUE(d.isShutDown());
}

// A program thread that handles each event by presenting a counter.
struct Program {
    HeadlessDriver& driver;
    int timeoutMs;
    std::atomic<int> events{0}, timeouts{0};
    std::thread thread{[this] {
        InputEvent e;
        while (!driver.isShutDown()) {
            if (driver.waitEvent(e, timeoutMs)) ++events;
            else ++timeouts;
            if (timeouts > 0 && timeoutMs > 0) timeoutMs = -1;   // a one-shot timer
        }
    }};
    ~Program() {
        driver.shutdown();
        thread.join();
    }
};

// A test types after reading the screen: its events arrive after the last
// frame.  Typed ahead, they arrive when pushed, before frames to come.
TEST(HeadlessDriver, EventsArriveAfterTheLastFrameOrWhenTypedAhead) {
    HeadlessDriver d;
    d.setAutoClock(false);
    d.advanceClock(10);
    d.present(Screen(4, 2), {});
    EXPECT_EQ(d.lastFrameMs(), 10u);
    EXPECT_FALSE(d.framePending());
    InputEvent e;
    d.pushKey('A', 'a');
    ASSERT_TRUE(d.waitEvent(e, 0));
    EXPECT_GT(e.arrivedMs, d.lastFrameMs());

    d.setTypeAhead(true);
    d.pushKey('B', 'b');
    d.present(Screen(4, 2), {});
    ASSERT_TRUE(d.waitEvent(e, 0));
    EXPECT_EQ(e.arrivedMs, 10u);
    EXPECT_LE(e.arrivedMs, d.lastFrameMs());
}

TEST(HeadlessDriver, IdleMeansWaitingWithNothingQueued) {
    HeadlessDriver d;
    Program p{d, -1};
    ASSERT_TRUE(d.waitIdle());
    for (int i = 0; i < 50; ++i) d.pushKey('A', 'a');
    ASSERT_TRUE(d.waitIdle());
    EXPECT_EQ(p.events, 50);
}

TEST(HeadlessDriver, AutoClockRunsAOneShotTimerAtOnce) {
    HeadlessDriver d;
    Program p{d, 500};
    ASSERT_TRUE(d.waitIdle());
    EXPECT_EQ(p.timeouts, 1);
    EXPECT_EQ(d.nowMs(), 500u);
}

TEST(HeadlessDriver, ManualClockWaitsForTheDeadline) {
    HeadlessDriver d;
    d.setAutoClock(false);
    Program p{d, 500};
    ASSERT_TRUE(d.waitIdle());
    d.advanceClock(499);
    ASSERT_TRUE(d.waitIdle());
    EXPECT_EQ(p.timeouts, 0);
    d.advanceClock(1);
    ASSERT_TRUE(d.waitIdle());   // must not see the old idle state
    EXPECT_EQ(p.timeouts, 1);
    EXPECT_EQ(d.nowMs(), 500u);
}

TEST(HeadlessDriver, WaitIdleGivesUpWhenTheProgramKeepsRunning) {
    HeadlessDriver d;
    d.push(InputEvent{});   // never taken: nobody runs
    EXPECT_FALSE(d.waitIdle(50));
}

}  // namespace
}  // namespace qsys::display
