// A window system on a headless driver with one main window, run by its own
// message loop on a thread of its own, as a program that uses help would:
// F5 in the main window calls WinHelp with HELP_INDEX, F6 with HELP_QUIT.
// The loop knows no accelerators, so every key reaches the window it is for.
#pragma once

#include <qwin.h>

#include <atomic>
#include <string>
#include <thread>

#include "display/headless_driver.h"

namespace helptest {

class HelpSession {
public:
    // `helpFile` is the name handed to WinHelp.
    explicit HelpSession(std::string helpFile, int width = 80, int height = 25);
    ~HelpSession();

    qsys::display::HeadlessDriver& driver() { return driver_; }
    void idle() { driver_.waitIdle(); }
    void key(uint16_t vk, char32_t ch = 0, uint8_t mods = qsys::display::ModNone) {
        driver_.pushKey(vk, ch, mods);
        idle();
    }
    void openHelp() { key(VK_F5); }
    void quitHelp() { key(VK_F6); }

    // As seen by the program thread after the last message it handled.
    HWND mainWindow() const { return main_; }
    HWND activeWindow() const { return active_; }
    HWND helpWindow() const { return help_; }
    std::string helpCaption() const;

    // The screen as text, one line per row; and whether any row holds `text`.
    std::string screenText() const;
    bool shows(const std::string& text) const { return screenText().find(text) != std::string::npos; }
    // The row that holds `text`, or -1.
    int rowOf(const std::string& text) const;

private:
    void run();

    qsys::display::HeadlessDriver driver_;
    std::string helpFile_;
    std::thread thread_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> finished_{false};
    std::atomic<HWND> main_{nullptr};
    std::atomic<HWND> active_{nullptr};
    std::atomic<HWND> help_{nullptr};
};

}  // namespace helptest
