// The system menu of a window: Restore, Move, Minimize and Close, chosen as
// WM_SYSCOMMAND.  One menu serves every window; its states are set each
// time it opens.
#include "menu_model.h"
#include "menu_tracking.h"

namespace qsys::user {

HMENU SystemMenuFor(const Window& window) {
    static HMENU menu = nullptr;
    if (!LookupMenu(menu)) {
        static const MenuItemTemplate items[] = {
            {MF_STRING, SC_RESTORE, "&Restore", nullptr, 0},
            {MF_STRING, SC_MOVE, "&Move", nullptr, 0},
            {MF_STRING, SC_MINIMIZE, "Mi&nimize", nullptr, 0},
            {MF_SEPARATOR, 0, "", nullptr, 0},
            {MF_STRING, SC_CLOSE, "&Close  Alt+F4", nullptr, 0},
        };
        menu = MenuFromTemplate({items, 5});
    }
    bool canMinimize = (window.style & WS_MINIMIZEBOX) && !window.iconic;
    EnableMenuItem(menu, SC_RESTORE, window.iconic ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, SC_MINIMIZE, canMinimize ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(menu, SC_MOVE, IsMovable(window) ? MF_ENABLED : MF_GRAYED);
    return menu;
}

}  // namespace qsys::user
