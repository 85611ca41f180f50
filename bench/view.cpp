// The view on the real binary in a 100 x 40 pseudo-terminal: time to the
// first complete screen (1 GiB against 1 KiB), the bytes the file reads,
// peak resident memory, and the bytes written to the terminal for one line
// and one page down.  It prints figures; it passes or fails nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_files.h"
#include "support/pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// The text of the last hex row of a 100 x 40 page: line 35.
const char* kLastRowOffset = "00000230  ";

struct StartFigures {
    double ms = 0;
    long long fileBytesRead = 0;
    long peakKb = 0;
};

StartFigures StartOnce(const std::string& file) {
    StartFigures figures;
    qtest::PtyTerminal term(100, 40);
    auto start = Clock::now();
    if (!term.start({QUILLON_BINARY, file})) return figures;
    while (term.screenText().find(kLastRowOffset) == std::string::npos) {
        term.pump(1);
        if (Clock::now() - start > std::chrono::seconds(10)) break;
    }
    figures.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    term.settle(100);
    figures.fileBytesRead = bench::ProcIo(term.pid(), "rchar");
    figures.peakKb = bench::ProcStatusKb(term.pid(), "VmHWM");
    return figures;
}

struct Summary {
    double best, median;
};
Summary Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2]};
}

// Bytes the terminal receives for one key, once the screen is quiet.
uint64_t BytesForKey(qtest::PtyTerminal& term, const std::string& key) {
    term.settle(150);
    term.resetCounter();
    term.write(key);
    term.settle(150);
    return term.counter();
}

}  // namespace

int main() {
    const int runs = 15;
    std::string small = bench::MakeFile("1k.bin", 1024);
    std::string large = bench::MakeFile("1g.bin", int64_t(1) << 30);
    if (small.empty() || large.empty()) {
        std::fprintf(stderr, "cannot make the benchmark files\n");
        return 1;
    }

    std::vector<double> smallMs, largeMs;
    StartFigures smallLast, largeLast;
    for (int i = 0; i < runs; ++i) {
        smallLast = StartOnce(small);
        largeLast = StartOnce(large);
        smallMs.push_back(smallLast.ms);
        largeMs.push_back(largeLast.ms);
    }
    Summary s = Summarise(smallMs), l = Summarise(largeMs);
    std::printf("first complete screen, 100x40 (%d runs)\n", runs);
    std::printf("  1 KiB file: best %.2f ms, median %.2f ms\n", s.best, s.median);
    std::printf("  1 GiB file: best %.2f ms, median %.2f ms (ratio of medians %.2f)\n", l.best, l.median,
                l.median / s.median);
    std::printf("  bytes read by the process (all reads, terminal included): 1 KiB file %lld, 1 GiB file %lld\n",
                smallLast.fileBytesRead, largeLast.fileBytesRead);
    std::printf("peak resident memory showing the 1 GiB file: %ld KiB (%.2f MiB)\n", largeLast.peakKb,
                largeLast.peakKb / 1024.0);

    qtest::PtyTerminal term(100, 40);
    term.start({QUILLON_BINARY, large});
    term.waitForText(kLastRowOffset);
    uint64_t down = BytesForKey(term, "\x1b[B");
    uint64_t page = BytesForKey(term, "\x1b[6~");
    uint64_t down2 = BytesForKey(term, "\x1b[B");
    std::printf("bytes written to the terminal at 100x40: one line down %llu (again %llu), one page down %llu\n",
                static_cast<unsigned long long>(down), static_cast<unsigned long long>(down2),
                static_cast<unsigned long long>(page));
    return 0;
}
