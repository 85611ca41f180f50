// MENU: the main window's menu bar, and ACCMAIN: its accelerators.
#include "resources/program_resources.h"

namespace {

const MenuItemTemplate kFileItems[] = {
    {MF_STRING, 100, "&Open", nullptr, 0},
    // Available only while edits are pending.
    {MF_STRING | MF_GRAYED, 101, "&Save      Ctrl+S", nullptr, 0},
    {MF_STRING, 102, "&Go to offset", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING, 110, "E&xit", nullptr, 0},
};

const MenuItemTemplate kSearchItems[] = {
    {MF_STRING, 201, "&Find", nullptr, 0},
    {MF_STRING, 202, "Find &Next     F3", nullptr, 0},
    {MF_STRING, 205, "Find &Previous Shift+F3", nullptr, 0},
    {MF_STRING, 206, "&Count", nullptr, 0},
    {MF_STRING, 203, "&Stop Search  ESC ", nullptr, 0},
};

const MenuItemTemplate kHelpItems[] = {
    {MF_STRING, 301, "&Help", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {MF_STRING, 303, "&About ...", nullptr, 0},
};

const MenuItemTemplate kBarItems[] = {
    {MF_POPUP, 0, "&File", kFileItems, 5},
    {MF_POPUP, 0, "&Search", kSearchItems, 5},
    // A spacer of 24 blanks; choosing it does nothing.
    {MF_STRING, 0, "                        ", nullptr, 0},
    // Shows a bitmap from start-up on.
    {MF_STRING, 204, "&View mode", nullptr, 0},
    {MF_POPUP | MF_HELP, 0, "&Help", kHelpItems, 3},
};

const AcceleratorEntry kAccelerators[] = {
    {FVIRTKEY, VK_F3, 202},
    {FVIRTKEY | FSHIFT, VK_F3, 205},   // Find Previous
    {FVIRTKEY, VK_ESCAPE, 203},
    {FVIRTKEY | FCONTROL, 'S', 101},   // Save
    {FVIRTKEY | FCONTROL, 'Q', 110},   // Exit: where the window manager takes Alt+F4
};

}  // namespace

const MenuTemplate MainMenuTemplate = {kBarItems, 5};
const AcceleratorTemplate MainAccelerators = {kAccelerators, 5};
