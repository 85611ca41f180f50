// The menu bar on the screen and menu mode driven by keyboard and mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_window.h"

using namespace menutest;
using qsys::display::AttrDim;
using qsys::display::AttrReverse;
using qsys::display::AttrUnderline;
using qsys::display::ModAlt;
using Type = qsys::display::InputEvent::Type;

namespace {

// The tests push keys and mouse events into a window with a menu bar, wait until it is idle, and
// then look in two places: the cells on the headless screen and the messages the window received.
// Colours and box corners tell what is selected or open, and WM_COMMAND or WM_SYSCOMMAND tells
// what was chosen. The idle wait has to come before a check, since the events are handled by the
// window's own loop. The expected columns follow from the layout of the bar on a screen 80 cells
// wide.
constexpr uint32_t kMenuGrey = 0xC0C0C0;
constexpr uint32_t kNavy = 0x800000;   // RGB(0, 0, 0x80) as 0x00BBGGRR
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreyText = 0x808080;
// Row 0 is the caption, so the bar is row 1 and a pop-up's top border is row 2. Its first item is
// then on row 3.
constexpr int kBarRow = 1;
constexpr int kPopupTop = 2;

// The bitmap item shows the lamp; item 202 starts greyed, like the editor's.
void EditorLikeSetup(HWND hwnd) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLong(hwnd, GWL_HINSTANCE));
    HBITMAP lamp = LoadBitmap(instance, "BitView");
    ModifyMenu(GetMenu(hwnd), kViewMode, MF_BYCOMMAND | MF_BITMAP, kViewMode, lamp);
    // A change to the bar itself shows only after this call. Find Next, greyed below, sits in a
    // pop-up that is drawn when it opens, so it needs no redraw.
    DrawMenuBar(hwnd);
    EnableMenuItem(GetMenu(hwnd), kFindNext, MF_GRAYED);
}

// Gives the ids in order of arrival, so comparing with a list of one also catches a command sent
// twice. An lParam of 0 marks a command from a menu; a control would put its window there.
std::vector<WPARAM> Commands(const TestWindow& w) {
    std::vector<WPARAM> ids;
    for (const Received& r : w.received(WM_COMMAND)) {
        EXPECT_EQ(r.lParam, 0);
        ids.push_back(r.wParam);
    }
    return ids;
}

// `count` cells of a row from `col`, as code points.
std::u32string Cells(TestWindow& w, int row, int col, int count) {
    // One copy of the screen serves the whole loop. Cells past the right edge are left out, so 20
    // cells from column 70 of 80 give only 10 and a comparison fails instead of reading outside.
    qsys::display::Screen screen = w.driver().screen();
    std::u32string text;
    for (int i = col; i < col + count && i < screen.width(); ++i) text += screen.at(i, row).ch;
    return text;
}

// Looks at a single corner cell, so col must be the left edge of the box: 0 for File, 6 for
// Search, 67 for Help. The system menu opens one row higher and passes its own row.
bool PopupOpenAt(TestWindow& w, int col, int row = kPopupTop) { return CellAt(w, col, row).ch == U'┌'; }

TEST(MenuBar, DrawsItemsMnemonicsHelpAtTheRightAndTheBitmap) {
    TestWindow w(EditorLikeSetup);
    // Each name has a blank on either side: File takes columns 0 to 5 and Search 6 to 13. The
    // bitmap item follows at 41 to 48, and Help ends the row at 74 to 79.
    EXPECT_EQ(Cells(w, kBarRow, 0, 15), U" File  Search  ");
    EXPECT_EQ(Cells(w, kBarRow, 15, 26), std::u32string(26, U' '));
    EXPECT_EQ(Cells(w, kBarRow, 49, 31), std::u32string(25, U' ') + U" Help ");
    for (int col = 0; col < 80; ++col) EXPECT_EQ(CellAt(w, col, kBarRow).bg, kMenuGrey) << col;
    // Mnemonics underlined, the other letters not.
    EXPECT_TRUE(CellAt(w, 1, kBarRow).attr & AttrUnderline);    // F
    EXPECT_FALSE(CellAt(w, 2, kBarRow).attr & AttrUnderline);
    EXPECT_TRUE(CellAt(w, 7, kBarRow).attr & AttrUnderline);    // S
    EXPECT_TRUE(CellAt(w, 75, kBarRow).attr & AttrUnderline);   // H
    // The bitmap's text form, 8 cells, two blanks after the blank item.
    const char32_t lamp[] = U"○ VIEW  ";
    for (int i = 0; i < 8; ++i) EXPECT_EQ(CellAt(w, 41 + i, kBarRow).ch, lamp[i]) << i;
    EXPECT_EQ(CellAt(w, 41, kBarRow).fg, 0x808080u);
}

TEST(MenuBar, GreyedBarItemIsDimAndAltLetterDoesNotOpenIt) {
    TestWindow w([](HWND hwnd) {
        // Positions count from 0, so 1 is Search.
        EnableMenuItem(GetMenu(hwnd), 1, MF_BYPOSITION | MF_GRAYED);
        DrawMenuBar(hwnd);
    });
    EXPECT_EQ(CellAt(w, 7, kBarRow).fg, kGreyText);
    EXPECT_TRUE(CellAt(w, 7, kBarRow).attr & AttrDim);
    EXPECT_FALSE(CellAt(w, 1, kBarRow).attr & AttrDim);
    w.key('S', U's', ModAlt);
    w.idle();
    EXPECT_FALSE(PopupOpenAt(w, 6));
    // Without WM_INITMENU menu mode never began, which is more than the pop-up staying shut.
    EXPECT_TRUE(w.received(WM_INITMENU).empty());
}

TEST(MenuMode, AltLetterOpensThePopupBelowItsItem) {
    TestWindow w(EditorLikeSetup);
    w.key('S', U's', ModAlt);
    w.idle();
    // Search's highlight starts at column 6; its box drops from there.
    ASSERT_TRUE(PopupOpenAt(w, 6));
    EXPECT_EQ(CellAt(w, 6, kBarRow).bg, kNavy);
    EXPECT_EQ(CellAt(w, 7, kBarRow).fg, kWhite);
    // The border is at column 6 and a blank at 7, so item text starts at 8. In "Find Next" the N
    // is five letters on, at column 13.
    EXPECT_EQ(Cells(w, 3, 6, 8), U"│ Find  ");
    EXPECT_EQ(CellAt(w, 8, 3).bg, kNavy);       // the first item is highlighted
    EXPECT_TRUE(CellAt(w, 8, 3).attr & AttrUnderline);
    EXPECT_EQ(CellAt(w, 8, 4).fg, kGreyText);   // Find Next is greyed
    EXPECT_EQ(Cells(w, 4, 8, 19), U"Find Next     F3  │");
    EXPECT_TRUE(CellAt(w, 13, 4).attr & AttrUnderline);   // the N
    EXPECT_EQ(w.received(WM_INITMENU).size(), 1u);
    EXPECT_EQ(w.received(WM_INITMENUPOPUP).size(), 1u);
    std::vector<Received> selects = w.received(WM_MENUSELECT);
    ASSERT_FALSE(selects.empty());
    EXPECT_EQ(selects.back().wParam, static_cast<WPARAM>(kFind));
}

TEST(MenuMode, HelpPopupIsKeptOnTheScreen) {
    TestWindow w(EditorLikeSetup);
    w.key('H', U'h', ModAlt);
    w.idle();
    // "About ..." is 9 cells: the box is 13 wide and ends at the last column.
    EXPECT_TRUE(PopupOpenAt(w, 67));
    EXPECT_EQ(CellAt(w, 79, kPopupTop).ch, U'┐');
    EXPECT_EQ(CellAt(w, 67, 4).ch, U'├');   // the separator
}

TEST(MenuMode, KeySequencesChooseCommands) {
    struct Step {
        uint16_t vk;
        char32_t ch;
        uint8_t mods;
    };
    const Step altF = {'F', U'f', ModAlt}, f10 = {VK_F10, 0, 0}, down = {VK_DOWN, 0, 0},
               up = {VK_UP, 0, 0}, right = {VK_RIGHT, 0, 0}, left = {VK_LEFT, 0, 0},
               enter = {VK_RETURN, U'\r', 0};
    struct Case {
        const char* name;
        std::vector<Step> keys;
        WPARAM command;
    };
    // The bar's order is File, Search, the blank item, the bitmap item, Help, with the system menu
    // between Help and File. From File the first Left therefore reaches the system menu and the
    // second Help, where Enter takes the first item. The blank item still sends a command, with id
    // 0.
    const Case cases[] = {
        {"Alt+F Down Enter", {altF, down, enter}, kGoTo},
        {"Alt+F Up wraps past the separator", {altF, up, enter}, kExit},
        {"Alt+F then mnemonic x", {altF, {'X', U'x', 0}}, kExit},
        {"Alt+F Right opens Search", {altF, right, enter}, kFind},
        {"Alt+F Left Left reaches Help", {altF, left, left, enter}, kHelp},
        {"F10 Down opens File", {f10, down, enter}, kOpen},
        {"F10 to the blank item", {f10, right, right, enter}, 0},
        {"F10 to the bitmap item", {f10, right, right, right, enter}, kViewMode},
        {"F10 then a bar mnemonic", {f10, {'H', U'h', 0}, down, enter}, kAbout},
        {"Alt+V chooses the plain item at once", {{'V', U'v', ModAlt}}, kViewMode},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, so neither an open menu nor an earlier command carries
        // over. Without the editor's set-up the View item is plain text.
        TestWindow w;
        for (const Step& s : c.keys) w.key(s.vk, s.ch, s.mods);
        w.idle();
        EXPECT_EQ(Commands(w), std::vector<WPARAM>{c.command}) << c.name;
        EXPECT_FALSE(PopupOpenAt(w, 0)) << c.name;
    }
}

TEST(MenuMode, GreyedItemIsHighlightedButNotChosen) {
    TestWindow w(EditorLikeSetup);
    w.key('S', U's', ModAlt);
    // Find is highlighted on opening, and Down goes to the greyed Find Next instead of skipping
    // it. Enter and its mnemonic N then do nothing and leave the pop-up open, so one more Down
    // reaches the item that sends kStop.
    w.key(VK_DOWN);
    w.key(VK_RETURN, U'\r');
    w.key('N', U'n');
    w.idle();
    EXPECT_TRUE(Commands(w).empty());
    EXPECT_TRUE(PopupOpenAt(w, 6));
    EXPECT_EQ(CellAt(w, 8, 4).bg, kNavy);
    w.key(VK_DOWN);
    w.key(VK_RETURN, U'\r');
    w.idle();
    EXPECT_EQ(Commands(w), std::vector<WPARAM>{kStop});
}

TEST(MenuMode, EscClosesThePopupThenLeavesMenuMode) {
    TestWindow w;
    w.key('F', U'f', ModAlt);
    w.key(VK_ESCAPE);
    w.idle();
    EXPECT_FALSE(PopupOpenAt(w, 0));
    EXPECT_EQ(CellAt(w, 1, kBarRow).bg, kNavy);   // File stays selected
    // Menu mode keeps the keys for itself, so the window has not seen the Esc.
    EXPECT_TRUE(w.received(WM_KEYDOWN).empty());
    w.key(VK_ESCAPE);
    w.idle();
    EXPECT_EQ(CellAt(w, 1, kBarRow).bg, kMenuGrey);
    std::vector<Received> selects = w.received(WM_MENUSELECT);
    ASSERT_FALSE(selects.empty());
    EXPECT_EQ(HIWORD(selects.back().lParam), 0);          // the menu closed
    // The low word holds the flags and the high word the menu. All flags set with no menu is how
    // WM_MENUSELECT reports that the menu closed.
    EXPECT_EQ(LOWORD(selects.back().lParam), 0xFFFF);
    // Keys reach the window again.
    w.key(VK_DOWN);
    w.idle();
    // Exactly one: the Down just sent, and neither Esc.
    EXPECT_EQ(w.received(WM_KEYDOWN).size(), 1u);
    EXPECT_TRUE(Commands(w).empty());
}

TEST(MenuMode, MouseClicksChooseItems) {
    {
        TestWindow w;
        w.click(2, kBarRow);   // File
        w.idle();
        ASSERT_TRUE(PopupOpenAt(w, 0));
        EXPECT_EQ(CellAt(w, 2, 3).bg, kMenuGrey);   // opened by mouse: nothing highlighted
        w.click(3, 6);                              // Exit: below Open, Go to, the separator
        w.idle();
        EXPECT_EQ(Commands(w), std::vector<WPARAM>{kExit});
        EXPECT_FALSE(PopupOpenAt(w, 0));
    }
    {
        TestWindow w;
        w.click(44, kBarRow);   // the plain View item is chosen directly
        w.idle();
        EXPECT_EQ(Commands(w), std::vector<WPARAM>{kViewMode});
    }
    {
        TestWindow w;
        w.click(2, kBarRow);
        w.click(40, 15);        // outside: the menu closes, nothing is chosen
        w.idle();
        EXPECT_FALSE(PopupOpenAt(w, 0));
        EXPECT_EQ(CellAt(w, 1, kBarRow).bg, kMenuGrey);
        EXPECT_TRUE(Commands(w).empty());
        // The click that closes the menu is used up by it and does not reach the window below.
        EXPECT_TRUE(w.received(WM_LBUTTONDOWN).empty());
    }
}

TEST(MenuMode, DraggingAlongTheBarSwitchesPopups) {
    TestWindow w(EditorLikeSetup);
    // The button stays down across the moves, so the pop-up follows the pointer: File's box closes
    // as Search's opens.
    w.mouse(Type::MouseDown, 2, kBarRow);
    w.mouse(Type::MouseMove, 9, kBarRow);   // onto Search
    w.idle();
    EXPECT_FALSE(PopupOpenAt(w, 0));
    ASSERT_TRUE(PopupOpenAt(w, 6));
    w.mouse(Type::MouseMove, 9, 4);         // Find Next: greyed, a release does nothing
    w.mouse(Type::MouseUp, 9, 4);
    w.idle();
    EXPECT_TRUE(Commands(w).empty());
    EXPECT_TRUE(PopupOpenAt(w, 6));
    // Menu mode outlasted the release on the greyed item, so a new press and release inside the
    // same pop-up can still choose.
    w.mouse(Type::MouseDown, 9, 3);
    w.mouse(Type::MouseUp, 9, 3);           // Find
    w.idle();
    EXPECT_EQ(Commands(w), std::vector<WPARAM>{kFind});
}

TEST(MenuMode, SystemMenuPostsSysCommands) {
    {
        TestWindow w;
        w.key(VK_SPACE, U' ', ModAlt);
        w.idle();
        EXPECT_TRUE(PopupOpenAt(w, 0, 1));   // below the caption, over the bar
        w.key('C', U'c');
        w.idle();
        std::vector<Received> sys = w.received(WM_SYSCOMMAND);
        ASSERT_FALSE(sys.empty());
        EXPECT_EQ(sys.back().wParam, static_cast<WPARAM>(SC_CLOSE));
    }
    {
        TestWindow w;
        w.click(0, 0);   // the system-menu box
        w.idle();
        ASSERT_TRUE(PopupOpenAt(w, 0, 1));
        w.key(VK_RETURN, U'\r');   // Restore is greyed: nothing
        w.idle();
        // Enter on the greyed item left the menu open, so the mnemonic still finds it.
        w.key('N', U'n');          // Minimize
        w.idle();
        bool minimized = false;
        // Any place in the list will do here, since only the presence of SC_MINIMIZE matters.
        for (const Received& r : w.received(WM_SYSCOMMAND)) minimized |= r.wParam == SC_MINIMIZE;
        EXPECT_TRUE(minimized);
    }
}

}  // namespace

namespace {

TEST(MenuMode, TinyScreensDoNotBreakMenusOrScrollBars) {
    // On the smallest size the bar's row does not exist at all, and on the others boxes have
    // little or no room to open.
    const int sizes[][2] = {{1, 1}, {3, 2}, {12, 4}, {20, 3}};
    for (const auto& size : sizes) {
        TestWindow w({}, size[0], size[1]);
        w.key('F', U'f', ModAlt);
        w.key(VK_DOWN);
        w.key(VK_RIGHT);
        w.key(VK_ESCAPE);
        w.key(VK_ESCAPE);
        w.key(VK_SPACE, U' ', ModAlt);
        w.key(VK_ESCAPE);
        for (int col = 0; col < size[0]; ++col)
            for (int row = 0; row < size[1]; ++row) {
                w.click(col, row);
                // One Esc closes a pop-up and the second leaves menu mode, so the next click does
                // not start inside a menu left by this one.
                w.key(VK_ESCAPE);
                w.key(VK_ESCAPE);
            }
        // What is drawn is not checked, only that the window's loop still comes to rest after all
        // the input.
        EXPECT_TRUE(w.driver().waitIdle()) << size[0] << "x" << size[1];
    }
}

// A bar too narrow for every item leaves some out; the keyboard reaches
// only those it shows, so that menu mode never sits on an unseen item.
TEST(MenuMode, ItemsTheBarLeavesOutAreNotSelectedUnseen) {
    TestWindow w(EditorLikeSetup, 16, 8);
    ASSERT_EQ(Cells(w, kBarRow, 0, 7), U" File  ");
    ASSERT_EQ(Cells(w, kBarRow, 1, 15).find(U"Search"), std::u32string::npos) << "Search is left out";
    // A selection counts as seen if a bar cell is navy or reversed, or if a box corner stands in
    // column 0, which covers the system menu, as that has no item on the bar.
    auto selectionShown = [&] {
        for (int col = 0; col < 16; ++col)
            if (CellAt(w, col, kBarRow).bg == kNavy || (CellAt(w, col, kBarRow).attr & AttrReverse)) return true;
        for (int row = 0; row < 8; ++row)   // the system menu's box
            if (CellAt(w, 0, row).ch == U'┌') return true;
        return false;
    };
    w.key('S', U's', ModAlt);   // Search's mnemonic
    w.key(VK_DOWN);
    w.idle();
    EXPECT_EQ(w.received(WM_KEYDOWN).size(), 1u) << "no menu mode: the key reaches the window";
    w.key(VK_F10);
    // Five bar items and the system menu make six stops, so six steps go round at least once even
    // if nothing were left out.
    for (int step = 0; step < 6; ++step) {
        w.key(VK_RIGHT);
        w.idle();
        EXPECT_TRUE(selectionShown()) << "after " << step + 1 << " Right";
    }
    w.key(VK_ESCAPE);
    w.key(VK_ESCAPE);
    // More Esc keys than an open pop-up needs, so that the F10 below enters menu mode afresh
    // wherever the steps ended.
    w.key(VK_ESCAPE);
    w.idle();
    w.key(VK_F10);
    w.key('s', U's');   // Search's mnemonic in menu mode: File stays selected
    // Down opens the pop-up of the selected item, so the box at column 0 shows that the selection
    // did not move to the unseen Search.
    w.key(VK_DOWN);
    w.idle();
    EXPECT_TRUE(PopupOpenAt(w, 0)) << "File's pop-up";
}

TEST(MenuMode, ResizeEndsMenuMode) {
    TestWindow w;
    w.key('F', U'f', ModAlt);
    w.idle();
    ASSERT_TRUE(PopupOpenAt(w, 0));
    w.driver().pushResize(60, 20);
    w.idle();
    EXPECT_FALSE(PopupOpenAt(w, 0));
    w.key(VK_DOWN);
    w.idle();
    // Had menu mode outlived the resize, it would have taken the Down and the count would be 0.
    EXPECT_EQ(w.received(WM_KEYDOWN).size(), 1u);   // keys reach the window again
    EXPECT_TRUE(Commands(w).empty());
}

}  // namespace
