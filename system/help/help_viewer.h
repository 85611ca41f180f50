// The help viewer behind WinHelp: one top-level window that shows a help
// file's topics, scrolls them and follows their links.  Test hooks only; the
// program reaches the viewer through WinHelp.
#pragma once

#include <qwin.h>

namespace qsys::help {

// The viewer's window, or null while it is closed.
HWND HelpWindow();

}  // namespace qsys::help
