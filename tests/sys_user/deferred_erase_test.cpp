// The background erase of a paint waits for the paint and fills each row
// around the text drawn on it.  Whatever the paint does, the screen must come
// out cell for cell as it does when the erase fills the client at once.
#include "wm_fixture.h"

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace wmtest {
namespace {

using qsys::display::Cell;
using Draw = std::function<void(HWND, HDC)>;

// Columns and rows are turned into pixels of an 8 x 16 cell. The length passed on counts bytes, so
// a UTF-8 character of two or three bytes adds more to it than the one cell it fills.
void Text(HDC hdc, int col, int row, const std::string& text) {
    TextOut(hdc, col * 8, row * 16, text.data(), static_cast<int>(text.size()));
}

struct EraseCase {
    const char* name;
    RECT invalid;   // client pixels; an empty one: the whole client
    bool child;     // a child window in the client, at (4, 2), 10 x 3
    bool popup;     // an overlapping pop-up over the client
    Draw draw;      // between BeginPaint and EndPaint
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EraseCase; failures then show the case's name.
void PrintTo(const EraseCase& c, std::ostream* os) { *os << c.name; }

// As wide as the 39-column client, so a row drawn with it from column 0 leaves no cell for the
// erase.
const std::string kFullRow(39, '=');

const EraseCase kCases[] = {
    {"every row covered", {}, false, false,
     [](HWND, HDC hdc) {
         for (int row = 0; row < 9; ++row) Text(hdc, 0, row, kFullRow);
     }},
    {"nothing drawn", {}, false, false, [](HWND, HDC) {}},
    {"text shorter than the row", {}, false, false, [](HWND, HDC hdc) { Text(hdc, 0, 1, "short"); }},
    {"text in the middle of a row", {}, false, false, [](HWND, HDC hdc) { Text(hdc, 10, 2, "middle"); }},
    {"text past the right edge", {}, false, false, [](HWND, HDC hdc) { Text(hdc, 30, 3, "beyond the edge"); }},
    {"second text over the first", {}, false, false,
     [](HWND, HDC hdc) {
         // Columns 2 to 11; the second text then takes 6 to 11 in green, so one row holds two text
         // backgrounds with erased cells on both sides.
         Text(hdc, 2, 1, "first text");
         SetBkColor(hdc, RGB(0, 128, 0));
         Text(hdc, 6, 1, "second");
     }},
    {"transparent text", {}, false, false,
     [](HWND, HDC hdc) {
         // Transparent text keeps the background already in its cells, so the erase must have
         // reached them first or the junk's blue would show through.
         SetBkMode(hdc, TRANSPARENT);
         Text(hdc, 3, 1, "clear");
         SetBkMode(hdc, OPAQUE);
         Text(hdc, 20, 1, "solid");
     }},
    {"text that is not all ASCII", {}, false, false,
     [](HWND, HDC hdc) {
         // Seven bytes but six cells: the two-byte letter fills one, and the control character is
         // shown as one replacement.
         Text(hdc, 1, 1, "ab\xc3\xa9z\x01y");
         Text(hdc, 5, 2, "\xe2\x82\xac first");
     }},
    {"clip narrower than the client", {5 * 8, 16, 15 * 8, 4 * 16}, false, false,
     [](HWND, HDC hdc) {
         // The invalid area is columns 5 to 14 of rows 1 to 3, so the ends of this full row fall
         // outside it and the junk there must stay.
         Text(hdc, 0, 1, kFullRow);
         Text(hdc, 7, 2, "in");
     }},
    {"child window in the client", {}, true, false,
     [](HWND, HDC hdc) {
         for (int row = 0; row < 5; ++row) Text(hdc, 0, row, kFullRow);
     }},
    {"overlapping window", {}, false, true,
     [](HWND, HDC hdc) {
         Text(hdc, 0, 3, kFullRow);
         Text(hdc, 12, 4, "under");
     }},
    {"second context during the paint", {}, false, false,
     [](HWND hwnd, HDC hdc) {
         Text(hdc, 0, 1, "painted first");
         HDC other = GetDC(hwnd);
         SetBkColor(other, RGB(255, 0, 255));
         // Text from another context lands on a row the paint has not drawn yet; a late erase must
         // not wipe it, and "after" then overwrites part of it.
         Text(other, 4, 2, "other context");
         Text(other, 4, 1, "over");
         ReleaseDC(hwnd, other);
         Text(hdc, 10, 2, "after");
     }},
    {"FillRect during the paint", {}, false, false,
     [](HWND, HDC hdc) {
         Text(hdc, 0, 1, "before");
         HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
         RECT r{5 * 8, 2 * 16, 20 * 8, 4 * 16};
         // Fills columns 5 to 19 of rows 2 and 3, which a held erase must not cover later.
         FillRect(hdc, &r, red);
         DeleteObject(red);
         Text(hdc, 8, 3, "on red");
     }},
    {"DrawText during the paint", {}, false, false,
     [](HWND, HDC hdc) {
         RECT r{0, 16, 20 * 8, 2 * 16};
         DrawText(hdc, "&Centred", -1, &r, DT_SINGLELINE | DT_CENTER);
         Text(hdc, 0, 2, "text");
     }},
};

class DeferredErase : public WmTest, public ::testing::WithParamInterface<EraseCase> {
protected:
    // Covers the client with junk, then paints it with an erase done the
    // usual way (held back) or at once by the window itself.
    std::vector<Cell> PaintOnce(HWND hwnd, bool eraseAtOnce) {
        // Blue '#' cells make any cell the erase misses stand out, and laying them again for each
        // run keeps the first result from hiding a gap in the second.
        HDC junk = GetDC(hwnd);
        SetBkColor(junk, RGB(0, 0, 255));
        for (int row = 0; row < 12; ++row) Text(junk, 0, row, std::string(40, '#'));
        ReleaseDC(hwnd, junk);
        const EraseCase& c = GetParam();
        WmTest::handler = [&](HWND target, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
            if (target != hwnd) return false;
            // Only the reference run answers the erase message itself; in the other it goes on to
            // the usual handling.
            if (message == WM_ERASEBKGND && eraseAtOnce) {
                RECT all{0, 0, 39 * 8, 12 * 16};
                FillRect(reinterpret_cast<HDC>(wParam), &all, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
                *result = 1;
                return true;
            }
            if (message != WM_PAINT) return false;
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            c.draw(hwnd, hdc);
            EndPaint(hwnd, &ps);
            *result = 0;
            return true;
        };
        // Only the width is tested: {} gives 0 <= 0 and means the whole client.
        const bool whole = c.invalid.right <= c.invalid.left;
        InvalidateRect(hwnd, whole ? nullptr : &c.invalid, TRUE);
        UpdateWindow(hwnd);
        // The handler captures locals by reference, so it must be gone before this function
        // returns.
        WmTest::handler = nullptr;
        const qsys::display::Screen& s = qsys::user::SharedScreen();
        std::vector<Cell> cells;
        for (int row = 0; row < s.height(); ++row)
            for (int col = 0; col < s.width(); ++col) cells.push_back(s.at(col, row));
        return cells;
    }
};

TEST_P(DeferredErase, LeavesTheScreenAsAnEraseAtOnce) {
    HWND hwnd = MakeMain();
    if (GetParam().child)
        CreateWindow("TestClass", "", WS_CHILD | WS_VISIBLE, 4 * 8, 2 * 16, 10 * 8, 3 * 16, hwnd, nullptr,
                     nullptr, nullptr);
    if (GetParam().popup) MakePopup(hwnd, 8, 3, 14, 4);
    // Settles the first paints of all the windows, so that both runs start from the same screen.
    Pump();
    const std::vector<Cell> atOnce = PaintOnce(hwnd, true);
    const std::vector<Cell> held = PaintOnce(hwnd, false);
    const int width = qsys::user::SharedScreen().width();
    for (size_t i = 0; i < atOnce.size(); ++i) {
        const Cell &want = atOnce[i], &got = held[i];
        // Cells were collected row by row, so with a width of 40 index 85 is column 5 of row 2.
        // The position is printed before std::hex and stays decimal.
        ASSERT_TRUE(want == got) << "cell (" << i % width << ", " << i / width << "): '"
                                 << static_cast<char>(got.ch) << "' bg " << std::hex << got.bg << ", not '"
                                 << static_cast<char>(want.ch) << "' bg " << want.bg;
    }
}

INSTANTIATE_TEST_SUITE_P(Paints, DeferredErase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EraseCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
}  // namespace wmtest
