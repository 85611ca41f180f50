// Copy, paste and fill on the real binary in a 100 x 40 pseudo-terminal,
// each figure beside its target in the same run:
// - Copy of 1 MiB (hex pairs): from Ctrl+C to the whole OSC 52 sequence in
//   the terminal's output (target 100 ms);
// - a 64 KiB hex paste, sent as a bracketed paste: from the paste to its
//   question on screen, and from OK to "Pasted" (target 100 ms), beside the
//   same paste taken by a program that only reads it (the terminal's own
//   share);
// - fills of 7 MiB (the most one journal record holds) and of 1 GiB
//   (written with the bytes before kept aside): MB/s from OK to "Saved"
//   (target 200 MB/s), and Esc 100 ms into a 1 GiB fill to "Stopped", with
//   every byte put back (target 50 ms for the stop);
// - Replace All over 1 GiB with one match at its end: MB/s from the button
//   to its question (target 200 MB/s), and Esc 10 ms into the scan to
//   "Search aborted" (target 50 ms).
#include <termios.h>
#include <unistd.h>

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

// "5a " 65,536 times, as a terminal sends a paste.
std::string HexPaste() {
    std::string hex;
    for (int i = 0; i < 65536; ++i) hex += "5a ";
    return "\x1b[200~" + hex + "\x1b[201~";
}

// Milliseconds until a program that only reads its input has taken the
// whole paste: what the pseudo-terminal itself costs.
double PasteFloorMs() {
    qtest::PtyTerminal term(100, 40);
    term.startFunction([] {
        termios raw{};
        tcgetattr(0, &raw);
        cfmakeraw(&raw);
        tcsetattr(0, TCSANOW, &raw);
        if (write(1, "reading", 7) != 7) return 1;
        const std::string end = "\x1b[201~";
        std::string taken;
        char buffer[65536];
        while (taken.find(end) == std::string::npos) {
            const ssize_t n = read(0, buffer, sizeof buffer);
            if (n <= 0) return 1;
            taken.append(buffer, static_cast<size_t>(n));
        }
        if (write(1, " taken", 6) != 6) return 1;
        pause();
        return 0;
    });
    if (!term.waitForText("reading")) return -1;
    return bench::MsUntil(term, HexPaste(), "reading taken", 10000);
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
    if (small.empty()) {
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
        const double askMs = bench::MsUntil(term, HexPaste(), "Write 65,536 bytes", 10000);
        term.settle();
        const double pasteMs = bench::MsUntil(term, "\r", "Pasted 65,536", 10000);
        printf("64 KiB hex paste to its question: %6.1f ms   (target 100 ms: %.2f of it)\n", askMs, askMs / 100);
        printf("64 KiB hex paste, OK to shown:  %8.1f ms   (target 100 ms: %.2f of it)\n", pasteMs, pasteMs / 100);
        const double floorMs = PasteFloorMs();
        printf("the same paste, only read:      %8.1f ms   (the terminal's share: %.2f of the question's time)\n",
               floorMs, floorMs / askMs);
    }

    struct FillCase {
        const char* name;
        int64_t size;
        bool stop;
    };
    const FillCase fills[] = {
        {"fill of 7 MiB, one journal record", int64_t(7) << 20, false},
        {"fill of 1 GiB, without a record", int64_t(1) << 30, false},
        {"Esc 100 ms into a 1 GiB fill", int64_t(1) << 30, true},
    };
    for (const FillCase& c : fills) {
        const std::string file = bench::MakeFile("select_filled", c.size);   // afresh: a fill before changed it
        qtest::PtyTerminal term(100, 40);
        term.start({QUILLON_BINARY, file}, {"XDG_STATE_HOME=" + bench::TempPath("select_state")});
        term.waitForText("Offset:");
        EnterEditMode(term);
        term.write("\x01");   // Ctrl+A: the whole file
        term.settle();
        term.alt('e');
        term.settle();
        term.write("f");
        term.waitForText("Fill with:");
        term.write("5a\r");
        if (!term.waitForText("Write ")) {
            printf("%s: no question\n", c.name);
            continue;
        }
        term.settle();
        const double mb = static_cast<double>(c.size) / 1e6;
        if (!c.stop) {
            const double ms = bench::MsUntil(term, "\r", "Saved", 600000);
            printf("%-36s %8.1f MB/s (target 200 MB/s: %.2f of it)\n", c.name, mb / (ms / 1000),
                   mb / (ms / 1000) / 200);
            continue;
        }
        term.write("\r");
        term.pump(100);
        const double ms = bench::MsUntil(term, "\x1b", "Stopped", 600000);
        printf("%-36s %8.1f ms to \"Stopped\", every byte put back (target 50 ms for the stop: the Esc\n"
               "%-36s delay and the putting back are in it)\n", c.name, ms, "");
    }

    // Replace All over 1 GiB with one match near its end: the scan to the
    // question, and Esc 100 ms into the scan.
    const std::string marked = bench::MakeFile("select_replace", int64_t(1) << 30, "QUILLONMARK");
    for (bool stop : {false, true}) {
        qtest::PtyTerminal term(100, 40);
        term.start({QUILLON_BINARY, marked}, {"XDG_STATE_HOME=" + bench::TempPath("select_state")});
        term.waitForText("Offset:");
        EnterEditMode(term);
        term.alt('s');
        term.settle();
        term.write("r");
        term.waitForText("Find what:");
        term.alt('t');
        term.alt('w');
        term.write("QUILLONMARK\tquillonmark");
        term.settle();
        if (!stop) {
            const double ms = bench::MsUntil(term, "\x1b" "a", "Write 11 bytes in 1 place?", 60000);
            printf("Replace All over 1 GiB, to its question %6.1f MB/s (target 200 MB/s: %.2f of it)\n",
                   1073.741824 / (ms / 1000), 1073.741824 / (ms / 1000) / 200);
            continue;
        }
        term.write("\x1b" "a");
        term.pump(10);
        const double ms = bench::MsUntil(term, "\x1b", "Search aborted", 20000);
        printf("Esc 10 ms into that scan             %8.1f ms to \"Search aborted\" (target 50 ms; -1: the scan\n"
               "%-36s was over first)\n", ms, "");
    }
    return 0;
}
