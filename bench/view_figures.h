// The view's figures for any full-screen hex viewer in a pseudo-terminal:
// the time to its first screen, its peak memory, and the CPU time and the
// bytes that one line down costs.  Shared by bench_view and bench_peers, so
// Quillon and its peers are measured the same way.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "bench_files.h"
#include "support/pty_terminal.h"

namespace bench {

struct ViewFigures {
    double firstScreenMs = 0;   // start to the last byte before the screen is quiet
    long peakKb = 0;            // VmHWM at the end of the run
    double cpuUsPerDown = 0;
    double bytesPerDown = 0;
};

// Down as the program asked for it: application cursor keys or normal ones.
inline std::string DownKey(const qtest::PtyTerminal& term) {
    const std::string& out = term.rawOutput();
    size_t app = out.rfind("\x1b[?1h"), normal = out.rfind("\x1b[?1l");
    bool application = app != std::string::npos && (normal == std::string::npos || normal < app);
    return application ? "\x1bOB" : "\x1b[B";
}

// Reads until the output has been quiet for quietMs; returns the time of
// the last byte.
inline std::chrono::steady_clock::time_point LastByteBeforeQuiet(qtest::PtyTerminal& term, int quietMs,
                                                                  int timeoutMs = 10000) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now(), last = start;
    uint64_t seen = term.bytesReceived();
    while (Clock::now() - last < std::chrono::milliseconds(quietMs) &&
           Clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
        term.pump(1);
        if (term.bytesReceived() != seen) seen = term.bytesReceived(), last = Clock::now();
    }
    return last;
}

// Starts argv on a terminal of that size (100 x 40 unless told) and takes
// the figures; downs lines down are measured, each one waited for.
inline ViewFigures MeasureView(const std::vector<std::string>& argv, int downs,
                               const std::vector<std::string>& env = {}, int columns = 100, int rows = 40) {
    ViewFigures f;
    qtest::PtyTerminal term(columns, rows);
    auto start = std::chrono::steady_clock::now();
    if (!term.start(argv, env)) return f;
    auto last = LastByteBeforeQuiet(term, 150);
    f.firstScreenMs = std::chrono::duration<double, std::milli>(last - start).count();
    f.peakKb = ProcStatusKb(term.pid(), "VmHWM");
    if (downs <= 0) return f;
    std::string down = DownKey(term);
    term.write(down);   // the first scroll may set up what later ones reuse
    LastByteBeforeQuiet(term, 40);
    double cpu = CpuUs(term.pid());
    term.resetCounter();
    for (int i = 0; i < downs; ++i) {
        term.write(down);
        LastByteBeforeQuiet(term, 8);
    }
    f.cpuUsPerDown = (CpuUs(term.pid()) - cpu) / downs;
    f.bytesPerDown = double(term.counter()) / downs;
    f.peakKb = ProcStatusKb(term.pid(), "VmHWM");   // the run's peak, the lines down included
    return f;
}

}  // namespace bench
