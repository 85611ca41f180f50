// A window manager on a headless driver, pumped on the test thread, with a
// window class whose procedure records what it receives.
#pragma once

#include <gtest/gtest.h>
#include <qwin.h>

#include <functional>
#include <string>
#include <vector>

#include "display/headless_driver.h"
#include "user/window_internal.h"
#include "user/window_system.h"

namespace wmtest {

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class WmTest : public ::testing::Test {
public:
    WmTest() : driver(40, 12) {}
    void SetUp() override;
    void TearDown() override { qsys::user::ShutdownWindowSystem(); }

    // The main window: overlapped, caption, both scroll bars, default size.
    HWND MakeMain(const char* title = "Main", DWORD extraStyle = 0);
    HWND MakePopup(HWND owner, int col, int row, int cols, int rows, const char* title = "Box");
    // Takes, translates and dispatches every message that is ready; returns
    // how many there were.
    int Pump();
    std::vector<Received> Of(UINT message) const;
    std::vector<UINT> Messages() const;   // every message, in order
    void Clear() { log.clear(); }

public:
    qsys::display::HeadlessDriver driver;
    static std::vector<Received> log;
    // Extra handling of the test class; return true when handled.
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;
};

}  // namespace wmtest
