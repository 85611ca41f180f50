// Quillon's edit mode, reached as a person reaches it: F10, then the
// VIEW/EDIT lamp, the fifth item on the menu bar.  For the benchmarks that
// type, paste or fill.
#pragma once

#include "support/pty_terminal.h"

namespace bench {

// True once the lamp says EDIT; false when it did not come, so the caller
// can say that it measured nothing.
inline bool EnterEditMode(qtest::PtyTerminal& term) {
    term.f10();
    term.settle(150);
    for (int i = 0; i < 4; ++i) term.right();
    term.enter();
    if (!term.waitForText("EDIT")) return false;
    term.settle();
    return true;
}

}  // namespace bench
