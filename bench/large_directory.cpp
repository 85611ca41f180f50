// Opening in a directory of 100,000 entries, on the real binary in a
// 100 x 40 pseudo-terminal: the Open dialog until it lists the directory,
// and a file named on the command line until it is shown, each beside the
// same in a directory of one entry.  Names hold blanks, so that each has
// an 8.3 alias to find.  Medians of a few runs.
//
//   bench_large_directory [ENTRIES [PROGRAM]]
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_files.h"
#include "support/pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 3;

std::string EntryName(int i) {
    char name[40];
    std::snprintf(name, sizeof name, "entry number %06d.bin", i);
    return name;
}

// A directory of `count` files, made once.
std::string MakeDirectory(const std::string& tag, int count) {
    std::string dir = bench::TempPath(tag);
    ::mkdir(dir.c_str(), 0755);
    for (int i = 0; i < count; ++i) {
        std::string path = dir + "/" + EntryName(i);
        if (::access(path.c_str(), F_OK) == 0) continue;
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) {
            (void)!::write(fd, "x", 1);
            ::close(fd);
        }
    }
    return dir;
}

// Milliseconds from the start until `text` shows, in the directory.
double TimeUntil(const std::string& program, const std::string& dir, const std::vector<std::string>& args,
                 const std::string& text) {
    if (::chdir(dir.c_str()) != 0) return -1;
    qtest::PtyTerminal term(100, 40);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    auto start = Clock::now();
    if (!term.start(argv, {"XDG_STATE_HOME=" + bench::TempPath("state")})) return -1;
    if (!term.waitForText(text, 30000)) {
        std::fprintf(stderr, "no \"%s\" on the screen:\n%s\n", text.c_str(), term.screenText().c_str());
        return -1;
    }
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    term.alt('f');
    term.write("x\r");
    term.waitExit(nullptr, 2000);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::string program = argc > 2 ? argv[2] : QUILLON_BINARY;
    std::string large = MakeDirectory("dir" + std::to_string(entries), entries);
    std::string small = MakeDirectory("dir1", 1);
    std::string named = EntryName(entries / 2);
    struct Measure {
        const char* what;
        std::vector<std::string> args;
        std::string shows;
    } measures[] = {
        {"Open dialog listing the directory", {}, EntryName(0)},
        {"command-line open of one entry", {named}, "(1 bytes)"},
    };
    std::printf("opening in a directory of %d entries, 100x40, median of %d runs\n", entries, kRuns);
    for (const Measure& m : measures) {
        std::vector<double> inLarge, inSmall;
        for (int run = 0; run < kRuns; ++run) {
            inLarge.push_back(TimeUntil(program, large, m.args, m.shows));
            inSmall.push_back(TimeUntil(program, small, m.args.empty() ? m.args : std::vector<std::string>{EntryName(0)},
                                        m.args.empty() ? EntryName(0) : std::string("(1 bytes)")));
        }
        auto missed = [](const std::vector<double>& ms) {
            return std::any_of(ms.begin(), ms.end(), [](double t) { return t < 0; });
        };
        if (missed(inLarge) || missed(inSmall)) {
            std::printf("%-36s not measured: the screen it waits for did not come\n", m.what);
            continue;
        }
        double a = bench::Median(inLarge), b = bench::Median(inSmall);
        std::printf("%-36s %7.0f ms (one entry: %5.0f ms, %+6.0f ms for the rest)\n", m.what, a, b, a - b);
    }
    return 0;
}
