// The view on the real binary in a 100 x 40 pseudo-terminal: time to the
// first complete screen, the bytes the process reads and its peak resident
// memory (1 GiB and 1 TiB against 1 KiB), the CPU time and bytes one line
// down costs, the bytes of one page down, a resize from 80 x 24 to 100 x 40,
// the bytes of cursor moves in edit mode; then the peak resident memory at
// 300 x 100.  It prints figures; it passes or fails nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_files.h"
#include "edit_mode.h"
#include "support/pty_terminal.h"
#include "view_figures.h"

namespace {

using Clock = std::chrono::steady_clock;

// The text of the last hex row of a 100 x 40 page: line 35.
const char* kLastRowOffset = "00000230  ";

struct StartFigures {
    double ms = 0;
    long long fileBytesRead = 0;
    long peakKb = 0;
    bool shown = false;   // the last row came within 10 s
};

StartFigures StartOnce(const std::string& file) {
    StartFigures figures;
    qtest::PtyTerminal term(100, 40);
    auto start = Clock::now();
    if (!term.start({QUILLON_BINARY, file})) return figures;
    for (;;) {
        figures.shown = term.screenText().find(kLastRowOffset) != std::string::npos;
        if (figures.shown || Clock::now() - start > std::chrono::seconds(10)) break;
        term.pump(1);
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

// 80 x 24 to 100 x 40: the bytes, the frames (each clears the screen) and
// the time from the size change to the last byte.
void Resize(const std::string& file) {
    qtest::PtyTerminal term(80, 24);
    term.start({QUILLON_BINARY, file});
    term.waitForText("Offset:");
    term.settle(150);
    size_t mark = term.rawOutput().size();
    term.resetCounter();
    auto start = Clock::now();
    term.resize(100, 40);
    auto last = bench::LastByteBeforeQuiet(term, 150);
    std::string out = term.rawOutput().substr(mark);
    int clears = 0;
    for (size_t at = out.find("\x1b[2J"); at != std::string::npos; at = out.find("\x1b[2J", at + 1)) ++clears;
    std::printf("resize 80x24 to 100x40: %llu bytes, %d frame(s), last byte after %.1f ms\n",
                static_cast<unsigned long long>(term.counter()), clears,
                std::chrono::duration<double, std::milli>(last - start).count());
}

// Edit mode: the bytes the terminal receives for cursor moves (the
// highlight, the caret and the status row's position text), and for a
// move that scrolls the page by a line.
void EditKeys(const std::string& file) {
    qtest::PtyTerminal term(100, 40);
    term.start({QUILLON_BINARY, file});
    term.waitForText(kLastRowOffset);
    term.settle(150);
    if (!bench::EnterEditMode(term)) {
        std::printf("bytes written in edit mode at 100x40: edit mode not reached, nothing measured\n");
        return;
    }
    uint64_t right = BytesForKey(term, "\x1b[C");
    uint64_t down = BytesForKey(term, "\x1b[B");
    uint64_t end = BytesForKey(term, "\x1b[F");
    uint64_t scroll = 0;
    for (int i = 0; i < 40; ++i) scroll = BytesForKey(term, "\x1b[B");   // the last one scrolls
    std::printf("bytes written in edit mode at 100x40: cursor right %llu, down %llu, to the row's end %llu, "
                "down scrolling the page %llu\n",
                static_cast<unsigned long long>(right), static_cast<unsigned long long>(down),
                static_cast<unsigned long long>(end), static_cast<unsigned long long>(scroll));
}

// Peak resident memory at 300 x 100, where the screens weigh most: after
// the first screen, then after lines down, then after pages down (which
// change a 1 MiB file's percentage in the caption, and so the terminal's
// title).
void LargeTerminalPeak() {
    const std::string file = bench::MakeFile("view_1m.bin", 1 << 20);
    qtest::PtyTerminal term(300, 100);
    if (!term.start({QUILLON_BINARY, file}) || !term.waitForText("Offset:", 10000)) {
        std::printf("peak resident at 300x100: no first screen, nothing measured\n");
        return;
    }
    bench::LastByteBeforeQuiet(term, 150);
    const long first = bench::ProcStatusKb(term.pid(), "VmHWM");
    std::string down = bench::DownKey(term);
    auto keys = [&](const std::string& key, int times) {
        for (int i = 0; i < times; ++i) {
            term.write(key);
            bench::LastByteBeforeQuiet(term, 8);
        }
        term.settle(100);
        return bench::ProcStatusKb(term.pid(), "VmHWM");
    };
    const long lines = keys(down, 100);
    const long pages = keys("\x1b[6~", 20);
    std::printf("peak resident at 300x100: %ld KiB after the first screen, %ld after 100 lines down, "
                "%ld after 20 pages down\n", first, lines, pages);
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
    // Its offsets take 10 digits; a file system that cannot hold it sparse
    // leaves it out.
    std::string huge = bench::MakeFile("1t.bin", int64_t(1) << 40);
    if (huge.empty()) std::printf("(no 1 TiB file: the file system under %s cannot hold it sparse)\n",
                                  bench::TempPath("").c_str());

    struct Measured {
        const char* name;
        std::string path;
        std::vector<double> ms;
        StartFigures last;
    } files[] = {{"1 KiB", small, {}, {}}, {"1 GiB", large, {}, {}}, {"1 TiB", huge, {}, {}}};
    for (int i = 0; i < runs; ++i)
        for (Measured& m : files) {
            if (m.path.empty()) continue;
            m.last = StartOnce(m.path);
            if (m.last.shown) m.ms.push_back(m.last.ms);
        }
    std::printf("first complete screen, 100x40 (%d runs, interleaved)\n", runs);
    if (files[0].ms.size() < static_cast<size_t>(runs)) {
        std::printf("  the 1 KiB file's last row did not come within 10 s in every run, nothing measured\n");
        return 1;
    }
    const Summary s = Summarise(files[0].ms);
    for (const Measured& m : files) {
        if (m.path.empty()) continue;
        if (m.ms.size() < static_cast<size_t>(runs)) {
            std::printf("  %s file: its last row did not come within 10 s in every run, nothing measured\n", m.name);
            continue;
        }
        const Summary f = Summarise(m.ms);
        std::printf("  %s file: best %.2f ms, median %.2f ms (ratio of medians to 1 KiB %.2f); "
                    "peak resident %ld KiB (%.2f of 1 KiB's); bytes read %lld\n",
                    m.name, f.best, f.median, f.median / s.median, m.last.peakKb,
                    double(m.last.peakKb) / double(files[0].last.peakKb), m.last.fileBytesRead);
    }
    std::printf("  (bytes read counts all reads of the process, the terminal's included)\n");

    // xterm has side margins; rxvt-unicode is alike but for them.
    for (const char* termType : {"xterm-256color", "rxvt-unicode-256color"}) {
        bench::ViewFigures f = bench::MeasureView({QUILLON_BINARY, large}, 200, {std::string("TERM=") + termType});
        std::printf("one line down at 100x40 on %s (%s): %.1f us CPU, %.1f bytes\n", termType,
                    std::string(termType) == "xterm-256color" ? "side margins" : "no side margins",
                    f.cpuUsPerDown, f.bytesPerDown);
    }

    qtest::PtyTerminal term(100, 40);
    term.start({QUILLON_BINARY, large});
    term.waitForText(kLastRowOffset);
    uint64_t down = BytesForKey(term, "\x1b[B");
    uint64_t page = BytesForKey(term, "\x1b[6~");
    uint64_t down2 = BytesForKey(term, "\x1b[B");
    std::printf("bytes written to the terminal at 100x40: one line down %llu (again %llu), one page down %llu\n",
                static_cast<unsigned long long>(down), static_cast<unsigned long long>(down2),
                static_cast<unsigned long long>(page));
    Resize(large);
    EditKeys(large);
    LargeTerminalPeak();
    return 0;
}
