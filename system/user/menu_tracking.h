// Menu mode: which window's menu is being worked, what is selected and
// which pop-up is open.  There is at most one menu mode at a time.
#pragma once

#include "window_internal.h"

namespace qsys::user {

struct MenuTracking {
    HWND hwnd = nullptr;        // null: not in menu mode
    HMENU bar = nullptr;        // the window's menu bar, or null
    int barSel = -1;            // the highlighted bar item, -1 for none
    bool dropped = false;       // selecting a bar item opens its pop-up
    HMENU popup = nullptr;      // the open pop-up, or null
    bool systemPopup = false;   // the open pop-up is the system menu
    int popupSel = -1;
    CellRect popupBox;          // on the screen, border included
};
MenuTracking& Tracking();

// The bar item drawn highlighted on a window's menu bar, or -1.
int HighlightedBarItem(const Window& window);

// The system menu of a window (Restore, Minimize, Close), its items greyed
// as the window's state and style require.
HMENU SystemMenuFor(const Window& window);

}  // namespace qsys::user
