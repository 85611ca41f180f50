// Opening one file of a directory of 100,000 entries, Quillon beside hexedit
// in one interleaved run at 100 x 40: the time to the first screen and the
// peak resident memory, for a file whose name is a valid 8.3 name and for
// one whose name needs an alias (a blank in it) and shares its alias stem
// with other entries.  Prints Quillon / hexedit ratios; then the cost of
// Quillon's Open dialog listing that directory, and what stays resident
// once the dialog is closed.
//
//   bench_directory [OTHER_QUILLON]   also measures another build, in the same run
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_files.h"
#include "view_figures.h"

namespace {

constexpr const char* kHexedit = "/usr/bin/hexedit";
constexpr int kEntries = 100000;
constexpr int kSameStem = 48;   // "Target file NN.bin": the alias stem of "target file.bin"

bool Touch(const std::string& path, int bytes = 0) {
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) return false;
    bool ok = ::ftruncate(fd, bytes) == 0;
    ::close(fd);
    return ok;
}

// The directory: valid 8.3 names, long names that share one alias stem,
// a few that share the target's, and the two targets.  Made once in the
// build directory; the marker is written last.
std::string MakeDirectory() {
    std::string dir = std::string(QUILLON_BENCH_DIR) + "/bench_dir_100k";
    std::string marker = dir + "/zz made";
    if (::access(marker.c_str(), F_OK) == 0) return dir;
    ::mkdir(dir.c_str(), 0755);
    char name[64];
    int made = 0;
    for (int i = 0; made < 60000; ++i, ++made) {
        std::snprintf(name, sizeof name, "/f%07d.bin", i);
        if (!Touch(dir + name)) return "";
    }
    for (int i = 0; i < kSameStem; ++i, ++made) {
        std::snprintf(name, sizeof name, "/Target file %02d.bin", i);
        if (!Touch(dir + name)) return "";
    }
    for (int i = 0; made < kEntries - 3; ++i, ++made) {
        std::snprintf(name, sizeof name, "/Report %06d final.bin", i);
        if (!Touch(dir + name)) return "";
    }
    if (!Touch(dir + "/target.bin", 4096) || !Touch(dir + "/target file.bin", 4096) || !Touch(marker)) return "";
    return dir;
}

struct Samples {
    std::vector<double> firstMs, peakKb;
};

void Row(const char* figure, const char* unit, const std::vector<double>& quillon,
         const std::vector<double>& hexedit) {
    double q = bench::Median(quillon), h = bench::Median(hexedit);
    std::printf("  %-40s %10.2f %-3s %10.2f %-3s  %5.2f\n", figure, q, unit, h, unit, h > 0 ? q / h : 0);
}

struct DialogFigures {
    bool shown = false;   // the dialog came within 20 s
    double listedMs = 0;
    long peakKb = 0, afterCloseKb = 0;
};

// Quillon started without a file in the directory: its Open dialog lists
// the directory first; Esc closes it.
DialogFigures OpenDialogIn(const std::string& program, const std::string& dir) {
    DialogFigures f;
    qtest::PtyTerminal term(100, 40);
    auto start = std::chrono::steady_clock::now();
    if (!term.start({"/bin/sh", "-c", "cd '" + dir + "' && exec '" + program + "'"}, {"TERM=xterm-256color"}))
        return f;
    f.shown = term.waitForText("Open file", 20000);
    if (!f.shown) return f;
    auto last = bench::LastByteBeforeQuiet(term, 300, 20000);
    f.listedMs = std::chrono::duration<double, std::milli>(last - start).count();
    f.peakKb = bench::ProcStatusKb(term.pid(), "VmHWM");
    term.esc();
    bench::LastByteBeforeQuiet(term, 300);
    f.afterCloseKb = bench::ProcStatusKb(term.pid(), "VmRSS");
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (access(kHexedit, X_OK) != 0) {
        std::printf("hexedit is not installed: `make bench-peers` installs it\n");
        return 0;
    }
    std::string dir = MakeDirectory();
    if (dir.empty()) {
        std::fprintf(stderr, "cannot make the benchmark directory\n");
        return 1;
    }
    const std::vector<std::string> env{"TERM=xterm-256color"};
    const int runs = 11;
    const char* targets[] = {"target.bin", "target file.bin"};
    const char* other = argc > 1 ? argv[1] : nullptr;
    Samples quillon[2], hexedit[2], otherQuillon[2];
    for (int i = 0; i < runs; ++i) {
        for (int t = 0; t < 2; ++t) {
            std::string file = dir + "/" + targets[t];
            std::vector<std::pair<const char*, Samples*>> programs{{QUILLON_BINARY, &quillon[t]}, {kHexedit, &hexedit[t]}};
            if (other) programs.emplace_back(other, &otherQuillon[t]);
            for (auto [program, samples] : programs) {
                bench::ViewFigures f = bench::MeasureView({program, file}, 0, env);
                samples->firstMs.push_back(f.firstScreenMs);
                samples->peakKb.push_back(static_cast<double>(f.peakKb));
            }
        }
    }
    std::printf("Quillon and hexedit opening a file among %d entries, 100x40, medians of %d runs\n", kEntries, runs);
    for (auto [name, samples] : {std::pair{QUILLON_BINARY, quillon}, std::pair{other, otherQuillon}}) {
        if (!name) continue;
        std::printf("  %-40s %14s %14s  %5s   (%s)\n", "figure", "Quillon", "hexedit", "ratio", name);
        Row("first screen, target.bin", "ms", samples[0].firstMs, hexedit[0].firstMs);
        Row("peak resident, target.bin", "KiB", samples[0].peakKb, hexedit[0].peakKb);
        Row("first screen, \"target file.bin\"", "ms", samples[1].firstMs, hexedit[1].firstMs);
        Row("peak resident, \"target file.bin\"", "KiB", samples[1].peakKb, hexedit[1].peakKb);
    }
    std::vector<std::string> programs{QUILLON_BINARY};
    if (other) programs.push_back(other);
    for (const std::string& program : programs) {
        std::vector<double> listedMs, peakKb, afterKb;
        bool shown = true;
        for (int i = 0; i < 3 && shown; ++i) {
            DialogFigures f = OpenDialogIn(program, dir);
            shown = f.shown;
            listedMs.push_back(f.listedMs);
            peakKb.push_back(double(f.peakKb));
            afterKb.push_back(double(f.afterCloseKb));
        }
        if (!shown) {
            std::printf("Open dialog listing them, %s: the dialog did not come, nothing measured\n", program.c_str());
            continue;
        }
        std::printf("Open dialog listing them, %s (median of 3): shown after %.0f ms, peak resident %.0f KiB, "
                    "resident once closed %.0f KiB\n",
                    program.c_str(), bench::Median(listedMs), bench::Median(peakKb), bench::Median(afterKb));
    }
    return 0;
}
