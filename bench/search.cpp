// The search on the real binary in a 100 x 40 pseudo-terminal, beside the
// same program built to scan two 16 KiB windows a tick (the rate the tick
// had before it scanned for a time), both measured in this run:
// - a 1 GiB file with the pattern near its end, every byte on disk and read
//   once before, into the page cache, so the CPU time is the search's own:
//   the time from the Find button to "Found at" on screen, MiB per second,
//   CPU time and terminal output per GiB scanned;
// - during searches of that file for bytes it does not hold: how soon Esc
//   shows "Search aborted", and how soon a key and a click that scroll the
//   view sideways show on screen (the slowest of each).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_files.h"
#include "search_figures.h"

namespace {

constexpr int64_t kFileSize = int64_t(1) << 30;
constexpr double kGiB = double(1 << 30);
constexpr int kRuns = 6;        // searches, each stopped by Esc
constexpr int kInputPairs = 2;  // keys, then clicks, in each

struct Figures {
    double seconds = 0, mibPerSecond = 0, cpuSecondsPerGiB = 0, mbPerGiB = 0;
    double escMs = 0, keyMs = 0, clickMs = 0;   // keys and clicks: the slowest of the samples
    bool ok = false;
};

double Worst(const std::vector<double>& ms) { return ms.empty() ? -1 : *std::max_element(ms.begin(), ms.end()); }

// Right and Left (or clicks on the horizontal scroll bar's arrows) scroll
// the status row by a column and back; each is timed to the screen.
bool InputLatency(qtest::PtyTerminal& term, const std::string& right, const std::string& left,
                  std::vector<double>& ms) {
    for (int i = 0; i < kInputPairs; ++i) {
        double there = bench::MsUntil(term, right, "\nffset:", 2000);
        double back = bench::MsUntil(term, left, "\nOffset:", 2000);
        if (there < 0 || back < 0) return false;
        ms.push_back(there);
        ms.push_back(back);
    }
    return true;
}

std::string Click(int x, int y) {
    const std::string at = std::to_string(x + 1) + ";" + std::to_string(y + 1);
    return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}

Figures Measure(const char* binary, const std::string& file) {
    Figures f;
    const int64_t matchAt = kFileSize - 11 - 100;
    bench::WarmPageCache(file);
    {
        qtest::PtyTerminal term(100, 40);
        term.start({binary, file});
        term.waitForText("00000230");
        term.settle(150);
        bench::OpenFindWith(term, "51 55 49 4c 4c 4f 4e 2d 45 4e 44");
        double cpuBefore = bench::CpuMs(term.pid());
        term.resetCounter();
        double ms = bench::MsUntil(term, "\x1b" "f", "Found at:");
        if (ms < 0) {
            std::fprintf(stderr, "%s: the search did not end: %s\n", binary, term.rowText(2).c_str());
            return f;
        }
        const double scanned = double(matchAt);
        f.seconds = ms / 1000;
        f.mibPerSecond = scanned / (1 << 20) / f.seconds;
        f.cpuSecondsPerGiB = (bench::CpuMs(term.pid()) - cpuBefore) / 1000 * kGiB / scanned;
        f.mbPerGiB = double(term.counter()) / 1e6 * kGiB / scanned;
    }
    // Each search of the file for bytes it does not hold is long enough for
    // a few inputs and Esc, even at the new speed.
    qtest::PtyTerminal term(100, 40);
    term.start({binary, file});
    term.waitForText("00000230");
    term.settle(150);
    std::vector<double> esc, keys, clicks;
    for (int run = 0; run < kRuns; ++run) {
        bench::OpenFindWith(term, "12 34 56 78");
        term.write("\x1b" "f");
        if (!term.waitForText("Searching ...")) break;
        term.pump(10);
        if (!InputLatency(term, "\x1b[C", "\x1b[D", keys) || !InputLatency(term, Click(98, 39), Click(0, 39), clicks))
            break;
        if (term.rowText(2).find("Searching ...") == std::string::npos) {
            std::fprintf(stderr, "%s: the search ended before its latencies were taken\n", binary);
            break;
        }
        esc.push_back(bench::MsUntil(term, "\x1b", "Search aborted", 5000));
        term.settle(50);
    }
    f.ok = static_cast<int>(esc.size()) == kRuns;
    f.escMs = Worst(esc);
    f.keyMs = Worst(keys);
    f.clickMs = Worst(clicks);
    return f;
}

void Row(const char* figure, const char* unit, double now, double before, const char* target) {
    std::printf("  %-36s %9.2f %-5s %9.2f %-5s %7.3f  %s\n", figure, now, unit, before, unit,
                before != 0 ? now / before : 0, target);
}

}  // namespace

int main() {
    std::string file = bench::DenseFile("search.bin", kFileSize, "QUILLON-END");
    if (file.empty()) {
        std::fprintf(stderr, "cannot make the benchmark files\n");
        return 1;
    }
    Figures now = Measure(QUILLON_BINARY, file);
    Figures before = Measure(QUILLON_TWO_WINDOW_BINARY, file);
    if (!now.ok || !before.ok) return 1;
    const char* escDelay = std::getenv("ESCDELAY");
    const double escDelayMs = escDelay ? std::atof(escDelay) : 25;
    char escTarget[64];
    std::snprintf(escTarget, sizeof escTarget, "<= %.0f ms (Esc delay + 10)", escDelayMs + 10);
    std::printf("search at 100x40: time-based ticks against two windows a tick, in one run\n");
    std::printf("  %-36s %15s %15s %7s  %s\n", "figure", "ticks for 4 ms", "two windows", "ratio", "target");
    Row("Find to \"Found at\", 1 GiB", "s", now.seconds, before.seconds, "");
    Row("throughput", "MiB/s", now.mibPerSecond, before.mibPerSecond, ">= 25x, ~800 MB/s");
    Row("CPU per GiB scanned", "s", now.cpuSecondsPerGiB, before.cpuSecondsPerGiB, "<= 1.5 s");
    Row("terminal output per GiB scanned", "MB", now.mbPerGiB, before.mbPerGiB, "<= 1 MB");
    Row("Esc to \"Search aborted\"", "ms", now.escMs, before.escMs, escTarget);
    Row("key to screen while searching, worst", "ms", now.keyMs, before.keyMs, "<= 15 ms");
    Row("click to screen while searching, worst", "ms", now.clickMs, before.clickMs, "<= 15 ms");
    return 0;
}
