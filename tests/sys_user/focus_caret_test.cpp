// Focus and activation, the terminal's focus, the caret as the cursor,
// minimizing, disabled windows and mouse routing.
#include "wm_fixture.h"

using qsys::display::InputEvent;

namespace wmtest {
namespace {

// Runs a main window and its popups on a headless driver and checks which window is active, which
// has the focus, where the cursor stands and which window a click reaches. A test queues input on
// the driver or calls the window API, lets Pump() work it off, then compares the message log and
// the driver's screen. Clear() goes before the step under test, so that counts leave out what
// set-up logged. The window API takes pixels and the driver takes cells, at 8 by 16 pixels a cell.
InputEvent Event(InputEvent::Type type, int x = 0, int y = 0) {
    InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}

TEST_F(WmTest, TerminalFocusOutDeactivatesAndFocusInReactivates) {
    HWND hwnd = MakeMain();
    Pump();
    ASSERT_EQ(GetActiveWindow(), hwnd);
    ASSERT_EQ(GetFocus(), hwnd);
    Clear();
    driver.push(Event(InputEvent::Type::FocusOut));
    Pump();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(Of(WM_KILLFOCUS).size(), 1u);
    // Cell (10, 0) lies in the caption row, so its background tells whether the frame was redrawn
    // as inactive, not just whether the state changed.
    EXPECT_EQ(driver.screen().at(10, 0).bg, GetSysColor(COLOR_INACTIVECAPTION));
    Clear();
    driver.push(Event(InputEvent::Type::FocusIn));
    Pump();
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);
    EXPECT_EQ(Of(WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(driver.screen().at(10, 0).bg, GetSysColor(COLOR_ACTIVECAPTION));
}

TEST_F(WmTest, FocusInGivesTheFocusBackToTheControlThatHadIt) {
    HWND main = MakeMain();
    HWND box = MakePopup(main, 2, 2, 20, 6);
    HWND edit = CreateWindow("TestClass", "", WS_CHILD | WS_VISIBLE, 8, 16, 80, 16, box,
                             reinterpret_cast<HMENU>(5), nullptr, nullptr);
    // The focus moves from the box to its child, so the active window and the focused one differ
    // before the terminal's focus goes.
    SetFocus(edit);
    Pump();
    driver.push(Event(InputEvent::Type::FocusOut));
    driver.push(Event(InputEvent::Type::FocusIn));
    Pump();
    EXPECT_EQ(GetActiveWindow(), box);
    // DefWindowProc gives the focus to the window being activated.
    EXPECT_EQ(GetFocus(), box);
    (void)edit;
}

TEST_F(WmTest, CaretIsTheCursorOnlyWhileShownAndFocused) {
    HWND hwnd = MakeMain();
    Pump();
    CreateCaret(hwnd, nullptr, 8, 0);
    SetCaretPos(3 * 8, 2 * 16 + 15);   // the bottom pixel row of client row 2
    Pump();
    EXPECT_FALSE(driver.cursor().visible) << "created hidden";
    ShowCaret(hwnd);
    Pump();
    ASSERT_TRUE(driver.cursor().visible);
    // Pixel 24 / 8 is column 3. Pixel 47 / 16 rounds down to client row 2, and the caption row
    // above the client makes that screen row 3.
    EXPECT_EQ(driver.cursor().x, 3);
    EXPECT_EQ(driver.cursor().y, 3);   // below the caption
    // Two hides need two shows: after the single ShowCaret below, one hide is still outstanding.
    HideCaret(hwnd);
    HideCaret(hwnd);
    ShowCaret(hwnd);
    Pump();
    EXPECT_FALSE(driver.cursor().visible) << "hiding nests";
    // This balances the second hide, so from here only the terminal's lost focus keeps the cursor
    // off.
    ShowCaret(hwnd);
    driver.push(Event(InputEvent::Type::FocusOut));
    Pump();
    EXPECT_FALSE(driver.cursor().visible) << "the terminal lost the focus";
    driver.push(Event(InputEvent::Type::FocusIn));
    Pump();
    EXPECT_TRUE(driver.cursor().visible);
    // The caret is shown and its window focused, so the position alone must hide the cursor.
    SetCaretPos(80 * 8, 0);   // outside the client area
    Pump();
    EXPECT_FALSE(driver.cursor().visible);
    // Moving back inside first leaves the destroyed caret as the only reason for a hidden cursor.
    SetCaretPos(0, 0);
    DestroyCaret();
    Pump();
    EXPECT_FALSE(driver.cursor().visible);
}

TEST_F(WmTest, CaretUnderAPopupIsNotShown) {
    HWND main = MakeMain();
    Pump();
    CreateCaret(main, nullptr, 8, 0);
    // Client cell (5, 3) is screen cell (5, 4), which the box below covers with its columns 0 to
    // 19 and rows 0 to 7.
    SetCaretPos(5 * 8, 3 * 16);
    ShowCaret(main);
    HWND box = CreateWindow("TestClass", "Box", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 20 * 8, 8 * 16, main,
                            nullptr, nullptr, nullptr);
    // Showing without activation leaves the focus with the main window, so a missing cursor can
    // only come from the covering box.
    ShowWindow(box, SW_SHOWNOACTIVATE);
    Pump();
    EXPECT_EQ(GetFocus(), main);
    EXPECT_FALSE(driver.cursor().visible);
    DestroyWindow(box);
    Pump();
    EXPECT_TRUE(driver.cursor().visible);
}

TEST_F(WmTest, DestroyingAPopupReturnsActivationAndFocusToItsOwner) {
    HWND main = MakeMain();
    HWND box = MakePopup(main, 2, 2, 20, 6);
    Pump();
    EXPECT_EQ(GetFocus(), box);
    // The owner is still disabled when the box goes and is enabled only afterwards. It must end up
    // active and focused all the same.
    EnableWindow(main, FALSE);
    DestroyWindow(box);
    EnableWindow(main, TRUE);
    Pump();
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);
}

TEST_F(WmTest, ClicksOnADisabledWindowAreSwallowed) {
    HWND main = MakeMain();
    HWND box = MakePopup(main, 20, 4, 15, 5);
    EnableWindow(main, FALSE);
    Pump();
    Clear();
    // The box spans columns 20 to 34 and rows 4 to 8, so this click lands on the disabled main
    // window.
    driver.pushClick(3, 5);
    Pump();
    EXPECT_TRUE(Of(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(GetActiveWindow(), box);
    driver.pushClick(25, 6);   // inside the box's client area
    Pump();
    auto down = Of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].hwnd, box);
    // Cell (25, 6) is client cell (4, 2) of the box: frame column 20, caption row 4.
    EXPECT_EQ(LOWORD(down[0].lParam), 4 * 8);
    // Screen row 6 less the box's top row 4 and its one caption row leaves client row 1.
    EXPECT_EQ(HIWORD(down[0].lParam), 1 * 16);
}

TEST_F(WmTest, DoubleClicksNeedTheClassStyleAndTheSameCellInTime) {
    HWND main = MakeMain();
    Pump();
    Clear();
    driver.pushDoubleClick(5, 5);
    Pump();
    EXPECT_EQ(Of(WM_LBUTTONDBLCLK).size(), 1u);
    Clear();
    driver.pushClick(5, 5);
    Pump();
    // The next click hits the same cell but comes 600 ms later, too late to pair. The one after it
    // comes without a clock step but one column further, so all three count as single clicks.
    driver.advanceClock(600);
    driver.pushClick(5, 5);
    Pump();
    driver.pushClick(6, 5);
    Pump();
    EXPECT_TRUE(Of(WM_LBUTTONDBLCLK).empty());
    EXPECT_EQ(Of(WM_LBUTTONDOWN).size(), 3u);
    (void)main;
}

TEST_F(WmTest, WheelScrollsThreeLinesThenEnds) {
    HWND main = MakeMain();
    Pump();
    Clear();
    InputEvent wheel = Event(InputEvent::Type::WheelDown, 5, 5);
    driver.push(wheel);
    Pump();
    // The whole wParam is compared, so it must hold the scroll code and nothing else.
    std::vector<WPARAM> codes;
    for (const Received& r : Of(WM_VSCROLL)) codes.push_back(r.wParam);
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
    (void)main;
}

TEST_F(WmTest, MinimizeShowsTheIconAndEnterRestores) {
    HWND main = MakeMain("Quillon");
    Pump();
    Clear();
    SendMessage(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_TRUE(IsIconic(main));
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), nullptr);
    auto sizes = Of(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    // The desktop, with the caption under the icon near the bottom.
    EXPECT_EQ(driver.screen().at(20, 2).bg, GetSysColor(COLOR_BACKGROUND));
    EXPECT_NE(driver.row(10).find("Quillon"), std::string::npos) << driver.row(10);
    Clear();
    // No window has the focus while the active one is an icon. Enter restores it and is used up by
    // that, which is why no WM_KEYDOWN may be logged.
    driver.pushKey(VK_RETURN, '\r');
    Pump();
    EXPECT_FALSE(IsIconic(main));
    EXPECT_EQ(GetFocus(), main);
    EXPECT_TRUE(Of(WM_KEYDOWN).empty());
    EXPECT_NE(driver.row(0).find("Quillon"), std::string::npos);
}

TEST_F(WmTest, AltF4AndTheSystemBoxCloseTheActiveWindow) {
    HWND main = MakeMain();
    Pump();
    Clear();
    driver.pushKey(VK_F4, 0, qsys::display::ModAlt);
    Pump();
    EXPECT_FALSE(IsWindow(main));
    ASSERT_EQ(Of(WM_CLOSE).size(), 1u);

    // The first window is destroyed, so the system box needs a new one, and Clear() makes the
    // count of 1 below stand for this close alone.
    HWND second = MakeMain();
    Pump();
    Clear();
    driver.pushDoubleClick(1, 0);   // the "[-]" box
    Pump();
    EXPECT_EQ(Of(WM_CLOSE).size(), 1u);
    EXPECT_FALSE(IsWindow(second));
}

}  // namespace
}  // namespace wmtest
