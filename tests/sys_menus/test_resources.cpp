// The resources of the test program: a menu shaped like the editor's, an
// accelerator table and one bitmap with its text form.
#include <qresource.h>

#include "test_window.h"

namespace {
using namespace menutest;

const MenuItemTemplate kFileItems[] = {
    {MF_STRING, kOpen, "&Open", nullptr, 0},
    {MF_STRING, kGoTo, "&Go to offset", nullptr, 0},
    {MF_SEPARATOR, 0, "", nullptr, 0},
    {MF_STRING, kExit, "E&xit", nullptr, 0},
};
const MenuItemTemplate kSearchItems[] = {
    {MF_STRING, kFind, "&Find", nullptr, 0},
    {MF_STRING, kFindNext, "Find &Next     F3", nullptr, 0},
    {MF_STRING, kStop, "&Stop Search  ESC ", nullptr, 0},
};
const MenuItemTemplate kHelpItems[] = {
    {MF_STRING, kHelp, "&Help", nullptr, 0},
    {MF_SEPARATOR, 0, "", nullptr, 0},
    {MF_STRING, kAbout, "&About ...", nullptr, 0},
};
const MenuItemTemplate kBar[] = {
    {MF_POPUP, 0, "&File", kFileItems, 4},
    {MF_POPUP, 0, "&Search", kSearchItems, 3},
    {MF_STRING, 0, "                        ", nullptr, 0},
    {MF_STRING, kViewMode, "&View mode", nullptr, 0},
    {MF_POPUP | MF_HELP, 0, "&Help", kHelpItems, 3},
};
const MenuTemplate kMenu = {kBar, 5};

const AcceleratorEntry kAccelEntries[] = {
    {FVIRTKEY, VK_F3, kFindNext},
    {FVIRTKEY, VK_ESCAPE, kStop},
    {FVIRTKEY | FCONTROL | FSHIFT, 'G', kGoTo},
};
const AcceleratorTemplate kAccel = {kAccelEntries, 3};

const char* const kLampXpm[] = {
    "8 1 2 1",
    "  c #C0C0C0",
    ". c #808080",
    ".  VIEW ",
};
constexpr COLORREF kGrey = RGB(0xC0, 0xC0, 0xC0);
const TextFormCell kLampCells[] = {
    {U'○', RGB(0x80, 0x80, 0x80), kGrey}, {U' ', 0, kGrey}, {U'V', 0, kGrey}, {U'I', 0, kGrey},
    {U'E', 0, kGrey}, {U'W', 0, kGrey}, {U' ', 0, kGrey}, {U' ', 0, kGrey},
};
const ImageTemplate kLamp = {kLampXpm, 4, kLampCells, 8, 1};

const ResourceEntry kEntries[] = {
    {ResourceType::Menu, "MENU", &kMenu},
    {ResourceType::Accelerators, "ACCMAIN", &kAccel},
    {ResourceType::Bitmap, "BITVIEW", &kLamp},
};
}  // namespace

const ResourceModule ProgramResources = {kEntries, 3};

// The start-up code the link brings in wants an entry; these tests make
// their own window and never call it.
int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
