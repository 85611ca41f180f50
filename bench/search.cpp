// The search on the real binary in a 100 x 40 pseudo-terminal: a 1 GiB file
// with the pattern near its end, every byte of it on disk and read once
// before, into the page cache, so the CPU time is the search's own.  Prints
// ticks and MiB per second against the design's rate (two 16 KiB windows a
// tick, the next tick 1 ms after the last one ended), the program's CPU time
// per tick, the bytes the terminal received per GiB searched, and how soon
// Esc stops a search.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_files.h"
#include "support/pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kFileSize = int64_t(1) << 30;
constexpr double kBytesPerTick = 2 * 16384;

// Search > Find, the hex pattern, the Find button.
void StartFind(qtest::PtyTerminal& term, const std::string& pattern) {
    term.alt('s');
    term.waitForText("Stop Search");
    term.write("f");
    term.waitForText("Hex bytes");
    term.settle(100);
    term.write(pattern);
    term.alt('f');
}

}  // namespace

int main() {
    std::string file = bench::DenseFile("search.bin", kFileSize, "QUILLON-END");
    if (file.empty()) {
        std::fprintf(stderr, "cannot make the benchmark file\n");
        return 1;
    }
    const int64_t matchAt = kFileSize - 11 - 100;

    bench::WarmPageCache(file);
    qtest::PtyTerminal term(100, 40);
    term.start({QUILLON_BINARY, file});
    term.waitForText("00000230");
    term.settle(150);
    double cpuBefore = bench::CpuMs(term.pid());
    StartFind(term, "51 55 49 4c 4c 4f 4e 2d 45 4e 44");
    auto start = Clock::now();
    term.resetCounter();
    bool found = term.waitForText("Found at:", 120000);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    uint64_t written = term.counter();
    double cpu = bench::CpuMs(term.pid()) - cpuBefore;
    if (!found) {
        std::fprintf(stderr, "the search did not end: %s\n", term.rowText(2).c_str());
        return 1;
    }
    double ticks = double(matchAt) / kBytesPerTick;
    double mib = double(matchAt) / (1 << 20);
    double designTicks = 1000.0;   // one tick per millisecond at best
    std::printf("search of %.0f MiB (pattern near the end of a 1 GiB file), 100x40\n", mib);
    std::printf("  %.2f s: %.0f ticks/s, %.1f MiB/s (%.0f %% of the %.1f MiB/s design rate)\n", seconds,
                ticks / seconds, mib / seconds, 100.0 * (ticks / seconds) / designTicks,
                designTicks * kBytesPerTick / (1 << 20));
    std::printf("  program CPU time: %.0f ms in all, %.1f us per tick\n", cpu, 1000.0 * cpu / ticks);
    std::printf("  terminal received %llu bytes (%.2f MB per GiB searched)\n",
                static_cast<unsigned long long>(written), double(written) / 1e6 * double(1 << 30) / matchAt);

    // Esc during a long search: how long until "Search aborted" shows.
    term.write("\x1b[H");
    term.settle(150);
    StartFind(term, "12 34 56");
    term.waitForText("Searching ...");
    term.pump(300);
    auto escAt = Clock::now();
    term.esc();
    term.waitForText("Search aborted", 5000);
    std::printf("  Esc to \"Search aborted\" on screen: %.1f ms (Esc itself waits ~25 ms to tell it from Alt)\n",
                std::chrono::duration<double, std::milli>(Clock::now() - escAt).count());
    return 0;
}
