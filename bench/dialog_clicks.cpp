// Clicks on a dialog's Cancel button the moment the dialog shows, on the
// real binary in a 100 x 40 pseudo-terminal: the Go to dialog is opened by
// keys or by clicks on the menu, and as soon as its Cancel button is on the
// screen it is clicked, the press and release in one write or in two; the
// dialog must close.  Prints the clicks lost of each kind.  A click lost is
// one taken for typed ahead although it came after the dialog's frame; run
// it on one processor (taskset -c 3) to make such races likelier.
//
//   bench_dialog_clicks [ROUNDS [PROGRAM]]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "bench_files.h"
#include "support/pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Place {
    int x = -1, y = -1;
};

Place Find(const qtest::PtyTerminal& term, const std::string& text) {
    for (int y = 0; y < term.rows(); ++y) {
        size_t at = term.rowText(y).find(text);
        if (at != std::string::npos) return {static_cast<int>(at), y};
    }
    return {};
}

std::string Sgr(Place p, char end) {
    return "\x1b[<0;" + std::to_string(p.x + 1) + ";" + std::to_string(p.y + 1) + end;
}

enum class Open { Keys, Clicks };
enum class Click { OneWrite, TwoWrites };

const char* Name(Open o) { return o == Open::Keys ? "opened by keys" : "opened by clicks"; }
const char* Name(Click c) { return c == Click::OneWrite ? "down+up in one write" : "down, pause, up"; }

void Need(qtest::PtyTerminal& term, const std::string& text) {
    if (term.waitForText(text, 2000)) return;
    std::fprintf(stderr, "no \"%s\" on the screen:\n%s\n", text.c_str(), term.screenText().c_str());
    std::exit(1);
}

// Waits until text has left the screen, looking every 5 ms.
bool Gone(qtest::PtyTerminal& term, const std::string& text, int timeoutMs) {
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < until) {
        if (term.screenText().find(text) == std::string::npos) return true;
        term.pump(5);
    }
    return term.screenText().find(text) == std::string::npos;
}

// One round; false when the click was lost.
bool Round(qtest::PtyTerminal& term, Open open, Click click, std::mt19937& random) {
    if (open == Open::Keys) {
        term.alt('f');
        Need(term, "Go to offset");
        term.write("g");
    } else {
        Place file = Find(term, "File");
        term.write(Sgr(file, 'M') + Sgr(file, 'm'));
        Need(term, "Go to offset");
        Place item = Find(term, "Go to offset");
        term.write(Sgr(item, 'M') + Sgr(item, 'm'));
    }
    Need(term, "Cancel");
    Place cancel = Find(term, "Cancel");
    cancel.x += 2;
    if (click == Click::OneWrite) {
        term.write(Sgr(cancel, 'M') + Sgr(cancel, 'm'));
    } else {
        term.write(Sgr(cancel, 'M'));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        term.write(Sgr(cancel, 'm'));
    }
    if (Gone(term, "Go to:", 1000)) return true;
    // Lost: close it with a later click.
    for (int tries = 0; tries < 5 && !Gone(term, "Go to:", 200); ++tries)
        term.write(Sgr(cancel, 'M') + Sgr(cancel, 'm'));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 250;
    std::string program = argc > 2 ? argv[2] : QUILLON_BINARY;
    std::string file = bench::MakeFile("clicks.bin", 1 << 16);
    qtest::PtyTerminal term(100, 40);
    term.start({program, file});
    if (!term.waitForText("Offset:")) return 1;
    term.settle(150);
    std::mt19937 random(1);
    std::printf("clicks on Cancel as soon as the Go to dialog shows, 100x40\n");
    int totalLost = 0;
    for (Open open : {Open::Keys, Open::Clicks}) {
        for (Click click : {Click::OneWrite, Click::TwoWrites}) {
            int lost = 0;
            for (int i = 0; i < rounds; ++i)
                if (!Round(term, open, click, random)) ++lost;
            std::printf("%-18s %-22s %4d of %d clicks lost\n", Name(open), Name(click), lost, rounds);
            std::fflush(stdout);
            totalLost += lost;
        }
    }
    std::printf("%d clicks lost in all\n", totalLost);
    return 0;
}
