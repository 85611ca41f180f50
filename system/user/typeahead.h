// Input typed ahead of a modal window: keys and clicks that arrived before
// the window's first frame was written to the terminal were meant for what
// the screen showed then, not for the window's buttons, and are dropped.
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
    // that arrived before that frame was written.
    bool drops(const MSG& msg);

private:
    bool frameWritten();

    bool written_ = false;
    uint64_t frameMs_ = 0;
};

}  // namespace qsys::user
