// MENU: the main window's menu bar, and ACCMAIN: its accelerators.
#include "resources/program_resources.h"

namespace {

template <typename T, int N>
constexpr int CountOf(const T (&)[N]) { return N; }

const MenuItemTemplate kFileItems[] = {
    {MF_STRING, 100, "&Open", nullptr, 0},
    // Available only while edits are pending.
    {MF_STRING | MF_GRAYED, 101, "&Save      Ctrl+S", nullptr, 0},
    {MF_STRING, 102, "&Go to offset", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING, 110, "E&xit", nullptr, 0},
};

const MenuItemTemplate kEditItems[] = {
    // Copy needs a selection.
    {MF_STRING | MF_GRAYED, 401, "&Copy          Ctrl+C", nullptr, 0},
    {MF_STRING | MF_GRAYED, 402, "Copy &as ...", nullptr, 0},
    // Paste and Fill change bytes: edit mode only.
    {MF_STRING | MF_GRAYED, 403, "&Paste         Ctrl+V", nullptr, 0},
    {MF_STRING | MF_GRAYED, 404, "&Fill ...", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING, 405, "Select &range ...", nullptr, 0},
    {MF_STRING, 406, "Select a&ll    Ctrl+A", nullptr, 0},
};

const MenuItemTemplate kSearchItems[] = {
    {MF_STRING, 201, "&Find", nullptr, 0},
    {MF_STRING, 202, "Find &Next     F3", nullptr, 0},
    {MF_STRING, 205, "Find &Previous Shift+F3", nullptr, 0},
    {MF_STRING, 206, "&Count", nullptr, 0},
    {MF_STRING | MF_GRAYED, 207, "&Replace ...", nullptr, 0},
    {MF_STRING, 203, "&Stop Search  ESC ", nullptr, 0},
};

const MenuItemTemplate kHelpItems[] = {
    {MF_STRING, 301, "&Help", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING, 303, "&About ...", nullptr, 0},
};

const MenuItemTemplate kBarItems[] = {
    {MF_POPUP, 0, "&File", kFileItems, 5},
    {MF_POPUP, 0, "&Edit", kEditItems, CountOf(kEditItems)},
    {MF_POPUP, 0, "&Search", kSearchItems, CountOf(kSearchItems)},
    // A spacer of 18 blanks, so that the mode item stands where it stood
    // before the Edit menu came; choosing it does nothing.
    {MF_STRING, 0, "                  ", nullptr, 0},
    // Shows a bitmap from start-up on.
    {MF_STRING, 204, "&View mode", nullptr, 0},
    {MF_POPUP | MF_HELP, 0, "&Help", kHelpItems, 3},
};

const AcceleratorEntry kAccelerators[] = {
    {FVIRTKEY, VK_F3, 202},
    {FVIRTKEY | FSHIFT, VK_F3, 205},   // Find Previous
    // Esc clears the selection, or stops a search that runs.
    {FVIRTKEY, VK_ESCAPE, 407},
    {FVIRTKEY | FCONTROL, 'S', 101},   // Save
    {FVIRTKEY | FCONTROL, 'C', 401},   // Copy
    {FVIRTKEY | FCONTROL, VK_INSERT, 401},
    {FVIRTKEY | FCONTROL, 'A', 406},   // Select all
    {FVIRTKEY | FCONTROL, 'V', 403},   // Paste
    {FVIRTKEY | FSHIFT, VK_INSERT, 403},
    {FVIRTKEY | FCONTROL, 'Q', 110},   // Exit: where the window manager takes Alt+F4
};

}  // namespace

const MenuTemplate MainMenuTemplate = {kBarItems, CountOf(kBarItems)};
const AcceleratorTemplate MainAccelerators = {kAccelerators, CountOf(kAccelerators)};
