// Menus as the window system keeps them: a table of menus behind small
// HMENU numbers, each an ordered list of items, a pop-up item owning the
// menu it opens.  Used by the menu calls of the interface, the menu bar,
// the pop-ups, the menu loop and the accelerators.
#pragma once

#include <qresource.h>
#include <qwin.h>

#include <string>
#include <vector>

namespace qsys::user {

struct MenuItem {
    UINT flags = 0;          // MF_ values as given (MF_BYPOSITION never kept)
    UINT id = 0;             // the command; unused for a pop-up item
    std::string text;        // with '&' before the mnemonic letter
    HBITMAP bitmap = nullptr;
    HMENU popup = nullptr;   // the menu an MF_POPUP item opens

    bool isSeparator() const { return (flags & MF_SEPARATOR) != 0; }
    bool isPopup() const { return (flags & MF_POPUP) != 0 && popup != nullptr; }
    bool isBitmap() const { return (flags & MF_BITMAP) != 0; }
    // Greyed or disabled items are shown but cannot be chosen.
    bool isChoosable() const { return !isSeparator() && (flags & (MF_GRAYED | MF_DISABLED)) == 0; }
};

struct Menu {
    std::vector<MenuItem> items;
};

// A text as a menu shows it, one code point per cell: '&' markers removed
// ("&&" is one '&'), control characters, broken UTF-8 and characters that
// do not take exactly one cell shown as U+FFFD.  `mnemonicIndex` is the cell
// of the underlined mnemonic character, or -1.
struct MenuLabel {
    std::u32string cells;
    int mnemonicIndex = -1;
};
MenuLabel ParseMenuLabel(const std::string& text);
// The mnemonic letter folded to upper case, or 0.
char32_t MenuMnemonic(const MenuItem& item);

// A new menu holding the template's items and pop-ups.
HMENU MenuFromTemplate(const MenuTemplate& templ);
// Null for a handle that is not (or no longer) a menu.
Menu* LookupMenu(HMENU menu);
// Frees the menu and, recursively, the pop-ups it owns.
void DestroyMenuTree(HMENU menu);

// The item that `position` names under `flags` (MF_BYPOSITION or by command,
// searching pop-ups depth first); null when there is none.
MenuItem* FindMenuItem(HMENU menu, UINT position, UINT flags);
// The index of the first choosable item whose mnemonic is `letter`
// (case-insensitive), or -1.
int FindMnemonic(const Menu& menu, char32_t letter);

}  // namespace qsys::user
