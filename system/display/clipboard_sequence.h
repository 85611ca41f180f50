// The control sequence that puts a text on the terminal's clipboard (OSC 52,
// "c" selection), wrapped for a multiplexer that sits between us and the
// terminal: tmux and screen pass a sequence on only inside a DCS of theirs.
#pragma once

#include <string>

namespace qsys::display {

enum class Multiplexer { None, Tmux, Screen };

// Which multiplexer this process runs in, from its environment.
Multiplexer MultiplexerFromEnvironment();
std::string ClipboardSequence(const std::string& text, Multiplexer via);

}  // namespace qsys::display
