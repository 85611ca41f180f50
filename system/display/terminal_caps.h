// What the terminal named by TERM can do, from its terminfo description:
// the features the frame writer uses and the strings that enter and leave
// full-screen mode.  The only place that reads terminfo.
#pragma once

#include <string>

#include "frame_writer.h"

namespace qsys::display {

struct TerminalDescription {
    TerminalFeatures features;
    std::string enterScreen;    // the alternate screen
    std::string leaveScreen;
    std::string clearScreen;    // blank and home, for a way out without an alternate screen
    std::string attrsOff;       // every attribute and colour back to the default
    std::string autoWrapOff;    // so that the last column holds the cursor
    std::string autoWrapOn;
    bool titles = false;        // the terminal has a title we may set
    // terminfo names side margins (smglr), but many terminals that take
    // xterm's name lack them: they are used once the terminal says it has
    // mode 69 (kAskSideMargins), never before.
    bool sideMarginsNamed = false;
};

// DECRQM: does the terminal know private mode 69 (left and right margins)?
constexpr const char* kAskSideMargins = "\x1b[?69$p";
constexpr int kSideMarginsMode = 69;

enum class TerminalLookup {
    Ok,
    Unknown,             // no terminfo description for TERM
    NoCursorAddressing,  // it cannot place the cursor as ECMA-48 does (TERM=dumb)
};

// Reads the description of TERM for the terminal on fd.  utf8: the locale's
// character set; COLORTERM may raise the colour depth.
TerminalLookup DescribeTerminal(int fd, bool utf8, TerminalDescription& out);

}  // namespace qsys::display
