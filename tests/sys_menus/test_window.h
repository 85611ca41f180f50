// A window system on a headless driver with one overlapped window that has
// the test menu, run by its own message loop on a thread of its own, and a
// record of the messages the window received.
#pragma once

#include <qwin.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "display/headless_driver.h"

namespace menutest {

// Command numbers of the test menu.
enum : UINT {
    kOpen = 100, kGoTo = 102, kExit = 110,
    kFind = 201, kFindNext = 202, kStop = 203, kViewMode = 204,
    kHelp = 301, kAbout = 303,
};

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class TestWindow {
public:
    // `setup` runs on the program thread after the window is shown, before
    // its message loop starts.
    explicit TestWindow(std::function<void(HWND)> setup = {}, int width = 80, int height = 25,
                        bool autoClock = true);
    ~TestWindow();

    qsys::display::HeadlessDriver& driver() { return driver_; }
    void idle() { driver_.waitIdle(); }
    void key(uint16_t vk, char32_t ch = 0, uint8_t mods = qsys::display::ModNone);
    void mouse(qsys::display::InputEvent::Type type, int col, int row);
    void click(int col, int row);

    // Messages of one kind received so far.
    std::vector<Received> received(UINT message) const;
    HWND hwnd() const { return hwnd_; }

    // How the window answers scroll messages: by default not at all.
    static std::function<void(HWND, UINT, WPARAM, LPARAM)> onScroll;

private:
    void run(std::function<void(HWND)> setup, bool autoClock);

    qsys::display::HeadlessDriver driver_;
    std::thread thread_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> finished_{false};
    HWND hwnd_ = nullptr;
};

// The cell of the last presented screen.
inline qsys::display::Cell CellAt(TestWindow& w, int col, int row) {
    return w.driver().screen().at(col, row);
}

}  // namespace menutest
