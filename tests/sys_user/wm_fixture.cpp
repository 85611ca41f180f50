/*
 * Drives a windowing API from tests and keeps a trace of the traffic. SetUp empties the shared log
 * and handler, starts the window system and registers the class, so it must run before MakeMain or
 * MakePopup. Messages then reach TestProc, by direct call or through Pump, and Of and Messages
 * read the trace back.
 */
#include "wm_fixture.h"

#include <qresource.h>

const ResourceModule ProgramResources = {nullptr, 0};

namespace wmtest {

// Static because TestProc is a plain callback with no fixture pointer; contents outlive a test
// until SetUp resets them.
std::vector<Received> WmTest::log;
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> WmTest::handler;

namespace {

LRESULT CALLBACK TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before the handler runs, so handled messages are recorded too, and a message sent
    // from inside a handler follows its cause.
    WmTest::log.push_back(Received{hwnd, message, wParam, lParam});
    LRESULT result = 0;
    if (WmTest::handler && WmTest::handler(hwnd, message, wParam, lParam, &result)) return result;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void WmTest::SetUp() {
    log.clear();
    handler = nullptr;
    qsys::user::InitWindowSystem(driver);
    WNDCLASS wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TestProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "TestClass";
    ASSERT_TRUE(RegisterClass(&wc));
}

HWND WmTest::MakeMain(const char* title, DWORD extraStyle) {
    HWND hwnd = CreateWindow("TestClass", title, WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | extraStyle,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                             nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    return hwnd;
}

HWND WmTest::MakePopup(HWND owner, int col, int row, int cols, int rows, const char* title) {
    // Cells are 8 by 16 pixels: col 5, row 2 gives x 40, y 32.
    HWND hwnd = CreateWindow("TestClass", title, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, col * 8,
                             row * 16, cols * 8, rows * 16, owner, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

int WmTest::Pump() {
    int count = 0;
    MSG msg;
    // The cap ends the loop when handlers keep posting. WM_QUIT is counted but not dispatched.
    while (count < 10000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ++count;
        if (msg.message == WM_QUIT) break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return count;
}

std::vector<Received> WmTest::Of(UINT message) const {
    std::vector<Received> out;
    for (const Received& r : log)
        if (r.message == message) out.push_back(r);
    return out;
}

std::vector<UINT> WmTest::Messages() const {
    std::vector<UINT> out;
    for (const Received& r : log) out.push_back(r.message);
    return out;
}

}  // namespace wmtest
