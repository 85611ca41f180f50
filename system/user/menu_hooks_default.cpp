// Stand-ins for the menu-bar and scroll-bar hooks of window_internal.h, so
// that the window manager links before the real ones exist.  They are weak:
// the definitions in menu*.cpp / scroll*.cpp take precedence.  Whoever lands
// the real hooks deletes this file.
#include "window_internal.h"

namespace qsys::user {

__attribute__((weak)) int MenuBarRows(const Window& window) { return window.menu ? 1 : 0; }
__attribute__((weak)) void PaintMenuBar(Window&) {}
__attribute__((weak)) bool MenuMouseEvent(Window&, const InputEvent&, int) { return false; }
__attribute__((weak)) void MenuSysCommand(Window&, WPARAM, LPARAM) {}
__attribute__((weak)) void ReleaseWindowMenu(Window&) {}
__attribute__((weak)) void PaintScrollBars(Window&) {}
__attribute__((weak)) bool ScrollBarMouseEvent(Window&, const InputEvent&, int) { return false; }

}  // namespace qsys::user
