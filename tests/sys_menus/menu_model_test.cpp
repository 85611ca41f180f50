// The menu data model and the menu calls that need no window.
#include <gtest/gtest.h>

#include "runtime/kernel.h"
#include "test_window.h"
#include "user/menu_model.h"

using namespace qsys::user;
using namespace menutest;

namespace {

HMENU LoadTestMenu() { return LoadMenu(qsys::CreateInstance(&ProgramResources), "Menu"); }

TEST(MenuLabel, MarkersAndUnsafeCharacters) {
    struct Case {
        const char* text;
        std::u32string cells;
        int mnemonic;
    };
    const Case cases[] = {
        {"&File", U"File", 0},
        {"E&xit", U"Exit", 1},
        {"a&&b", U"a&b", -1},        // "&&" is a literal '&'
        {"x&", U"x", -1},            // a trailing '&' marks nothing
        {"&&&Go", U"&Go", 1},
        {"\x1b[2J&A", U"\uFFFD[2JA", 4},   // no control character survives
        {"\xC3(&B", U"\uFFFD(B", 2},        // broken UTF-8
        {"\x7f", U"\u2302", -1},
        {"\xC2\x9B", U"\uFFFD", -1},        // C1 control
        {"\xE4\xB8\xAD", U"\uFFFD", -1},    // two cells wide
    };
    for (const Case& c : cases) {
        MenuLabel label = ParseMenuLabel(c.text);
        EXPECT_EQ(label.cells, c.cells) << c.text;
        EXPECT_EQ(label.mnemonicIndex, c.mnemonic) << c.text;
    }
}

TEST(MenuCalls, EnableMenuItemReturnsThePreviousStateAndSearchesPopups) {
    HMENU menu = LoadTestMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(EnableMenuItem(menu, kFindNext, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, kFindNext, MF_GRAYED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, kFindNext, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(menu, kFindNext, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, kFindNext, MF_BYCOMMAND), static_cast<UINT>(MF_STRING));
    EXPECT_EQ(EnableMenuItem(menu, 999, MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(menu, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
    // By position on the bar: the Search pop-up, which reports its 3 items.
    EXPECT_EQ(EnableMenuItem(menu, 1, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | MF_GRAYED | (3 << 8)));
    EXPECT_EQ(EnableMenuItem(menu, 9, MF_BYPOSITION | MF_GRAYED), -1);
    // Command 0 is the blank bar item, not a pop-up or a separator.
    EXPECT_EQ(EnableMenuItem(menu, 0, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
}

TEST(MenuCalls, ModifyMenuMakesABitmapItemAndKeepsTheCommand) {
    HMENU menu = LoadTestMenu();
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(uintptr_t{77});
    EXPECT_TRUE(ModifyMenu(menu, kViewMode, MF_BYCOMMAND | MF_BITMAP, kViewMode, bitmap));
    MenuItem* item = FindMenuItem(menu, kViewMode, MF_BYCOMMAND);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isBitmap());
    EXPECT_EQ(item->bitmap, bitmap);
    EXPECT_EQ(GetMenuState(menu, kViewMode, MF_BYCOMMAND) & MF_BITMAP, static_cast<UINT>(MF_BITMAP));
    EXPECT_FALSE(ModifyMenu(menu, 999, MF_BYCOMMAND | MF_STRING, 5, "x"));
    // Replacing a pop-up frees the menu it opened; stale handles are refused.
    HMENU filePopup = FindMenuItem(menu, 0, MF_BYPOSITION)->popup;
    EXPECT_TRUE(ModifyMenu(menu, 0, MF_BYPOSITION | MF_STRING, 7, "&Plain"));
    EXPECT_EQ(LookupMenu(filePopup), nullptr);
    EXPECT_EQ(EnableMenuItem(filePopup, 0, MF_BYPOSITION | MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(menu, 7, MF_BYCOMMAND), static_cast<UINT>(MF_STRING));
}

TEST(MenuCalls, LoadMenuUnknownNameAndMnemonics) {
    EXPECT_EQ(LoadMenu(qsys::CreateInstance(&ProgramResources), "NoSuchMenu"), nullptr);
    HMENU menu = LoadTestMenu();
    const Menu& bar = *LookupMenu(menu);
    EXPECT_EQ(FindMnemonic(bar, U's'), 1);
    EXPECT_EQ(FindMnemonic(bar, U'H'), 4);
    EXPECT_EQ(FindMnemonic(bar, U'q'), -1);
    EnableMenuItem(menu, 1, MF_BYPOSITION | MF_GRAYED);
    EXPECT_EQ(FindMnemonic(bar, U's'), -1);   // a greyed item cannot be chosen
}

}  // namespace
