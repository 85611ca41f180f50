// Placeholder until the ncurses driver lands: reports that no terminal is
// driven, so main() can stop cleanly.
#include "terminal_driver.h"

#include <cstdio>
#include <poll.h>

namespace qsys::display {

struct TerminalState {};

TerminalDriver::TerminalDriver() { std::fputs("quillon: the terminal driver is not available yet\n", stderr); }
TerminalDriver::~TerminalDriver() = default;
bool TerminalDriver::ok() const { return false; }
int TerminalDriver::width() const { return 1; }
int TerminalDriver::height() const { return 1; }
void TerminalDriver::present(const Screen&, const CursorState&) {}
void TerminalDriver::setTitle(const std::string&) {}
bool TerminalDriver::waitEvent(InputEvent&, int timeoutMs) {
    poll(nullptr, 0, timeoutMs < 0 ? 100 : timeoutMs);
    return false;
}
uint64_t TerminalDriver::nowMs() const { return 0; }
void TerminalDriver::shutdown() {}
uint64_t TerminalDriver::bytesWritten() const { return 0; }
int TerminalDriver::flushCount() const { return 0; }

}  // namespace qsys::display
