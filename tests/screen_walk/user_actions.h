// Seeded random user actions on Quillon in a terminal: keys, clicks, drags,
// the wheel and resizes, chosen by what the screen shows (a dialog, a
// question, a menu), so that walks reach every part of the interface and
// never quit or open another file.
#pragma once

#include <random>
#include <string>

#include "support/pty_terminal.h"

namespace qtest {

class UserActions {
public:
    explicit UserActions(unsigned seed) : random_(seed) {}
    // Does one action on the terminal; returns what it did, for the log.
    std::string act(PtyTerminal& term);

private:
    int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    std::string anywhere(PtyTerminal& term);
    std::string inDialog(PtyTerminal& term, const std::string& mnemonics);
    std::string inQuitQuestion(PtyTerminal& term);
    std::string inOpenDialog(PtyTerminal& term);
    std::string mouse(PtyTerminal& term);
    std::string drag(PtyTerminal& term, int x, int y, int toX, int toY);
    std::string resize(PtyTerminal& term);
    std::string send(PtyTerminal& term, const std::string& bytes, const std::string& name);

    std::mt19937 random_;
};

}  // namespace qtest
