// Seeded random walks through Quillon in a terminal: after every action,
// what the terminal shows from the frames sent so far must be what the
// program paints from scratch (after Ctrl+Z and a continue, which repaint
// everything): every cell, the cursor and the title.  Each walk runs with
// the side-margin query answered and unanswered, at 256 and at 8 colours.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "program_idle.h"
#include "user_actions.h"

namespace {

using qtest::PtyCell;
using qtest::PtyTerminal;

struct Shown {
    int cols = 0, rows = 0;
    std::vector<PtyCell> cells;
    bool cursorVisible = false;
    int cursorX = 0, cursorY = 0;
    std::string title;
};

Shown Snapshot(const PtyTerminal& term) {
    Shown s;
    s.cols = term.cols();
    s.rows = term.rows();
    for (int y = 0; y < s.rows; ++y)
        for (int x = 0; x < s.cols; ++x) s.cells.push_back(term.cellAt(x, y));
    s.cursorVisible = term.cursorVisible();
    s.cursorX = term.cursorX();
    s.cursorY = term.cursorY();
    s.title = term.title();
    return s;
}

std::string Describe(const PtyCell& c) {
    char colours[64];
    std::snprintf(colours, sizeof colours, " fg %06x bg %06x%s%s%s", c.fg, c.bg, c.bold ? " bold" : "",
                  c.underline ? " underline" : "", c.reverse ? " reverse" : "");
    return "'" + c.text + "'" + colours;
}

// The first difference, or "".
std::string Difference(const Shown& frames, const Shown& repaint) {
    if (frames.cols != repaint.cols || frames.rows != repaint.rows) return "sizes differ";
    for (int y = 0; y < frames.rows; ++y)
        for (int x = 0; x < frames.cols; ++x) {
            const PtyCell& a = frames.cells[y * frames.cols + x];
            const PtyCell& b = repaint.cells[y * frames.cols + x];
            if (a.text != b.text || a.fg != b.fg || a.bg != b.bg || a.bold != b.bold || a.underline != b.underline ||
                a.reverse != b.reverse)
                return "cell " + std::to_string(x) + "," + std::to_string(y) + ": the frames show " + Describe(a) +
                       ", the repaint " + Describe(b);
        }
    if (frames.cursorVisible != repaint.cursorVisible) return "the cursor's visibility differs";
    if (frames.cursorVisible && (frames.cursorX != repaint.cursorX || frames.cursorY != repaint.cursorY))
        return "the cursor is at " + std::to_string(frames.cursorX) + "," + std::to_string(frames.cursorY) +
               ", repainted at " + std::to_string(repaint.cursorX) + "," + std::to_string(repaint.cursorY);
    if (frames.title != repaint.title) return "the title is '" + frames.title + "', repainted '" + repaint.title + "'";
    return "";
}

// Up to 120 bytes of out from `from` on, control bytes as \xNN.
std::string Escaped(const std::string& out, size_t from) {
    std::string text;
    for (size_t i = from; i < out.size() && i < from + 120; ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        text += c < 0x20 || c == 0x7f ? hex : std::string(1, static_cast<char>(c));
    }
    return text;
}

// Reads the program's output until it has read everything sent to it and
// has nothing left to do, having slept more than sleptBefore times (it has
// seen what was sent after that count).  Input still on its way would be
// handled after the look, its frame held back by the stop.
bool WaitUntilIdle(PtyTerminal& term, uint64_t sleptBefore, int timeoutMs = 10000) {
    if (!term.waitInputTaken(timeoutMs)) return false;
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        term.settle(2, timeoutMs);
        if (term.exited()) return false;
        switch (qtest::ProgramIdleness(term.pid())) {
        case qtest::Idleness::Idle: {
            if (qtest::MainThreadSleeps(term.pid()) <= sleptBefore) break;
            // Still idle a moment later, and nothing came meanwhile.
            uint64_t received = term.bytesReceived();
            term.pump(2);
            if (term.bytesReceived() == received && qtest::ProgramIdleness(term.pid()) == qtest::Idleness::Idle)
                return true;
            break;
        }
        case qtest::Idleness::Unknown:
            term.settle(150, timeoutMs);   // no /proc to ask: a quiet terminal
            return true;
        case qtest::Idleness::Busy:
            term.pump(1);
            break;
        }
    }
    return false;
}

struct Walk {
    const char* name;
    unsigned seed;
    bool marginsAnswered;
    const char* term;   // xterm-256color: 256 colours; xterm: 8
    int steps;
};

void PrintTo(const Walk& walk, std::ostream* out) { *out << walk.name; }

class ScreenWalk : public ::testing::TestWithParam<Walk> {};

TEST_P(ScreenWalk, EveryFrameLeavesTheScreenARepaintShows) {
    const Walk& walk = GetParam();
    // The walk's own directory: the file it edits and saves is the only one
    // the Open dialog lists.
    std::string dir = e2e::TempPath(std::string("walk_") + walk.name);
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    std::string file = dir + "/walk.bin";
    ASSERT_TRUE(qtest::WriteHostFile(file, e2e::Counting(65536)));
    ASSERT_EQ(::chdir(dir.c_str()), 0);

    PtyTerminal term(80, 24);
    term.answerQueries(walk.marginsAnswered);
    e2e::StartQuillon(term, {"walk.bin"}, {std::string("TERM=") + walk.term});
    qtest::UserActions actions(walk.seed);
    std::deque<std::string> log;
    auto history = [&] {
        std::string out;
        for (const std::string& line : log) out += "\n  " + line;
        return out;
    };
    ASSERT_TRUE(WaitUntilIdle(term, 0)) << "the program did not settle at the start";
    for (int step = 0; step < walk.steps; ++step) {
        const uint64_t slept = qtest::MainThreadSleeps(term.pid());
        log.push_back(std::to_string(step) + ": " + actions.act(term));
        if (log.size() > 12) log.pop_front();
        ASSERT_TRUE(WaitUntilIdle(term, slept)) << (term.exited() ? "the program ended" : "the program did not settle")
                                         << history() << "\nscreen:\n" << term.screenText();
        Shown frames = Snapshot(term);
        const size_t before = term.rawOutput().size();
        term.write("\x1a");   // Ctrl+Z
        ASSERT_TRUE(term.waitStopped()) << "Ctrl+Z did not stop the program" << history();
        const uint64_t sleptStopped = qtest::MainThreadSleeps(term.pid());
        ASSERT_TRUE(term.sendSignal(SIGCONT));
        ASSERT_TRUE(WaitUntilIdle(term, sleptStopped)) << "the program did not settle after a continue" << history();
        // The stop's reset (it begins with CAN) was the first thing sent
        // after the frames: they were all in.
        ASSERT_GT(term.rawOutput().size(), before);
        ASSERT_EQ(term.rawOutput()[before], '\x18')
            << "output after the program was idle: " << Escaped(term.rawOutput(), before) << history();
        std::string difference = Difference(frames, Snapshot(term));
        ASSERT_EQ(difference, "") << walk.name << ", seed " << walk.seed << ", step " << step << " ("
                                  << term.cols() << "x" << term.rows() << ")" << history() << "\nscreen:\n"
                                  << term.screenText();
    }
}

std::vector<Walk> Walks() {
    std::vector<Walk> walks;
    static std::vector<std::string> names;
    names.reserve(16);
    unsigned seed = 1;
    for (const char* term : {"xterm-256color", "xterm"})
        for (bool answered : {true, false})
            for (int i = 0; i < 3; ++i, ++seed) {
                names.push_back(std::string(term == std::string("xterm") ? "colors8" : "colors256") +
                                (answered ? "_margins_" : "_nomargins_") + std::to_string(seed));
                walks.push_back(Walk{names.back().c_str(), seed, answered, term, 400});
            }
    return walks;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ScreenWalk, ::testing::ValuesIn(Walks()),
                         [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.name); });

}  // namespace
