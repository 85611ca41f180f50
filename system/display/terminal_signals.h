// The terminal driver's signal handling.  A handler may only do what is safe
// in a handler: it writes a reset string prepared at start-up, restores the
// saved terminal settings and re-raises; resizes and continues are passed to
// the driver through a pipe it polls.
#pragma once

#include <string>
#include <termios.h>

#include "display.h"

namespace qsys::display {

// Bytes the driver reads from SignalPipeFd().
constexpr char kSignalResized = 'W';
constexpr char kSignalContinued = 'C';

// Installs the handlers (once; the previous ones are kept for Remove).
// reset is written to terminalFd before the saved settings are restored.
bool InstallTerminalSignals(int terminalFd, const termios& saved, const std::string& reset);
void RemoveTerminalSignals();
// Raw mode turns the terminal's own Ctrl+Z off: the driver passes each
// decoded event here, which suspends for Ctrl+Z and says it was taken.
// The process stops as SIGTSTP stops it, the terminal restored; on SIGCONT
// the driver is told through the pipe to take it over and repaint it.
bool SuspendForKey(const InputEvent& event);
int SignalPipeFd();
// True while output must wait: the process is being stopped or is dying.
bool TerminalOutputHeld();
void ReleaseTerminalOutput();
// The driver has taken the terminal over, at start or after a stop: from
// now on a signal that ends the process puts it back.  Until then (a job
// started or continued in the background waits for the terminal) there
// is nothing to put back.
void TerminalTaken();
// A procedure to run when a signal is about to end the process, after the
// terminal is put back and before the signal's own action: the only work
// of the process's own that a dying process gets to do.  It runs in a
// signal handler, so it may only do what is safe there.  Null for none.
void SetFatalSignalHook(void (*hook)());

}  // namespace qsys::display
