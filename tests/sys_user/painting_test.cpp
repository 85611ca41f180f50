// Painting into the screen: erasing with the class brush, TextOut with its
// clipping and replacement of control characters, DrawText, the caption.
#include "wm_fixture.h"

#include <string>

namespace wmtest {
namespace {

using qsys::display::Cell;

// Paints `text` at a client pixel position on every WM_PAINT of `target`.
void PaintText(HWND target, int x, int y, std::string text) {
    WmTest::handler = [=](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (hwnd != target || message != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
        TextOut(hdc, x, y, text.data(), static_cast<int>(text.size()));
        EndPaint(hwnd, &ps);
        *result = 0;
        return true;
    };
}

TEST_F(WmTest, EraseFillsTheClientWithTheClassBrush) {
    HWND hwnd = MakeMain();
    Pump();
    // Dirty a cell, then invalidate with erasing.
    HDC hdc = GetDC(hwnd);
    SetBkColor(hdc, RGB(255, 0, 0));
    TextOut(hdc, 0, 0, "X", 1);
    ReleaseDC(hwnd, hdc);
    EXPECT_EQ(qsys::user::SharedScreen().at(0, 1).ch, U'X');
    InvalidateRect(hwnd, nullptr, TRUE);
    Pump();
    Cell cell = driver.screen().at(0, 1);
    EXPECT_EQ(cell.ch, U' ');
    EXPECT_EQ(cell.bg, GetSysColor(COLOR_WINDOW));
}

// A disabled window keeps what it drew: the page behind a modal box stays.
TEST_F(WmTest, EnablingOrDisablingKeepsTheClientArea) {
    HWND hwnd = MakeMain();
    PaintText(hwnd, 8, 16, "Hi");
    InvalidateRect(hwnd, nullptr, TRUE);
    Pump();
    ASSERT_EQ(driver.screen().at(1, 2).ch, U'H');
    WmTest::handler = nullptr;   // a repaint now would leave the client blank
    for (BOOL enable : {FALSE, TRUE}) {
        EnableWindow(hwnd, enable);
        Pump();
        EXPECT_EQ(driver.screen().at(1, 2).ch, U'H') << enable;
        EXPECT_EQ(driver.screen().at(2, 2).ch, U'i') << enable;
    }
}

TEST_F(WmTest, DeviceContextDefaultsToBlackOnOpaqueWhite) {
    HWND hwnd = MakeMain();
    PaintText(hwnd, 8, 16, "Hi");
    InvalidateRect(hwnd, nullptr, TRUE);
    Pump();
    Cell h = driver.screen().at(1, 2);   // client row 1 is screen row 2
    EXPECT_EQ(h.ch, U'H');
    EXPECT_EQ(h.fg, RGB(0, 0, 0));
    EXPECT_EQ(h.bg, RGB(255, 255, 255));
    HDC hdc = GetDC(hwnd);
    EXPECT_EQ(SetTextColor(hdc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(hdc, RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(hdc, RGB(7, 8, 9)), RGB(255, 255, 255));
    ReleaseDC(hwnd, hdc);
}

TEST_F(WmTest, TextOutIsClippedToTheClientArea) {
    HWND hwnd = MakeMain();
    Pump();
    // 39 client columns: a text from column 37 keeps only two characters,
    // and the scroll bar in column 39 is untouched.
    Cell bar = qsys::user::SharedScreen().at(39, 3);
    PaintText(hwnd, 37 * 8, 16, "abcdef");
    InvalidateRect(hwnd, nullptr, TRUE);
    Pump();
    std::string row = driver.row(2);
    EXPECT_EQ(row.substr(37, 2), "ab");
    EXPECT_EQ(driver.screen().at(39, 3), bar);
    // A negative x cuts off the start; fractions of a cell round down.
    PaintText(hwnd, -16, 20, "xyzw");
    InvalidateRect(hwnd, nullptr, TRUE);
    Pump();
    EXPECT_EQ(driver.row(2).substr(0, 2), "zw");
}

TEST_F(WmTest, TextOutNeverWritesAControlCharacter) {
    HWND hwnd = MakeMain();
    std::string text = "a\x1b[2Jb\x07\x7f\xc2\x9b\xff\xe4\xb8\x80z";
    PaintText(hwnd, 0, 0, text);
    InvalidateRect(hwnd, nullptr, TRUE);
    Pump();
    const char32_t expected[] = {U'a', 0xFFFD, U'[', U'2', U'J', U'b', 0xFFFD, U'\u2302', 0xFFFD, 0xFFFD, 0xFFFD, U'z'};
    qsys::display::Screen s = driver.screen();
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(s.at(static_cast<int>(i), 1).ch, expected[i]) << i;
    for (int row = 0; row < s.height(); ++row)
        for (int col = 0; col < s.width(); ++col) {
            char32_t ch = s.at(col, row).ch;
            EXPECT_FALSE(ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) << col << "," << row;
        }
}

// A character a terminal shows wide, or not at all, would put its cursor out
// of step with the cells: only one-cell characters reach a cell.
TEST_F(WmTest, TextOutShowsOnlyCharactersOfOneCell) {
    HWND hwnd = MakeMain();
    struct Case {
        const char* utf8;
        char32_t shown;
    } cases[] = {
        {"\xc3\xa9", U'\u00E9'},      // Latin: one cell
        {"\xe0\xa4\x95", U'\u0915'},  // Devanagari letter: one cell
        {"\xe2\x96\xb2", U'\u25B2'},  // a geometric shape: one cell
        {"\xcc\x81", 0xFFFD},         // a combining accent: no cell of its own
        {"\xd8\x9c", 0xFFFD},         // an Arabic letter mark: zero width
        {"\xe0\xa4\x81", 0xFFFD},     // a Devanagari sign that combines
        {"\xcd\xb8", 0xFFFD},         // unassigned
        {"\xe4\xb8\x80", 0xFFFD},     // a CJK ideograph: two cells
        {"\xf0\x9f\x98\x80", 0xFFFD}, // an emoji: two cells
    };
    std::string text;   // each case one code point, so one cell
    for (const Case& c : cases) text += c.utf8;
    PaintText(hwnd, 0, 0, text);
    InvalidateRect(hwnd, nullptr, TRUE);
    Pump();
    qsys::display::Screen s = driver.screen();
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(s.at(static_cast<int>(i), 1).ch, cases[i].shown) << i;
}

TEST_F(WmTest, GetTextExtentCountsCodePoints) {
    HDC hdc = GetDC(nullptr);
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    DWORD extent = GetTextExtent(hdc, "0", 1);
    EXPECT_EQ(LOWORD(extent), 8);
    EXPECT_EQ(HIWORD(extent), 16);
    EXPECT_EQ(LOWORD(GetTextExtent(hdc, "h\xc3\xa9x", 4)), 24);
    ReleaseDC(nullptr, hdc);
}

TEST_F(WmTest, DrawTextCentresWrapsAndUnderlinesTheMnemonic) {
    HWND hwnd = MakeMain();
    Pump();
    HDC hdc = GetDC(hwnd);
    RECT r{0, 0, 10 * 8, 16};
    DrawText(hdc, "&Open", -1, &r, DT_SINGLELINE | DT_CENTER);
    qsys::display::Screen& s = qsys::user::SharedScreen();
    EXPECT_EQ(s.rowText(1).substr(0, 10), "   Open   ");
    EXPECT_TRUE(s.at(3, 1).attr & qsys::display::AttrUnderline);
    EXPECT_FALSE(s.at(4, 1).attr & qsys::display::AttrUnderline);
    RECT calc{0, 0, 6 * 8, 0};
    EXPECT_EQ(DrawText(hdc, "one two three", -1, &calc, DT_WORDBREAK | DT_CALCRECT), 3 * 16);
    EXPECT_EQ(calc.right, 5 * 8);
    RECT wrap{0, 32, 6 * 8, 5 * 16};
    DrawText(hdc, "A && B go", -1, &wrap, DT_WORDBREAK);
    EXPECT_EQ(s.rowText(3).substr(0, 6), "A & B ");
    EXPECT_EQ(s.rowText(4).substr(0, 2), "go");
    ReleaseDC(hwnd, hdc);
}

TEST_F(WmTest, CaptionIsCentredAndCutWithEllipsis) {
    HWND hwnd = MakeMain("Quillon");
    Pump();
    // Between "[-] " and " [v]": 32 cells from column 4.
    std::string row = driver.row(0);
    EXPECT_EQ(row.find("Quillon"), 4u + (32 - 7) / 2);
    std::string longTitle = "Quillon - C:\\A\\VERY\\LONG\\PATH\\TO\\SOME\\FILE.BIN 1,234 bytes";
    SetWindowText(hwnd, longTitle.c_str());
    Pump();
    row = driver.row(0);
    std::string expected = longTitle.substr(0, 29) + "...";
    EXPECT_NE(row.find(expected), std::string::npos) << row;
    // The terminal's title keeps the whole text.
    EXPECT_EQ(driver.title(), longTitle);
}

TEST_F(WmTest, CaptionAndTitleShowControlsAndBidiMarksAsReplacements) {
    // ESC, BEL, U+202E (right-to-left override) and a C1 control.
    HWND hwnd = MakeMain("a\x1b]0;x\x07 \xE2\x80\xAEnib.exe \xC2\x9B");
    Pump();
    std::string row = driver.row(0);
    EXPECT_EQ(row.find('\x1b'), std::string::npos);
    EXPECT_EQ(row.find('\x07'), std::string::npos);
    EXPECT_EQ(row.find("\xE2\x80\xAE"), std::string::npos);
    EXPECT_EQ(driver.title(), "a\uFFFD]0;x\uFFFD \uFFFDnib.exe \uFFFD");
    (void)hwnd;
}

TEST_F(WmTest, ActiveAndInactiveCaptionColours) {
    HWND main = MakeMain("Main");
    Pump();
    EXPECT_EQ(driver.screen().at(10, 0).bg, GetSysColor(COLOR_ACTIVECAPTION));
    HWND box = MakePopup(main, 2, 3, 20, 5, "Box");
    Pump();
    EXPECT_EQ(GetActiveWindow(), box);
    EXPECT_EQ(driver.screen().at(10, 0).bg, GetSysColor(COLOR_INACTIVECAPTION));
    EXPECT_EQ(driver.screen().at(10, 3).bg, GetSysColor(COLOR_ACTIVECAPTION));
    // The popup's frame: corners at its bottom row.
    EXPECT_EQ(driver.screen().at(2, 7).ch, U'└');
    EXPECT_EQ(driver.screen().at(21, 7).ch, U'┘');
    DestroyWindow(box);
    Pump();
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(driver.screen().at(10, 0).bg, GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(driver.screen().at(2, 7).ch, U' ');   // uncovered and repainted
}

}  // namespace
}  // namespace wmtest

namespace wmtest {
namespace {

// A window that shows "line N" on client row r for N = first + r - 1 below
// a row of its own, and notes the area each paint was asked for.
struct Lines {
    int first = 0;
    std::vector<RECT> painted;
};

void PaintLines(HWND target, Lines* lines) {
    WmTest::handler = [=](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (hwnd != target || message != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        lines->painted.push_back(ps.rcPaint);
        SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
        TextOut(hdc, 0, 0, "top", 3);
        for (int row = 1; row < 12; ++row) {
            const std::string text = "line " + std::to_string(lines->first + row - 1);
            TextOut(hdc, 0, row * 16, text.data(), static_cast<int>(text.size()));
        }
        EndPaint(hwnd, &ps);
        *result = 0;
        return true;
    };
}

std::vector<std::string> ShownRows(WmTest& test) {
    std::vector<std::string> rows;
    for (int y = 0; y < test.driver.screen().height(); ++y) rows.push_back(test.driver.screen().rowText(y));
    return rows;
}

// What a paint of the whole client area shows, row by row of the screen.
std::vector<std::string> RepaintedRows(WmTest& test, HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    test.Pump();
    return ShownRows(test);
}

// Shows the window's lines; returns its client area below the first row.
RECT ShowLines(WmTest& test, HWND hwnd, Lines* lines) {
    PaintLines(hwnd, lines);
    InvalidateRect(hwnd, nullptr, TRUE);
    test.Pump();
    RECT client;
    GetClientRect(hwnd, &client);
    return RECT{0, 16, client.right, client.bottom};
}

// Scrolling a line either way moves what the rows show and paints only the
// row that comes in; the row above the scrolled area stays.
TEST_F(WmTest, ScrollWindowMovesTheCellsAndPaintsOnlyTheRowUncovered) {
    HWND hwnd = MakeMain();
    Lines lines;
    const RECT below = ShowLines(*this, hwnd, &lines);
    for (int dy : {-16, 16}) {
        lines.first -= dy / 16;
        lines.painted.clear();
        ScrollWindow(hwnd, 0, dy, &below, nullptr);
        Pump();
        const std::vector<std::string> shown = ShownRows(*this);
        ASSERT_EQ(lines.painted.size(), 1u) << dy;
        const RECT& area = lines.painted[0];
        EXPECT_EQ(area.bottom - area.top, 16) << dy;
        EXPECT_EQ(area.top, dy < 0 ? below.bottom - 16 : 16) << dy;
        EXPECT_EQ(shown, RepaintedRows(*this, hwnd)) << dy;
    }
}

// Scrolls the window's lines by dy pixels in area, then expects the whole
// area painted again.
void ExpectScrollPaintsWholeArea(WmTest& test, HWND hwnd, Lines& lines, const RECT& area, int dy) {
    ++lines.first;
    lines.painted.clear();
    ScrollWindow(hwnd, 0, dy, &area, nullptr);
    test.Pump();
    ASSERT_EQ(lines.painted.size(), 1u);
    EXPECT_EQ(lines.painted[0].top, area.top);
    EXPECT_EQ(lines.painted[0].bottom, area.bottom);
}

// Under another window, or when the move is not of whole cells, the whole
// area is painted again.
TEST_F(WmTest, ScrollWindowPaintsTheWholeAreaWhereCellsCannotMove) {
    HWND hwnd = MakeMain();
    Lines lines;
    const RECT below = ShowLines(*this, hwnd, &lines);
    ExpectScrollPaintsWholeArea(*this, hwnd, lines, below, -8);
    MakePopup(hwnd, 10, 4, 12, 4);
    Pump();
    const std::vector<std::string> before = ShownRows(*this);
    ExpectScrollPaintsWholeArea(*this, hwnd, lines, below, -16);
    const std::vector<std::string> shown = ShownRows(*this);
    EXPECT_NE(shown, before);
    EXPECT_EQ(shown, RepaintedRows(*this, hwnd));
}

// An open menu is drawn over the windows: cells moved under it would carry
// its cells into the window, so the whole area is painted again.
void PaintMenuOver(qsys::display::Screen& screen) {
    for (int col = 10; col < 16; ++col) screen.at(col, 5) = Cell{U'M'};
}

TEST_F(WmTest, ScrollWindowUnderAnOpenMenuPaintsTheWholeArea) {
    HWND hwnd = MakeMain();
    Lines lines;
    const RECT below = ShowLines(*this, hwnd, &lines);
    qsys::user::SetOverlayPainter(&PaintMenuOver);
    Pump();
    ExpectScrollPaintsWholeArea(*this, hwnd, lines, below, -16);
    EXPECT_EQ(ShownRows(*this), RepaintedRows(*this, hwnd));
    qsys::user::SetOverlayPainter(nullptr);
}

}  // namespace
}  // namespace wmtest
