/*
 * Loads the terminfo entry for TERM and reduces it to the flags and strings of a
 * TerminalDescription. setupterm has to succeed first, because the later lookups read the entry it
 * made current. Cursor, margin and scroll capabilities are expanded with sample numbers and
 * compared with fixed bytes, so a terminal with other sequences loses the feature.
 */
#include "terminal_caps.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "terminal_colors.h"

// Last: it defines a macro for every capability name.
#include <term.h>

namespace qsys::display {

namespace {

// A terminfo string without its padding marks ("$<5>"); "" when absent.
std::string withoutPadding(const char* value) {
    // tigetstr returns -1 for a name that is no string capability, null for one the terminal
    // lacks.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    std::string out;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            if (const char* end = std::strchr(p, '>')) {
                // The loop's ++p then steps past '>'; a "$<" never closed is kept as text.
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string capability(const char* name) { return withoutPadding(tigetstr(name)); }

// True when the capability, given the parameters, gives the ECMA-48 bytes
// the frame writer sends itself.
bool sendsAnsi(const char* name, std::string_view expected, int a, int b = 0) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return false;
    return withoutPadding(tiparm(value, a, b)) == expected;
}

// tigetflag gives -1 for a name that is no boolean, so nonzero is not enough.
bool flag(const char* name) { return tigetflag(name) > 0; }

bool titlesSupported() {
    const char* term = std::getenv("TERM");
    if (!term) return false;
    // Prefixes: "vt" also rules out vt100 and vt220.
    for (const char* plain : {"linux", "vt", "dumb", "cons", "ansi"})
        if (std::strncmp(term, plain, std::strlen(plain)) == 0) return false;
    return true;
}

}  // namespace

TerminalLookup DescribeTerminal(int fd, bool utf8, TerminalDescription& out) {
    int error = 0;
    // With an error pointer setupterm returns on failure instead of exiting the program.
    if (setupterm(nullptr, fd, &error) != 0) return TerminalLookup::Unknown;
    // Parameters count from 0, the bytes from 1: row 4, column 9 gives 5;10.
    if (!sendsAnsi("cup", "\x1b[5;10H", 4, 9)) return TerminalLookup::NoCursorAddressing;

    TerminalFeatures& f = out.features;
    f.utf8 = utf8;
    f.depth = depthFor(tigetnum("colors"), std::getenv("COLORTERM"));
    f.bold = !capability("bold").empty();
    f.underline = !capability("smul").empty();
    f.dim = !capability("dim").empty();
    f.reverse = !capability("rev").empty();
    f.scrollRegions = sendsAnsi("csr", "\x1b[2;39r", 1, 38);
    f.scrollCommands = sendsAnsi("indn", "\x1b[3S", 3) && sendsAnsi("rin", "\x1b[3T", 3);
    out.sideMarginsNamed = f.scrollRegions && sendsAnsi("smglr", "\x1b[?69h\x1b[1;99s", 0, 98);
    f.backColorErase = flag("bce");
    f.columnAddress = sendsAnsi("hpa", "\x1b[7G", 6);
    f.rowAddress = sendsAnsi("vpa", "\x1b[7d", 6);
    out.autoWrapOff = capability("rmam");
    out.autoWrapOn = capability("smam");
    f.autoWrapOff = !out.autoWrapOff.empty();
    // The last cell can be written without scrolling if nothing wraps, the wrap waits for the next
    // character (xenl), or wrapping can be switched off.
    f.lastCellSafe = !flag("am") || flag("xenl") || f.autoWrapOff;
    f.showCursor = capability("cnorm");
    f.hideCursor = capability("civis");
    out.enterScreen = capability("smcup");
    out.leaveScreen = capability("rmcup");
    out.clearScreen = capability("clear");
    out.attrsOff = capability("sgr0");
    out.titles = titlesSupported();
    return TerminalLookup::Ok;
}

}  // namespace qsys::display
