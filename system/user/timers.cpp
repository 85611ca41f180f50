// Timers on the driver's monotonic clock, due in microseconds: an elapse of
// 1 ms ends 1000 us after the timer was set.  Each timer has
// at most one WM_TIMER pending: it is made when the message is taken.
#include <algorithm>

#include "window_manager.h"

namespace qsys::user {

uint64_t TimerDueIn(UINT elapseMs) { return NowUs() + 1000 * uint64_t(elapseMs); }

void KillTimersOf(HWND hwnd) {
    auto& timers = WM().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

}  // namespace qsys::user

using namespace qsys::user;

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc) {
    WindowManager& wm = WM();
    if (hwnd && !FindWindowRecord(hwnd)) return 0;
    UINT elapse = std::max<UINT>(1, elapseMs);
    if (hwnd) {
        for (Timer& t : wm.timers)
            if (t.hwnd == hwnd && t.id == id) {
                t.elapseMs = elapse;
                t.proc = proc;
                t.due = TimerDueIn(elapse);
                return id ? id : 1;
            }
    } else {
        // A timer without a window gets a fresh id of its own.
        id = wm.nextTimerId++;
        if (wm.nextTimerId == 0) wm.nextTimerId = 1;
    }
    wm.timers.push_back(Timer{hwnd, id, elapse, proc, TimerDueIn(elapse)});
    return hwnd && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
    auto& timers = WM().timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}
