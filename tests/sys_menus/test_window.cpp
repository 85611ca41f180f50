/*
 * Runs a real window with its message loop on a thread of its own, while the test pushes keys and
 * mouse events into the display driver from outside. The constructor returns once the window is
 * set up and idle. After that a test pushes input, calls idle() and then looks at the screen or
 * the recorded messages. The window procedure records what it receives in a list shared by the two
 * threads under a mutex. The destructor ends whatever loop is running, joins the thread and
 * empties the list for the next test.
 */
#include "test_window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "runtime/kernel.h"
#include "user/window_system.h"

namespace menutest {
namespace {

// Guards the list below, which the window's thread fills while the test's thread reads it.
std::mutex g_mutex;
std::vector<Received> g_received;

// Records before it handles, so messages answered with a plain 0 are seen too. Keys used up by
// menu mode or an accelerator never get here. The lock is released before the switch, because
// handling a message can send another one into this procedure.
LRESULT CALLBACK TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_received.push_back({message, wParam, lParam});
    }
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_F12) PostQuitMessage(0);   // how the test ends the loop
        return 0;
    case WM_SYSCOMMAND:
        // Recorded, but the window stays as it is, so that F12 still reaches it.
        if (wParam == SC_MINIMIZE) return 0;
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_VSCROLL:
    case WM_HSCROLL:
        // Runs on the window's thread, inside the message.
        if (TestWindow::onScroll) TestWindow::onScroll(hwnd, message, wParam, lParam);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

// One handler for all test windows. Set it before constructing a window and clear it afterwards.
std::function<void(HWND, UINT, WPARAM, LPARAM)> TestWindow::onScroll;

TestWindow::TestWindow(std::function<void(HWND)> setup, int width, int height, bool autoClock)
    : driver_(width, height) {
    thread_ = std::thread([this, setup, autoClock] { run(setup, autoClock); });
    while (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Lets the messages left over from start-up run out, so a test begins with a settled screen.
    idle();
}

void TestWindow::run(std::function<void(HWND)> setup, bool autoClock) {
    driver_.setAutoClock(autoClock);
    qsys::user::InitWindowSystem(driver_);
    HINSTANCE instance = qsys::CreateInstance(&ProgramResources);
    WNDCLASS wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TestProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = "menu";   // resource names match without regard to case
    wc.lpszClassName = "MenuTestClass";
    RegisterClass(&wc);
    hwnd_ = CreateWindow("MenuTestClass", "Menu test", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                         instance, nullptr);
    HACCEL accel = LoadAccelerators(instance, "AccMain");
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    if (setup) setup(hwnd_);
    // Comes after the setup, because the constructor waits for this flag and tests then read what
    // their setup stored.
    ready_ = true;
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        // Must come before translating and dispatching: a key that became a command is dropped
        // here, so the window does not see it as well.
        if (TranslateAccelerator(hwnd_, accel, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    qsys::user::ShutdownWindowSystem();
    finished_ = true;
}

TestWindow::~TestWindow() {
    using T = qsys::display::InputEvent::Type;
    // Whatever loop the test left running, these end it: a release ends a
    // scroll-bar action, Esc leaves menu mode, F12 quits.
    driver_.setAutoClock(true);
    mouse(T::MouseUp, 0, 0);
    for (int i = 0; i < 3; ++i) key(VK_ESCAPE);
    key(VK_F12);
    // Gives the loop about two seconds at least before giving up.
    for (int i = 0; i < 2000 && !finished_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!finished_) {
        // The driver cannot go while the loop still waits on it.
        std::fprintf(stderr, "the test window's message loop did not end\n");
        std::_Exit(1);
    }
    thread_.join();
    std::lock_guard<std::mutex> lock(g_mutex);
    // Done only after the join, when no more messages can arrive; otherwise late ones would appear
    // in the next test.
    g_received.clear();
}

void TestWindow::key(uint16_t vk, char32_t ch, uint8_t mods) { driver_.pushKey(vk, ch, mods); }

void TestWindow::mouse(qsys::display::InputEvent::Type type, int col, int row) {
    qsys::display::InputEvent e;
    e.type = type;
    e.x = col;
    e.y = row;
    driver_.push(e);
}

void TestWindow::click(int col, int row) { driver_.pushClick(col, row); }

// Returns copies in the order of arrival, so the caller can go through them while the window keeps
// running. Call idle() first, or input just pushed may not have been handled yet.
std::vector<Received> TestWindow::received(UINT message) const {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<Received> out;
    for (const Received& r : g_received)
        if (r.message == message) out.push_back(r);
    return out;
}

}  // namespace menutest
