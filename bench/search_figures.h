// Driving a search in a program on a pseudo-terminal and timing it, for
// bench_search and bench_peers.
#pragma once

#include <chrono>
#include <string>

#include "support/pty_terminal.h"

namespace bench {

// Search > Find, the hex pattern typed; the Find button is left to the
// caller, whose clock starts with it.
inline void OpenFindWith(qtest::PtyTerminal& term, const std::string& hex) {
    term.alt('s');
    term.waitForText("Stop Search");
    term.write("f");
    term.waitForText("Hex bytes");
    term.settle(100);
    term.write(hex);
    term.settle(50);
}

// Writes `keys` and returns the milliseconds until `text` is on the screen
// (-1 when it did not come within timeoutMs).
inline double MsUntil(qtest::PtyTerminal& term, const std::string& keys, const std::string& text,
                      int timeoutMs = 120000) {
    auto start = std::chrono::steady_clock::now();
    term.write(keys);
    if (!term.waitForText(text, timeoutMs)) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
