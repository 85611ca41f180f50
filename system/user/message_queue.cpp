// The message queue: posted messages first, then WM_QUIT, then input, then
// WM_PAINT for windows with an update area, then WM_TIMER; when nothing is
// due the screen is shown and the loop waits for input or the next timer.
#include <algorithm>
#include <chrono>
#include <thread>

#include "window_manager.h"

namespace qsys::user {
namespace {

bool InRange(UINT message, UINT min, UINT max) {
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

bool Matches(const MSG& m, HWND filter, UINT min, UINT max) {
    return (!filter || m.hwnd == filter) && InRange(m.message, min, max);
}

MSG Stamp(MSG m) {
    m.time = static_cast<DWORD>(NowMs());
    return m;
}

bool TakePosted(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
    auto& posted = WM().posted;
    auto it = std::find_if(posted.begin(), posted.end(),
                           [&](const MSG& m) { return Matches(m, filter, min, max); });
    if (it == posted.end()) return false;
    *msg = *it;
    if (remove) posted.erase(it);
    return true;
}

// Turns waiting driver events into input messages, one event at a time, so
// that each is routed with the state the earlier ones left.
bool TakeInput(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
    WindowManager& wm = WM();
    for (;;) {
        auto it = std::find_if(wm.input.begin(), wm.input.end(),
                               [&](const QueuedInput& q) { return Matches(q.msg, filter, min, max); });
        if (it != wm.input.end()) {
            *msg = it->msg;
            wm.keyMods = it->mods;
            wm.lastTakenWasInput = true;
            wm.lastInputArrivedMs = it->arrivedMs;
            if (it->msg.message == WM_KEYDOWN || it->msg.message == WM_SYSKEYDOWN) wm.lastKey = *it;
            if (it->msg.message == WM_KEYDOWN || it->msg.message == WM_SYSKEYDOWN || it->msg.message == WM_CHAR)
                wm.lastKeyArrivedMs = it->arrivedMs;
            if (remove) wm.input.erase(it);
            return true;
        }
        if (!wm.driver) return false;
        InputEvent event;
        if (!wm.driver->waitEvent(event, 0)) return false;
        size_t posted = wm.posted.size();
        HandleInputEvent(event);
        if (wm.posted.size() != posted) return false;   // what it posted comes first
    }
}

Window* WindowToPaint(HWND filter) {
    // Top-level windows first, then their children, level by level.
    WindowManager& wm = WM();
    std::vector<HWND>& level = wm.paintLevel;
    std::vector<HWND>& next = wm.paintNextLevel;
    level = wm.topLevel;
    while (!level.empty()) {
        next.clear();
        for (HWND hwnd : level) {
            Window* w = FindWindowRecord(hwnd);
            if (!w || !w->visible()) continue;
            if (!w->updateRect.empty() && IsShownOnScreen(*w) && (!filter || filter == hwnd)) return w;
            next.insert(next.end(), w->children.begin(), w->children.end());
        }
        level.swap(next);
    }
    return nullptr;
}

bool TakePaint(MSG* msg, HWND filter, UINT min, UINT max) {
    if (!InRange(WM_PAINT, min, max)) return false;
    Window* w = WindowToPaint(filter);
    if (!w) return false;
    *msg = Stamp(MSG{w->handle, WM_PAINT, 0, 0, 0, {0, 0}});
    return true;
}

// The time timers are compared with: ahead by the usual lateness of the
// driver's waits, so that a timer comes on time and not that much later.
uint64_t TimerClockUs() {
    WindowManager& wm = WM();
    return wm.driver ? wm.driver->nowUs() + wm.driver->wakeLatenessUs() : 0;
}

bool TakeTimer(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
    if (!InRange(WM_TIMER, min, max)) return false;
    uint64_t now = TimerClockUs();
    Timer* due = nullptr;
    for (Timer& t : WM().timers)
        if (t.due <= now && (!filter || t.hwnd == filter) && (!due || t.due < due->due)) due = &t;
    if (!due) return false;
    *msg = Stamp(MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), 0, {0, 0}});
    if (remove) due->due = TimerDueIn(due->elapseMs);
    return true;
}

// The first posted message the filter takes, or null.
const MSG* FirstPosted(HWND filter, UINT min, UINT max) {
    const auto& posted = WM().posted;
    auto it = std::find_if(posted.begin(), posted.end(), [&](const MSG& m) { return Matches(m, filter, min, max); });
    return it == posted.end() ? nullptr : &*it;
}

// A posted caption for a pop-up whose last caption change has not been
// shown yet waits, and everything behind it, until a frame has shown it: a
// caption that flashes and returns is seen.
bool CaptionWaits(const MSG& posted) {
    if (posted.message != WM_SETTEXT) return false;
    Window* w = FindWindowRecord(posted.hwnd);
    return w && w->captionUnshown;
}

bool TakeMessage(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
    WindowManager& wm = WM();
    wm.lastTakenWasInput = false;
    if (const MSG* first = FirstPosted(filter, min, max); first && CaptionWaits(*first)) return false;
    for (int round = 0; round < 64; ++round) {
        if (TakePosted(msg, filter, min, max, remove)) return true;
        if (wm.quitPending && wm.posted.empty()) {
            *msg = Stamp(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(wm.quitCode), 0, 0, {0, 0}});
            if (remove) wm.quitPending = false;
            return true;
        }
        if (TakeInput(msg, filter, min, max, remove)) return true;
        if (!wm.posted.empty() && std::any_of(wm.posted.begin(), wm.posted.end(), [&](const MSG& m) {
                return Matches(m, filter, min, max);
            }))
            continue;
        if (TakePaint(msg, filter, min, max)) return true;
        if (TakeTimer(msg, filter, min, max, remove)) return true;
        return false;
    }
    return false;
}

// Microseconds, or -1 without a timer.
int64_t TimeToNextTimer(HWND filter) {
    uint64_t now = TimerClockUs();
    int64_t best = -1;
    for (const Timer& t : WM().timers) {
        if (filter && t.hwnd != filter) continue;
        int64_t wait = t.due <= now ? 0 : static_cast<int64_t>(std::min<uint64_t>(t.due - now, uint64_t(1) << 40));
        if (best < 0 || wait < best) best = wait;
    }
    return best;
}

// A driver that has shut down (or has nothing to wait for without a time
// limit): nothing will come any more, so the program is asked to end.
void DriverGone() {
    PostQuitMessage(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

void PaintAndPresent() {
    // Windows that need painting are painted first, so the screen is whole.
    for (int i = 0; i < 64; ++i) {
        Window* w = WindowToPaint(nullptr);
        if (!w) break;
        SendTo(*w, WM_PAINT, 0, 0);
    }
    PresentScreen();
}

bool NextRawInput(InputEvent& event, int timeoutMs) {
    WindowManager& wm = WM();
    if (!wm.driver) return false;
    const uint32_t modal = wm.modalLoops;
    PaintAndPresent();
    if (wm.modalLoops != modal) return false;   // a paint asked a question, which took the input
    if (!wm.driver->waitEvent(event, timeoutMs)) {
        if (timeoutMs >= 0 && !wm.driver->closed()) return false;
        // The driver has gone: the nested loop ends as on a loss of focus.
        DriverGone();
        event = InputEvent{};
        event.type = InputEvent::Type::FocusOut;
    }
    // No input: the caller's next call presents the frame that may go now.
    if (event.type == InputEvent::Type::FrameDue) return false;
    wm.keyMods = event.mods;
    if (event.type == InputEvent::Type::MouseDown && event.button == 0) wm.mouseDown = true;
    if (event.type == InputEvent::Type::MouseUp && event.button == 0) wm.mouseDown = false;
    // The system menu opens on the first press of its box; a second press
    // there in time is a double click, which closes the window.
    if (event.type == InputEvent::Type::MouseDown && event.button == 0) {
        Window* w = FindWindowRecord(WindowAtCell(event.x, event.y));
        if (w && HitTestCell(*w, event.x, event.y) == HTSYSMENU &&
            IsDoubleClick(w->handle, event.x, event.y))
            PostMessage(RootOf(*w)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    if (event.type == InputEvent::Type::Resize || event.type == InputEvent::Type::FocusIn ||
        event.type == InputEvent::Type::FocusOut)
        HandleInputEvent(event);
    return true;
}

}  // namespace qsys::user

using namespace qsys::user;

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    WindowManager& wm = WM();
    if (!msg) return FALSE;
    for (;;) {
        if (TakeMessage(msg, hwnd, filterMin, filterMax, true)) return msg->message != WM_QUIT;
        if (!wm.driver) {
            *msg = MSG{nullptr, WM_QUIT, 0, 0, 0, {0, 0}};
            return FALSE;
        }
        PresentScreen();
        // The frame may have let a waiting caption through.
        if (const MSG* first = FirstPosted(hwnd, filterMin, filterMax); first && !CaptionWaits(*first)) continue;
        InputEvent event;
        int64_t timeout = TimeToNextTimer(hwnd);
        if (wm.driver->waitEventUs(event, timeout)) HandleInputEvent(event);
        else if (timeout < 0 || wm.driver->closed()) DriverGone();
    }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    if (TakeMessage(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) return TRUE;
    PresentScreen();
    return FALSE;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !FindWindowRecord(hwnd)) return FALSE;
    WM().posted.push_back(MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(NowMs()), {0, 0}});
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    return SendTo(*w, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    WM().quitPending = true;
    WM().quitCode = exitCode;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), static_cast<DWORD>(NowMs()));
        return 0;
    }
    Window* w = FindWindowRecord(msg->hwnd);
    if (!w) return 0;
    return SendTo(*w, msg->message, msg->wParam, msg->lParam);
}

DWORD GetTickCount() { return static_cast<DWORD>(NowMs()); }

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    const QueuedInput& last = WM().lastKey;
    // The character comes with the key message it was typed with; a key
    // message made up by a program types nothing.
    if (last.msg.hwnd != msg->hwnd || last.msg.message != msg->message || last.msg.wParam != msg->wParam ||
        last.msg.lParam != msg->lParam || last.ch == 0)
        return FALSE;
    char32_t c = last.ch;
    unsigned char bytes[4];
    int n = EncodeUtf8(c, bytes);
    UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (int i = 0; i < n; ++i) PostMessage(msg->hwnd, charMessage, bytes[i], msg->lParam);
    return TRUE;
}
