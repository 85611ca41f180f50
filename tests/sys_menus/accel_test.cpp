// Accelerator tables: matching keys and translating them into commands.
#include <gtest/gtest.h>

#include "test_window.h"
#include "user/accel_table.h"

using namespace menutest;
using namespace qsys::user;
using qsys::display::ModCtrl;
using qsys::display::ModShift;

namespace {

// Each row pairs an entry with one message and checks the answer in both directions. A virtual-key
// entry needs its own key code, a key-down message and exactly the modifiers in its flags, so F3
// with Ctrl held fails just as Ctrl+G without Shift does. An entry without FVIRTKEY compares
// characters and minds case: 'a' matches, 'A' does not.
TEST(AcceleratorMatches, VirtualKeysNeedExactlyTheirModifiers) {
    const AcceleratorEntry f3 = {FVIRTKEY, VK_F3, 1}, ctrlShiftG = {FVIRTKEY | FCONTROL | FSHIFT, 'G', 2},
                           altX = {FVIRTKEY | FALT, 'X', 3}, charA = {0, 'a', 4};
    // The three flags stand for Shift, Ctrl and Alt in that order, as the names show: ctrl sets
    // only the second, alt only the third.
    const KeyModifiers none, ctrl{false, true, false}, ctrlShift{true, true, false}, alt{false, false, true};
    struct Case {
        const AcceleratorEntry* entry;
        UINT message;
        WPARAM wParam;
        KeyModifiers mods;
        bool matches;
    };
    const Case cases[] = {
        {&f3, WM_KEYDOWN, VK_F3, none, true},
        {&f3, WM_KEYDOWN, VK_F3, ctrl, false},
        {&f3, WM_KEYUP, VK_F3, none, false},
        {&f3, WM_CHAR, VK_F3, none, false},   // 0x72 is also 'r'
        {&ctrlShiftG, WM_KEYDOWN, 'G', ctrlShift, true},
        {&ctrlShiftG, WM_KEYDOWN, 'G', ctrl, false},
        {&altX, WM_SYSKEYDOWN, 'X', alt, true},
        {&altX, WM_KEYDOWN, 'X', none, false},
        {&charA, WM_CHAR, 'a', none, true},
        {&charA, WM_CHAR, 'A', none, false},
        {&charA, WM_SYSCHAR, 'a', alt, false},
        {&charA, WM_KEYDOWN, 'A', none, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcceleratorMatches(*c.entry, c.message, c.wParam, c.mods), c.matches)
            << "entry " << c.entry->command << " message " << c.message << " key " << c.wParam;
}

TEST(TranslateAccelerator, SendsTheCommandUnlessItsMenuItemIsGreyed) {
    // The setup runs on the window's thread before its message loop starts, so the item is already
    // grey when the first key arrives.
    TestWindow w([](HWND hwnd) { EnableMenuItem(GetMenu(hwnd), kFindNext, MF_GRAYED); });
    w.key(VK_F3);        // Find Next is greyed: used up, nothing sent
    w.key(VK_ESCAPE);    // Stop Search
    w.key('G', U'\x07', ModCtrl | ModShift);
    w.key('G', U'\x07', ModCtrl);   // not in the table: reaches the window
    w.idle();
    std::vector<Received> commands = w.received(WM_COMMAND);
    // Four keys give two commands: F3 is swallowed by its grey item, and Ctrl+G lacks the Shift
    // its entry asks for.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(kStop));
    // The 1 in the high word marks a command that came from an accelerator; a menu choice carries
    // 0 there.
    EXPECT_EQ(commands[0].lParam, MAKELPARAM(0, 1));
    EXPECT_EQ(commands[1].wParam, static_cast<WPARAM>(kGoTo));
    std::vector<Received> keys = w.received(WM_KEYDOWN);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>('G'));
}

TEST(TranslateAccelerator, EnabledItemIsSent) {
    TestWindow w;
    w.key(VK_F3);
    w.idle();
    std::vector<Received> commands = w.received(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(kFindNext));
    // A translated key is used up, so the window gets the command and no key-down.
    EXPECT_TRUE(w.received(WM_KEYDOWN).empty());
}

TEST(TranslateAccelerator, RejectsUnknownHandlesAndMessages) {
    // No window or table is needed here: handle 99 belongs to no table loaded by this test, and
    // the second call has no message to look at either.
    MSG msg = {nullptr, WM_KEYDOWN, VK_F3, 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateAccelerator(nullptr, reinterpret_cast<HACCEL>(uintptr_t{99}), &msg));
    EXPECT_FALSE(TranslateAccelerator(nullptr, nullptr, nullptr));
}

}  // namespace
