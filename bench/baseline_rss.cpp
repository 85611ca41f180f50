// What the C++ runtime and terminfo cost on their own: a program linked like
// Quillon that only reads the terminal's description in a 100 x 40
// pseudo-terminal and writes one row.  Prints its peak resident memory, to
// set beside Quillon's own figure from bench_view.
#include <cstdio>

#include "bench_files.h"
#include "support/pty_terminal.h"

int main() {
    qtest::PtyTerminal term(100, 40);
    if (!term.start({TERMINFO_ONLY_BINARY})) return 1;
    term.waitForText("00000230  ready");
    term.settle(200);
    std::printf("a static C++ program that only reads terminfo at 100x40: peak resident %ld KiB\n",
                bench::ProcStatusKb(term.pid(), "VmHWM"));
    return 0;
}
