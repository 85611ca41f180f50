// Dialog tests run on the test thread: the input is pushed into the
// headless driver first, then the dialog runs.  When the input is used up
// the window system goes idle, a watchdog timer of the main window fires and
// runs the next probe (which inspects the dialog on the screen and through
// its controls, and may end it); with no probe left it ends the active
// dialog with kTimedOut, so a test never hangs.
#pragma once

#include <qresource.h>
#include <qwin.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "display/headless_driver.h"

namespace dialog_test {

constexpr int kTimedOut = -99;

struct Command {
    int id;
    int code;   // HIWORD(lParam)
    bool fromControl;
    bool operator==(const Command&) const = default;
};

struct Harness {
    qsys::display::HeadlessDriver driver{100, 40};
    HINSTANCE instance = nullptr;
    HWND main = nullptr;
    HWND dialog = nullptr;   // the last dialog that got WM_INITDIALOG
    std::deque<std::function<void(HWND active)>> probes;
    std::vector<Command> commands;
    int mainTimerMessages = 0;
    int mainPaints = 0;
    // Optional hooks of the recording dialog procedure.
    std::function<void(HWND)> onInit;
    // Returns TRUE when it handled the command; the default ends the dialog
    // on IDCANCEL with result 2.
    std::function<BOOL(HWND, int id, int code)> onCommand;
    std::function<BOOL(HWND)> onClose;

    Harness();
    ~Harness();
    // Runs a dialog template of the test resources with the recording
    // procedure, owned by the main window.
    int run(const char* name);
    void key(WORD vk, char32_t ch = 0, uint8_t mods = 0) { driver.pushKey(vk, ch, mods); }
    void text(const std::string& utf8) { driver.pushText(utf8); }
    void probe(std::function<void(HWND active)> f) { probes.push_back(std::move(f)); }
    std::string screenRow(int y) const { return driver.row(y); }
    // The screen cell (column, row) where a control's client area starts.
    static POINT CellOf(HWND control);
};

extern Harness* H;

BOOL CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
std::string TextOf(HWND dialog, int id);
bool RowContains(int y, const std::string& text);
// The first screen row that holds `text`, or -1.
int FindRow(const std::string& text);

}  // namespace dialog_test
