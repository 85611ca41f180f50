// Copy, paste and fill on the real binary in a 100 x 40 pseudo-terminal,
// each figure beside its target in the same run:
// - Copy of 1 MiB (hex pairs): from Ctrl+C to the whole OSC 52 sequence in
//   the terminal's output (target 100 ms);
// - a 64 KiB hex paste, sent as a bracketed paste: from the paste to its
//   question on screen, and from OK to "Pasted" (target 100 ms), beside the
//   same paste taken by a program that only reads it (the terminal's own
//   share);
// - fills of 7 MiB and of 1 GiB, each one journaled save: MB/s from OK to
//   "Saved" (target 200 MB/s); Esc 100 ms into a 1 GiB fill (while its
//   old bytes go to the journal) and Esc once its caption shows 75 % (while
//   the file is written) to "Stopped", every byte put back, and to the
//   caption's "Putting back" (target 50 ms for the stop);
// - Replace All over 1 GiB with one match near its end: MB/s from the
//   button to its question and from the button through OK to "Replaced" (target
//   200 MB/s), and Esc 10 ms into the scan to "Search aborted" (target
//   50 ms); Replace All of every zero byte of a 1 GiB file (touching
//   matches are one run): MB/s from the button through OK to "Replaced".
// The fills and replaces run in a state directory of the benchmark's own,
// emptied before and after.  With QUILLON_BEFORE naming another build of
// Quillon, each of them runs on that one too, interleaved twice, with the
// ratio of the two means.
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_files.h"
#include "edit_mode.h"
#include "search_figures.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// MB/s of `bytes` done in `ms` milliseconds; -1 when no time was taken
// (the measure's -1).
double MBs(int64_t bytes, double ms) { return ms > 0 ? static_cast<double>(bytes) / 1e3 / ms : -1; }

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

// The 64 KiB hex paste: to its question, from OK to "Pasted", and the
// same paste taken by a program that only reads it.
void PasteFigures(const std::string& file) {
    qtest::PtyTerminal term(100, 40);
    term.start({QUILLON_BINARY, file}, {"XDG_STATE_HOME=" + bench::TempPath("select_state")});
    if (!term.waitForText("Offset:") || !bench::EnterEditMode(term)) {
        printf("64 KiB hex paste: edit mode not reached, nothing measured\n");
        return;
    }
    const double askMs = bench::MsUntil(term, HexPaste(), "Write 65,536 bytes", 10000);
    term.settle();
    const double pasteMs = bench::MsUntil(term, "\r", "Pasted 65,536", 10000);
    if (askMs < 0 || pasteMs < 0) {
        printf("64 KiB hex paste: its question or \"Pasted 65,536\" did not come, nothing measured\n");
        return;
    }
    printf("64 KiB hex paste to its question: %6.1f ms   (target 100 ms: %.2f of it)\n", askMs, askMs / 100);
    printf("64 KiB hex paste, OK to shown:  %8.1f ms   (target 100 ms: %.2f of it)\n", pasteMs, pasteMs / 100);
    const double floorMs = PasteFloorMs();
    printf("the same paste, only read:      %8.1f ms   (the terminal's share: %.2f of the question's time)\n",
           floorMs, floorMs / askMs);
}

// The state directory of the fills and replaces: in the benchmark's own
// directory, as the 1 GiB saves keep their old bytes there.
std::string StateHome() { return std::string(QUILLON_BENCH_DIR) + "/bench_select_state"; }

bool StartEditing(qtest::PtyTerminal& term, const std::string& program, const std::string& file) {
    if (!term.start({program, file}, {"XDG_STATE_HOME=" + StateHome()}) || !term.waitForText("Offset:")) return false;
    return bench::EnterEditMode(term);
}

// Selects the whole file and asks to fill it with 5a: true at the question.
bool AskToFill(qtest::PtyTerminal& term) {
    term.write("\x01");   // Ctrl+A: the whole file
    term.settle();
    term.alt('e');
    term.settle();
    term.write("f");
    if (!term.waitForText("Fill with:")) return false;
    term.write("5a\r");
    if (!term.waitForText("Write ")) return false;
    term.settle();
    return true;
}

// MB/s of a fill of a fresh file of `size` bytes, from OK to "Saved".
double FillMBs(const std::string& program, int64_t size) {
    const std::string file = bench::MakeFile("select_filled", size);
    qtest::PtyTerminal term(100, 40);
    if (!StartEditing(term, program, file) || !AskToFill(term)) return -1;
    return MBs(size, bench::MsUntil(term, "\r", "Saved", 600000));
}

// Until the caption shows the write at least `percent` % done; false when
// it ended first.
bool WaitForPercent(qtest::PtyTerminal& term, int percent) {
    const auto start = Clock::now();
    while (Since(start) < 600000) {
        term.pump(2);
        // "Writing ... N %": the caption's own percentage is the cursor's.
        const std::string caption = term.rowText(0);
        const size_t writing = caption.find("Writing ... ");
        if (writing != std::string::npos && atoi(caption.c_str() + writing + 12) >= percent) return true;
        if (term.screenText().find("Saved") != std::string::npos) return false;
    }
    return false;
}

// Milliseconds from Esc to `shown` ("Stopped", or the caption's "Putting
// back" while the bytes written go back), Esc sent 100 ms after OK, or
// once the caption shows `percent` % done.  The fill is left to stop.
double FillStopMs(const std::string& program, int64_t size, int percent, const char* shown = "Stopped") {
    const std::string file = bench::MakeFile("select_filled", size);
    qtest::PtyTerminal term(100, 40);
    if (!StartEditing(term, program, file) || !AskToFill(term)) return -1;
    term.write("\r");
    if (percent == 0) term.pump(100);
    else if (!WaitForPercent(term, percent)) return -1;
    const double ms = bench::MsUntil(term, "\x1b", shown, 600000);
    return term.waitForText("Stopped", 600000) ? ms : -1;
}

// How far a Replace All is timed: to its question, through OK to
// "Replaced", or Esc 10 ms after the button to "Search aborted".
enum class ReplaceTo { Question, Replaced, Stop };

// Milliseconds from the Replace All button to the end named.
double ReplaceAllMs(const std::string& program, const std::string& file, bool hex, const std::string& find,
                    const std::string& replacement, ReplaceTo to) {
    qtest::PtyTerminal term(100, 40);
    if (!StartEditing(term, program, file)) return -1;
    term.alt('s');
    term.settle();
    term.write("r");
    if (!term.waitForText("Find what:")) return -1;
    term.alt(hex ? 'h' : 't');
    term.alt('w');
    term.write(find + "\t" + replacement);
    term.settle();
    if (to == ReplaceTo::Stop) {
        term.write("\x1b" "a");
        term.pump(10);
        return bench::MsUntil(term, "\x1b", "Search aborted", 20000);
    }
    // Until the question, or a refusal (a build that held every match).
    const auto start = Clock::now();
    term.write("\x1b" "a");
    for (std::string screen; (screen = term.screenText()).find("Write ") == std::string::npos; term.pump(2))
        if (screen.find("nothing was replaced") != std::string::npos || Since(start) > 600000) return -1;
    const double asked = Since(start);
    if (to == ReplaceTo::Question) return asked;
    const double written = bench::MsUntil(term, "\r", "Replaced ", 600000);
    return written < 0 ? -1 : asked + written;
}

}  // namespace

int main() {
    const std::string small = bench::MakeFile("select_1m", 1 << 20);
    if (small.empty()) {
        fprintf(stderr, "bench_select: cannot make the files\n");
        return 1;
    }
    const double copyMs = CopyMs(small);
    if (copyMs < 0) printf("copy of 1 MiB to OSC 52: no OSC 52 sequence came, nothing measured\n");
    else printf("copy of 1 MiB to OSC 52:        %8.1f ms   (target 100 ms: %.2f of it)\n", copyMs, copyMs / 100);

    PasteFigures(small);

    std::vector<std::string> programs{QUILLON_BINARY};
    if (const char* before = bench::BuildBefore()) programs.push_back(before);
    std::filesystem::remove_all(StateHome());
    auto row = [&](const char* what, const char* unit, const std::function<double(const std::string&)>& measure) {
        // With two builds, in the order now, before, before, now: the one
        // measured second runs faster (the first one's writes still reach
        // the disk), and this way each is first once.
        // A measure returns -1 when a screen it waits for did not come.
        bool reached = true;
        auto take = [&](const std::string& program) {
            const double figure = measure(program);
            reached = reached && figure >= 0;
            return figure;
        };
        std::vector<double> figures;
        for (const std::string& program : programs) figures.push_back(take(program));
        if (programs.size() > 1) {
            figures[1] = (figures[1] + take(programs[1])) / 2;
            figures[0] = (figures[0] + take(programs[0])) / 2;
        }
        if (!reached) {
            printf("%-44s not measured: a screen it waits for did not come\n", what);
            fflush(stdout);
            return;
        }
        printf("%-44s %8.1f %s", what, figures[0], unit);
        if (figures.size() > 1)
            printf("   before %8.1f %s, now / before %.2f", figures[1], unit, figures[1] > 0 ? figures[0] / figures[1] : 0);
        printf("\n");
        fflush(stdout);
    };
    const int64_t gib = int64_t(1) << 30;
    row("fill of 7 MiB, OK to Saved", "MB/s", [](const std::string& p) { return FillMBs(p, int64_t(7) << 20); });
    row("fill of 1 GiB, OK to Saved", "MB/s", [&](const std::string& p) { return FillMBs(p, gib); });
    row("Esc 100 ms into a 1 GiB fill, to Stopped", "ms", [&](const std::string& p) { return FillStopMs(p, gib, 0); });
    row("Esc at 75 % of a 1 GiB fill, to Stopped", "ms",
        [&](const std::string& p) { return FillStopMs(p, gib, 75); });
    row("Esc at 75 % of a 1 GiB fill, to Putting back", "ms",
        [&](const std::string& p) { return FillStopMs(p, gib, 75, "Putting back"); });

    // Read once first: the first reader of a file just made pays for what
    // the later ones find ready, and the two builds must meet the same.
    const std::string marked = bench::MakeFile("select_replace", gib, "QUILLONMARK");
    bench::WarmPageCache(marked);
    auto replaceMBs = [&](const std::string& p, const std::string& file, bool hex, const char* find,
                          const char* replacement, ReplaceTo to) {
        return MBs(gib, ReplaceAllMs(p, file, hex, find, replacement, to));
    };
    row("Replace All, 1 GiB, 1 match: to its question", "MB/s", [&](const std::string& p) {
        return replaceMBs(p, marked, false, "QUILLONMARK", "quillonmark", ReplaceTo::Question);
    });
    row("Replace All, 1 GiB, 1 match: to Replaced", "MB/s", [&](const std::string& p) {
        const std::string fresh = bench::MakeFile("select_replaced", gib, "QUILLONMARK");
        bench::WarmPageCache(fresh);
        return replaceMBs(p, fresh, false, "QUILLONMARK", "quillonmark", ReplaceTo::Replaced);
    });
    row("Esc 10 ms into that scan, to Search aborted", "ms", [&](const std::string& p) {
        return ReplaceAllMs(p, marked, false, "QUILLONMARK", "quillonmark", ReplaceTo::Stop);
    });
    row("Replace All of every zero of 1 GiB: to Replaced", "MB/s", [&](const std::string& p) {
        const std::string zeros = bench::MakeFile("select_zeros", gib);
        bench::WarmPageCache(zeros);
        return replaceMBs(p, zeros, true, "00", "5a", ReplaceTo::Replaced);
    });
    std::filesystem::remove_all(StateHome());
    return 0;
}
