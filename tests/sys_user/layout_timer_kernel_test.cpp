// WM_SIZE on terminal resizes and scroll-bar changes, tiny terminals, popup
// placement, timers, and the kernel's version and memory.
#include "wm_fixture.h"

#include <cstdlib>

#include "runtime/kernel.h"

using qsys::display::InputEvent;

namespace wmtest {
namespace {

// Checks that windows follow the terminal's size and their scroll bars, that timers fire and end
// as set, and that the kernel calls return what callers rely on. Layout tests compare
// GetClientRect or the last logged WM_SIZE, read here as {-1, -1} when there was none; Clear()
// between steps keeps an old size from passing for a new one. Timer tests steer the driver's clock
// instead of sleeping. The kernel tests need no window but change process-wide state, which they
// put back before they end.
std::pair<int, int> LastSize(const WmTest& t) {
    auto sizes = t.Of(WM_SIZE);
    if (sizes.empty()) return {-1, -1};
    return {LOWORD(sizes.back().lParam), HIWORD(sizes.back().lParam)};
}

TEST_F(WmTest, TerminalResizeResizesTheMainWindow) {
    HWND hwnd = MakeMain();
    Pump();
    Clear();
    driver.pushResize(60, 20);
    Pump();
    // Of 60 columns the vertical bar takes one; of 20 rows the caption and the horizontal bar take
    // one each.
    EXPECT_EQ(LastSize(*this), std::make_pair(59 * 8, 18 * 16));
    RECT r;
    GetClientRect(hwnd, &r);
    EXPECT_EQ(r.right, 59 * 8);
    EXPECT_EQ(driver.screen().width(), 60);
    EXPECT_NE(driver.row(0).find("Main"), std::string::npos);
}

TEST_F(WmTest, ScrollBarRangeChangesTheClientAreaWithWmSize) {
    HWND hwnd = MakeMain();
    Pump();
    Clear();
    qsys::user::Window* w = qsys::user::FindWindowRecord(hwnd);
    // An empty range removes the bar. On the 40 by 12 screen the client grows from 39 by 10 cells
    // to 39 by 11, and to 40 by 11 once the vertical bar goes too.
    w->hscroll.min = w->hscroll.max = 0;   // the horizontal bar goes
    qsys::user::UpdateNonClientLayout(*w);
    // No Pump() comes before this check, so WM_SIZE has to be sent from within the layout call.
    EXPECT_EQ(LastSize(*this), std::make_pair(39 * 8, 11 * 16));
    Clear();
    w->vscroll.max = 0;
    qsys::user::UpdateNonClientLayout(*w);
    EXPECT_EQ(LastSize(*this), std::make_pair(40 * 8, 11 * 16));
    Clear();
    qsys::user::UpdateNonClientLayout(*w);
    EXPECT_TRUE(Of(WM_SIZE).empty()) << "no change, no WM_SIZE";
}

TEST_F(WmTest, TinyTerminalsNeverGiveNegativeRectangles) {
    HWND hwnd = MakeMain("Quillon");
    HWND box = MakePopup(hwnd, 10, 5, 30, 10);
    Pump();
    // The windows live on through the loop, so each size is applied to the layout the previous one
    // left.
    for (auto [w, h] : {std::pair{1, 1}, {2, 1}, {1, 3}, {5, 2}, {0, 0}}) {
        driver.pushResize(w, h);
        Pump();
        for (HWND x : {hwnd, box}) {
            RECT r;
            GetClientRect(x, &r);
            EXPECT_GE(r.right, 0);
            EXPECT_GE(r.bottom, 0);
            GetWindowRect(x, &r);
            // A terminal of size 0 is held to the bounds of a single cell, 8 by 16 pixels.
            EXPECT_LE(r.right, std::max(1, w) * 8);
            EXPECT_LE(r.bottom, std::max(1, h) * 16);
            EXPECT_GE(r.left, 0);
        }
    }
}

TEST_F(WmTest, PopupsStayOnTheScreen) {
    HWND main = MakeMain();
    HWND box = MakePopup(main, 35, 10, 20, 6);   // would reach past column 40 and row 12
    RECT r;
    GetWindowRect(box, &r);
    EXPECT_EQ(r.right, 40 * 8);
    EXPECT_EQ(r.bottom, 12 * 16);
    // The full width shows that the box was moved and not cut: its left edge went from column 35
    // to 20.
    EXPECT_EQ(r.right - r.left, 20 * 8);
    driver.pushResize(30, 8);
    Pump();
    GetWindowRect(box, &r);
    // The smaller screen pushes the box again: 30 - 20 is column 10 and 8 - 6 is row 2.
    EXPECT_EQ(r.left, 10 * 8);
    EXPECT_EQ(r.top, 2 * 16);
}

TEST_F(WmTest, WindowlessTimersCarryNoWindow) {
    MakeMain();
    Pump();
    // With the automatic clock off, time passes only through advanceClock, so the test decides
    // when a timer is due.
    driver.setAutoClock(false);
    // Without a window the system picks the timer's number, so two calls with the same arguments
    // must give different ones.
    UINT a = SetTimer(nullptr, 0, 1, nullptr);
    UINT b = SetTimer(nullptr, 0, 1, nullptr);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    driver.advanceClock(1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(DispatchMessage(&msg), 0);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_NE(msg.wParam, 0u);
    // One pending message per timer: none until the next period.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(KillTimer(nullptr, a));
    EXPECT_FALSE(KillTimer(nullptr, a));
    // Five periods pass, yet `b` yields one message: missed periods do not pile up, and the killed
    // timer adds none.
    driver.advanceClock(5);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, b);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WmTest, GetMessageWaitsForTheNextTimerWithoutSpinning) {
    HWND hwnd = MakeMain();
    Pump();
    SetTimer(hwnd, 3, 250, nullptr);
    uint64_t before = driver.nowMs();
    int presents = driver.presentCount();
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));   // the auto clock moves to the due time
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(driver.nowMs() - before, 250u);
    // A wait that polled would present again and again; at most two presents are allowed here.
    EXPECT_LE(driver.presentCount() - presents, 2);
    DestroyWindow(hwnd);
    EXPECT_FALSE(KillTimer(hwnd, 3)) << "a window's timers go with it";
}

TEST(Kernel, VersionIs395UnlessTheEnvironmentSaysOtherwise) {
    unsetenv("QUILLON_WINVER");
    EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 3);
    EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), 95);
    // A single minor digit counts as tenths, so "3.1" gives 10 just like "3.10". Text that does
    // not parse in full falls back to 3.95.
    struct Case {
        const char* value;
        int major, minor;
    } cases[] = {{"3.10", 3, 10}, {"3.1", 3, 10}, {"4.0", 4, 0}, {"junk", 3, 95}, {"3.", 3, 95}};
    for (const Case& c : cases) {
        setenv("QUILLON_WINVER", c.value, 1);
        EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), c.major) << c.value;
        EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), c.minor) << c.value;
    }
    unsetenv("QUILLON_WINVER");
}

TEST(Kernel, GlobalMemoryAndTheFailureHook) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16384);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    // The last byte of the block reads as zero although the flags do not ask for GMEM_ZEROINIT.
    EXPECT_EQ(p[16383], 0);
    p[16383] = 7;
    // FALSE is no failure here: the lock count has dropped to zero.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr) << "a freed block is gone";
    // GlobalFree returns null on success and the handle itself on failure, so a second free hands
    // `h` back.
    EXPECT_EQ(GlobalFree(h), h);
    qsys::SetGlobalAllocFailure(true);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 16), nullptr);
    // The hook has to be off again, or later allocations in this process would fail as well.
    qsys::SetGlobalAllocFailure(false);
    EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 16), nullptr);
    EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS), 0u);
    // SetErrorMode returns the previous mode, so this call reads back the flag set above and also
    // restores 0.
    EXPECT_EQ(SetErrorMode(0), static_cast<UINT>(SEM_FAILCRITICALERRORS));
}

}  // namespace
}  // namespace wmtest
