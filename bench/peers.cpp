// Quillon beside hexedit, measured the same way in one interleaved run on a
// 100 x 40 pseudo-terminal (TERM=xterm-256color): first screen of a 1 KiB
// and a 1 GiB file, peak memory showing the 1 GiB file, CPU time and bytes
// per line down.  Prints Quillon / hexedit ratios (below 1: Quillon does
// better).  `make bench-peers` installs hexedit first.
#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_files.h"
#include "view_figures.h"

namespace {

constexpr const char* kHexedit = "/usr/bin/hexedit";

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Samples {
    std::vector<double> firstSmall, firstLarge, peakKb, cpuPerDown, bytesPerDown;
};

void Row(const char* figure, const char* unit, const std::vector<double>& quillon,
         const std::vector<double>& hexedit) {
    double q = Median(quillon), h = Median(hexedit);
    std::printf("  %-34s %10.1f %-3s %10.1f %-3s  %5.2f\n", figure, q, unit, h, unit, h > 0 ? q / h : 0);
}

}  // namespace

int main() {
    if (access(kHexedit, X_OK) != 0) {
        std::printf("hexedit is not installed: `make bench-peers` installs it\n");
        return 0;
    }
    std::string small = bench::MakeFile("peers_1k.bin", 1024);
    std::string large = bench::MakeFile("peers_1g.bin", int64_t(1) << 30);
    if (small.empty() || large.empty()) {
        std::fprintf(stderr, "cannot make the benchmark files\n");
        return 1;
    }
    const std::vector<std::string> env{"TERM=xterm-256color"};
    const int runs = 11, downRuns = 3, downs = 100;
    Samples quillon, hexedit;
    // Each figure alternates between the two programs, so that the load of
    // the machine falls on both alike.
    for (int i = 0; i < runs; ++i) {
        for (auto [program, samples] : {std::pair{QUILLON_BINARY, &quillon}, std::pair{kHexedit, &hexedit}}) {
            samples->firstSmall.push_back(bench::MeasureView({program, small}, 0, env).firstScreenMs);
            bench::ViewFigures f = bench::MeasureView({program, large}, 0, env);
            samples->firstLarge.push_back(f.firstScreenMs);
            samples->peakKb.push_back(static_cast<double>(f.peakKb));
        }
    }
    for (int i = 0; i < downRuns; ++i) {
        for (auto [program, samples] : {std::pair{QUILLON_BINARY, &quillon}, std::pair{kHexedit, &hexedit}}) {
            bench::ViewFigures f = bench::MeasureView({program, large}, downs, env);
            samples->cpuPerDown.push_back(f.cpuUsPerDown);
            samples->bytesPerDown.push_back(f.bytesPerDown);
        }
    }
    std::printf("Quillon and hexedit at 100x40, xterm-256color, medians (%d runs; %d x %d lines down)\n", runs,
                downRuns, downs);
    std::printf("  %-34s %14s %14s  %5s\n", "figure", "Quillon", "hexedit", "ratio");
    Row("first screen, 1 KiB file", "ms", quillon.firstSmall, hexedit.firstSmall);
    Row("first screen, 1 GiB file", "ms", quillon.firstLarge, hexedit.firstLarge);
    Row("peak resident showing 1 GiB", "KiB", quillon.peakKb, hexedit.peakKb);
    Row("CPU per line down", "us", quillon.cpuPerDown, hexedit.cpuPerDown);
    Row("bytes per line down", "B", quillon.bytesPerDown, hexedit.bytesPerDown);
    return 0;
}
