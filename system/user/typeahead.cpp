// Dropping input that arrived before a modal window reached the terminal.
#include "user/typeahead.h"

#include "window_manager.h"

namespace qsys::user {
namespace {

constexpr uint64_t kLongestWaitMs = 1000;
constexpr int kWaitStepMs = 5;

bool IsKeyOrClick(UINT message) {
    switch (message) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR:
    case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_SYSCHAR:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP:
    case WM_NCLBUTTONDOWN: case WM_NCLBUTTONUP: case WM_NCLBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

}  // namespace

void TypeAheadGate::open() {
    PaintAndPresent();
    // Wait for the frame to go out, so that its time is known exactly.
    // Input read meanwhile is queued as usual (and dropped as typed ahead);
    // a terminal that takes nothing for a second is left to later looks.
    display::Driver* driver = WM().driver;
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

bool TypeAheadGate::drops(const MSG& msg) {
    WindowManager& wm = WM();
    const bool written = frameWritten();
    if (!wm.driver || !wm.lastTakenWasInput || !IsKeyOrClick(msg.message)) return false;
    // Drivers stamp every byte that came after a frame began to go out later
    // than it, so an arrival no later than the frame was typed before the
    // frame could be seen.
    return !written || wm.lastInputArrivedMs <= frameMs_;
}

}  // namespace qsys::user
