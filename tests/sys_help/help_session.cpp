/*
 * Runs a small window program on its own thread while the test thread feeds it keys and reads the
 * results. Input goes in through the driver; after each message the loop publishes the active
 * window, the help window and its caption, and the test reads those copies instead of calling the
 * window system from the wrong thread. Handles and flags are atomics, while the caption is a
 * string and needs a mutex. The constructor returns once the main window is up, and the destructor
 * ends the loop with keys.
 */
#include "help_session.h"

#include <chrono>
#include <mutex>

#include "help/help_viewer.h"
#include "runtime/kernel.h"
#include "user/window_system.h"

namespace helptest {
namespace {

// Global because a window procedure receives no pointer to the session. The constructor overwrites
// it, so one process can have only one session at a time.
std::string g_helpFile;
std::mutex g_captionMutex;
std::string g_helpCaption;

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_F5) WinHelp(hwnd, g_helpFile.c_str(), HELP_INDEX, 0);
        if (wParam == VK_F6) WinHelp(hwnd, "", HELP_QUIT, 0);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

HelpSession::HelpSession(std::string helpFile, int width, int height)
    : driver_(width, height), helpFile_(std::move(helpFile)) {
    g_helpFile = helpFile_;
    // Started in the body rather than in the initializer list: the flags and handles that run()
    // writes are declared after thread_ and would not be initialized yet.
    thread_ = std::thread([this] { run(); });
    while (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    idle();
}

void HelpSession::run() {
    qsys::user::InitWindowSystem(driver_);
    WNDCLASS wc = {};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = qsys::CreateInstance(&ProgramResources);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "HelpTestMain";
    RegisterClass(&wc);
    HWND main = CreateWindow("HelpTestMain", "Main", WS_OVERLAPPEDWINDOW | WS_VSCROLL, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                             wc.hInstance, nullptr);
    ShowWindow(main, SW_SHOWMAXIMIZED);
    UpdateWindow(main);
    // Stored before ready_, so a constructor that sees ready_ set also sees the two handles.
    main_ = main;
    active_ = GetActiveWindow();
    ready_ = true;
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        active_ = GetActiveWindow();
        help_ = qsys::help::HelpWindow();
        // Stays empty when there is no help window, so a closed viewer leaves no old caption
        // behind.
        char caption[256] = "";
        if (help_.load()) GetWindowText(help_, caption, sizeof caption);
        std::lock_guard<std::mutex> lock(g_captionMutex);
        g_helpCaption = caption;
    }
    qsys::user::ShutdownWindowSystem();
    finished_ = true;
}

HelpSession::~HelpSession() {
    // Whichever window has the keys, these end the loop: Esc or Alt+F4
    // closes the help window, Alt+F4 then closes the main window.
    driver_.pushKey(VK_ESCAPE);
    driver_.pushKey(VK_F4, 0, qsys::display::ModAlt);
    driver_.pushKey(VK_F4, 0, qsys::display::ModAlt);
    for (int i = 0; i < 2000 && !finished_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Destroying a std::thread that is still joinable terminates the process, so it must be either
    // joined or detached. The wait is bounded, at about two seconds or somewhat more, to keep a
    // stuck loop from hanging the whole test run.
    if (finished_) thread_.join();
    else thread_.detach();   // a loop that did not end: the failed test says why
}

std::string HelpSession::helpCaption() const {
    std::lock_guard<std::mutex> lock(g_captionMutex);
    return g_helpCaption;
}

std::string HelpSession::screenText() const {
    // One copy serves all rows, so they belong to the same picture even if the program thread
    // draws meanwhile.
    const qsys::display::Screen screen = driver_.screen();
    std::string text;
    for (int y = 0; y < screen.height(); ++y) text += screen.rowText(y) + "\n";
    return text;
}

int HelpSession::rowOf(const std::string& text) const {
    const qsys::display::Screen screen = driver_.screen();
    for (int y = 0; y < screen.height(); ++y) {
        if (screen.rowText(y).find(text) != std::string::npos) return y;
    }
    return -1;
}

}  // namespace helptest
