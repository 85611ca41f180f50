// Input typed ahead of a modal window: keys and clicks that arrived before
// the window's first frame was written to the terminal were meant for what
// the screen showed then, not for the window's buttons, and are dropped.  A
// window raised while the user types (SetModalInterruptsTyping) also drops
// the keys that go on with the run of typing begun before it.
#pragma once

#include <qwin.h>

#include <cstdint>

namespace qsys::user {

class TypeAheadGate {
public:
    // Called once the modal window is shown: paints it and presents the
    // screen, so that its first frame is on its way.
    void open();
    // True for a key or mouse-button message, just taken from the queue,
    // that arrived before that frame was written, that ends a press made
    // before it, or that continues the typing the window interrupted.
    bool drops(const MSG& msg);

private:
    bool frameWritten();
    bool continuesTyping(const MSG& msg);

    bool written_ = false;
    uint64_t frameMs_ = 0;
    bool typingRun_ = false;   // the run of keys from before the window goes on
    uint64_t lastKeyMs_ = 0;   // when its latest key arrived
};

}  // namespace qsys::user
