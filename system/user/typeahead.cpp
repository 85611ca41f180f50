// Dropping input that arrived before a modal window reached the terminal,
// and keys that go on with the typing the window interrupted.
#include "user/typeahead.h"

#include "window_manager.h"

namespace qsys::user {
namespace {

constexpr uint64_t kLongestWaitMs = 1000;
constexpr int kWaitStepMs = 5;
// Keys closer together than this are one run of typing; the first key
// after a longer pause is typed on purpose.
constexpr uint64_t kTypingPauseMs = 400;

bool IsKey(UINT message) {
    switch (message) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR:
    case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_SYSCHAR:
        return true;
    default:
        return false;
    }
}

// The button a release message ends the press of, or -1.
int ReleasedButton(UINT message) {
    switch (message) {
    case WM_LBUTTONUP: case WM_NCLBUTTONUP: return 0;
    case WM_MBUTTONUP: return 1;
    case WM_RBUTTONUP: return 2;
    default: return -1;
    }
}

bool IsKeyOrClick(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP:
    case WM_NCLBUTTONDOWN: case WM_NCLBUTTONUP: case WM_NCLBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
        return true;
    default:
        return IsKey(message);
    }
}

}  // namespace

void TypeAheadGate::open() {
    WindowManager& wm = WM();
    // The run of typing this window interrupts: its latest key came before
    // the window was shown.
    typingRun_ = wm.modalInterruptsTyping && wm.lastKeyArrivedMs > 0;
    lastKeyMs_ = wm.lastKeyArrivedMs;
    ++wm.modalLoops;
    PaintAndPresent();
    // Wait for the frame to go out, so that its time is known exactly.
    // Input read meanwhile is queued as usual (and dropped as typed ahead);
    // a terminal that takes nothing for a second is left to later looks.
    display::Driver* driver = wm.driver;
    if (!driver) return;
    const uint64_t until = driver->nowMs() + kLongestWaitMs;
    while (driver->framePending() && !driver->closed() && driver->nowMs() < until) {
        InputEvent event;
        if (driver->waitEvent(event, kWaitStepMs)) HandleInputEvent(event);
        PaintAndPresent();   // a frame held back for the frame rate goes when it may
    }
    frameWritten();
}

// The first look after the frame has gone out takes its time; a later
// first look may take a later frame's, which only drops a little more.
bool TypeAheadGate::frameWritten() {
    const display::Driver* driver = WM().driver;
    if (!written_ && driver && !driver->framePending()) {
        written_ = true;
        frameMs_ = driver->lastFrameMs();
    }
    return written_;
}

// Each key less than kTypingPauseMs after the one before it goes on with
// the run; the first after a pause ends it, and is taken like any later key.
bool TypeAheadGate::continuesTyping(const MSG& msg) {
    if (!typingRun_ || !IsKey(msg.message)) return false;
    const uint64_t arrived = WM().lastInputArrivedMs;
    const bool continues = arrived < lastKeyMs_ + kTypingPauseMs;
    lastKeyMs_ = arrived;
    typingRun_ = continues;
    return continues;
}

bool TypeAheadGate::drops(const MSG& msg) {
    WindowManager& wm = WM();
    const bool written = frameWritten();
    if (!wm.driver || !wm.lastTakenWasInput || !IsKeyOrClick(msg.message)) return false;
    const bool interrupted = continuesTyping(msg);
    if (!written) return true;
    // Drivers stamp every byte that came after a frame began to go out later
    // than it, so an arrival no later than the frame was typed before the
    // frame could be seen.  A release ends the press it belongs to.
    const int button = ReleasedButton(msg.message);
    const uint64_t arrived = button >= 0 ? wm.pressArrivedMs[button] : wm.lastInputArrivedMs;
    return interrupted || arrived <= frameMs_;
}

uint32_t ModalLoopCount() { return WM().modalLoops; }

}  // namespace qsys::user

BOOL SetModalInterruptsTyping(BOOL on) {
    qsys::user::WindowManager& wm = qsys::user::WM();
    const BOOL was = wm.modalInterruptsTyping;
    wm.modalInterruptsTyping = on != FALSE;
    return was;
}
