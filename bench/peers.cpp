// Quillon beside hexedit, measured the same way in one interleaved run on a
// 100 x 40 pseudo-terminal (TERM=xterm-256color): first screen of a 1 KiB,
// a 1 GiB and a sparse 1 TiB file, peak memory showing the larger two, CPU
// time and bytes per line down, and the time a hex search of a 256 MiB file
// (in the page cache) takes to show the match near its end.  Prints
// Quillon / hexedit ratios (below 1: Quillon does better).  Then, at
// 300 x 100, CPU time per line down and peak memory beside hexedit and
// hexer (and QUILLON_BEFORE's build).  `make bench-peers` installs the
// peers first.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_files.h"
#include "search_figures.h"
#include "view_figures.h"

namespace {

constexpr const char* kHexedit = "/usr/bin/hexedit";
constexpr const char* kHexer = "/usr/bin/hexer";

struct Samples {
    std::vector<double> firstSmall, firstLarge, firstHuge, peakHugeKb, peakKb, cpuPerDown, bytesPerDown, searchMs;
};

void Row(const char* figure, const char* unit, const std::vector<double>& quillon,
         const std::vector<double>& hexedit) {
    double q = bench::Median(quillon), h = bench::Median(hexedit);
    std::printf("  %-34s %10.1f %-3s %10.1f %-3s  %5.2f\n", figure, q, unit, h, unit, h > 0 ? q / h : 0);
}

constexpr int64_t kSearchFileSize = int64_t(256) << 20;
constexpr const char* kSearchTail = "QUILLON-END";

// From the key that starts a hex search for the bytes near the end of the
// file to the match's offset on screen: Quillon's Find button and its
// status row, hexedit's Enter at its search prompt and its position line.
double SearchMs(const char* program, const std::string& file, const std::vector<std::string>& env) {
    bench::WarmPageCache(file);
    qtest::PtyTerminal term(100, 40);
    if (!term.start({program, file}, env)) return -1;
    bench::LastByteBeforeQuiet(term, 150);
    // The tail's bytes and where they are: 256 MiB - 11 - 100.
    const std::string hex = "51 55 49 4c 4c 4f 4e 2d 45 4e 44";
    if (program == std::string(kHexedit)) {
        term.write("\x13");   // Ctrl+S
        term.waitForText("Hexa string to search");
        std::string digits = hex;
        digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
        term.write(digits);
        term.settle(50);
        return bench::MsUntil(term, "\r", "0xFFFFF91/");
    }
    bench::OpenFindWith(term, hex);
    return bench::MsUntil(term, "\x1b" "f", "Found at: fffff91");
}

// Quillon, hexedit and hexer at 300 x 100, interleaved; with
// QUILLON_BEFORE naming another build of Quillon, that one too, for a
// change's figures against the code before it in the same run.
void LargeTerminal(const std::vector<std::string>& env) {
    if (access(kHexer, X_OK) != 0) {
        std::printf("hexer is not installed: `make bench-peers` installs it\n");
        return;
    }
    std::string file = bench::MakeFile("peers_1m.bin", 1 << 20);
    const int runs = 9, downs = 100;
    std::vector<const char*> programs{QUILLON_BINARY, kHexedit, kHexer};
    if (const char* before = bench::BuildBefore()) programs.push_back(before);
    std::vector<std::vector<double>> cpu(programs.size()), peak(programs.size());
    for (int i = 0; i < runs; ++i) {
        for (size_t p = 0; p < programs.size(); ++p) {
            bench::ViewFigures f = bench::MeasureView({programs[p], file}, downs, env, 300, 100);
            cpu[p].push_back(f.cpuUsPerDown);
            peak[p].push_back(static_cast<double>(f.peakKb));
        }
    }
    std::printf("Quillon, hexedit and hexer at 300x100 showing a 1 MiB file, medians (%d runs of %d lines down)\n",
                runs, downs);
    std::printf("  %-22s %10s %10s %10s  %8s %8s\n", "figure", "Quillon", "hexedit", "hexer", "/hexedit", "/hexer");
    auto row = [&](const char* figure, const char* unit, const std::vector<std::vector<double>>& values) {
        double q = bench::Median(values[0]), e = bench::Median(values[1]), r = bench::Median(values[2]);
        std::printf("  %-22s %7.1f %-3s%7.1f %-3s%7.1f %-3s  %8.2f %8.2f\n", figure, q, unit, e, unit, r, unit,
                    e > 0 ? q / e : 0, r > 0 ? q / r : 0);
        if (values.size() < 4) return;
        double b = bench::Median(values[3]);
        std::printf("  %-22s %7.1f %-3s (QUILLON_BEFORE; now / before %.2f)\n", "", b, unit, b > 0 ? q / b : 0);
    };
    row("CPU per line down", "us", cpu);
    row("peak resident", "KiB", peak);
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
    // Sparse; left out where the file system cannot hold it.
    std::string huge = bench::MakeFile("peers_1t.bin", int64_t(1) << 40);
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
            if (huge.empty()) continue;
            f = bench::MeasureView({program, huge}, 0, env);
            samples->firstHuge.push_back(f.firstScreenMs);
            samples->peakHugeKb.push_back(static_cast<double>(f.peakKb));
        }
    }
    for (int i = 0; i < downRuns; ++i) {
        for (auto [program, samples] : {std::pair{QUILLON_BINARY, &quillon}, std::pair{kHexedit, &hexedit}}) {
            bench::ViewFigures f = bench::MeasureView({program, large}, downs, env);
            samples->cpuPerDown.push_back(f.cpuUsPerDown);
            samples->bytesPerDown.push_back(f.bytesPerDown);
        }
    }
    std::string searched = bench::DenseFile("peers_search.bin", kSearchFileSize, kSearchTail);
    if (searched.empty()) {
        std::fprintf(stderr, "cannot make the benchmark files\n");
        return 1;
    }
    for (int i = 0; i < downRuns; ++i)
        for (auto [program, samples] : {std::pair{QUILLON_BINARY, &quillon}, std::pair{kHexedit, &hexedit}})
            samples->searchMs.push_back(SearchMs(program, searched, env));
    std::printf("Quillon and hexedit at 100x40, xterm-256color, medians (%d runs; %d x %d lines down)\n", runs,
                downRuns, downs);
    std::printf("  %-34s %14s %14s  %5s\n", "figure", "Quillon", "hexedit", "ratio");
    Row("first screen, 1 KiB file", "ms", quillon.firstSmall, hexedit.firstSmall);
    Row("first screen, 1 GiB file", "ms", quillon.firstLarge, hexedit.firstLarge);
    Row("peak resident showing 1 GiB", "KiB", quillon.peakKb, hexedit.peakKb);
    if (!huge.empty()) {
        Row("first screen, 1 TiB file", "ms", quillon.firstHuge, hexedit.firstHuge);
        Row("peak resident showing 1 TiB", "KiB", quillon.peakHugeKb, hexedit.peakHugeKb);
    }
    Row("CPU per line down", "us", quillon.cpuPerDown, hexedit.cpuPerDown);
    Row("bytes per line down", "B", quillon.bytesPerDown, hexedit.bytesPerDown);
    Row("hex search to the match, 256 MiB", "ms", quillon.searchMs, hexedit.searchMs);
    LargeTerminal(env);
    return 0;
}
