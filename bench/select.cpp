// Copy, paste and fill on the real binary in a 100 x 40 pseudo-terminal,
// each figure beside its target in the same run:
// - Copy of 1 MiB (hex pairs): from Ctrl+C to the whole OSC 52 sequence in
//   the terminal's output (target 100 ms);
// - a 64 KiB hex paste, sent as a bracketed paste: from the paste to its
//   question on screen, and from OK to "Pasted" (target 100 ms);
// - a fill of 7 MiB, the most one save records: MB/s from OK to "Saved"
//   (target 200 MB/s), and OK with Esc right after it to "Stopped" (target
//   50 ms): Esc is seen between the pieces of the write, after the journal
//   record is on the disk.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_files.h"
#include "search_figures.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Milliseconds from Ctrl+C until the OSC 52 sequence it sends has ended.
double CopyMs(const std::string& file) {
    qtest::PtyTerminal term(100, 40);
    term.start({QUILLON_BINARY, file}, {"XDG_STATE_HOME=" + bench::TempPath("select_state")});
    if (!term.waitForText("Offset:")) return -1;
    term.write("\x01");   // Ctrl+A
    term.settle();
    const size_t before = term.rawOutput().size();
    const auto start = Clock::now();
    term.write("\x03");
    while (Since(start) < 10000) {
        term.pump(1);
        const std::string& out = term.rawOutput();
        const size_t osc = out.find("\x1b]52;c;", before);
        if (osc != std::string::npos && out.find('\x07', osc) != std::string::npos) return Since(start);
    }
    return -1;
}

void EnterEditMode(qtest::PtyTerminal& term) {
    term.f10();
    term.settle();
    for (int i = 0; i < 4; ++i) term.right();
    term.enter();
    term.waitForText("EDIT");
    term.settle();
}

}  // namespace

int main() {
    const std::string small = bench::MakeFile("select_1m", 1 << 20);
    const std::string large = bench::MakeFile("select_7m", 7 << 20);
    if (small.empty() || large.empty()) {
        fprintf(stderr, "bench_select: cannot make the files\n");
        return 1;
    }
    const double copyMs = CopyMs(small);
    printf("copy of 1 MiB to OSC 52:        %8.1f ms   (target 100 ms: %.2f of it)\n", copyMs, copyMs / 100);

    {
        qtest::PtyTerminal term(100, 40);
        term.start({QUILLON_BINARY, small}, {"XDG_STATE_HOME=" + bench::TempPath("select_state")});
        term.waitForText("Offset:");
        EnterEditMode(term);
        std::string hex;
        for (int i = 0; i < 65536; ++i) hex += "5a ";
        const double askMs = bench::MsUntil(term, "\x1b[200~" + hex + "\x1b[201~", "Write 65,536 bytes", 10000);
        term.settle();
        const double pasteMs = bench::MsUntil(term, "\r", "Pasted 65,536", 10000);
        printf("64 KiB hex paste to its question: %6.1f ms   (target 100 ms: %.2f of it)\n", askMs, askMs / 100);
        printf("64 KiB hex paste, OK to shown:  %8.1f ms   (target 100 ms: %.2f of it)\n", pasteMs, pasteMs / 100);
    }

    for (bool stop : {false, true}) {
        bench::MakeFile("select_7m", 7 << 20);   // afresh: the fill before changed it
        qtest::PtyTerminal term(100, 40);
        term.start({QUILLON_BINARY, large}, {"XDG_STATE_HOME=" + bench::TempPath(stop ? "select_esc" : "select_fill")});
        term.waitForText("Offset:");
        EnterEditMode(term);
        term.write("\x01");   // Ctrl+A: all 7 MiB
        term.settle();
        term.alt('e');
        term.settle();
        term.write("f");
        term.waitForText("Fill with:");
        term.write("5a\r");
        if (!term.waitForText("Write 7,340,032 bytes")) {
            printf("fill: no question\n");
            continue;
        }
        term.settle();
        if (!stop) {
            const double ms = bench::MsUntil(term, "\r", "Saved", 60000);
            printf("fill of 7 MiB:                  %8.1f MB/s (target 200 MB/s: %.2f of it)\n",
                   7.340032 / (ms / 1000), 7.340032 / (ms / 1000) / 200);
        } else {
            const double ms = bench::MsUntil(term, "\r\x1b", "Stopped", 10000);
            printf("OK and Esc at once, to Stopped: %8.1f ms   (target 50 ms: %.2f of it; the record's flush,\n"
                   "                                             the Esc delay and the rollback included)\n",
                   ms, ms / 50);
        }
    }
    return 0;
}
