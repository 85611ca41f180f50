// Window scroll bars: geometry, drawing, the calls and the mouse.
#include <gtest/gtest.h>

#include "test_window.h"
#include "user/scroll_geometry.h"
#include "user/window_internal.h"

using namespace menutest;
using namespace qsys::user;
using Type = qsys::display::InputEvent::Type;

namespace {

// In an 80 x 25 screen the vertical bar is column 79, rows 2 to 23 (arrows
// on 2 and 23, the track on 3 to 22); the horizontal bar is row 24.
constexpr int kBarCol = 79;
constexpr int kTopArrow = 2, kBottomArrow = 23, kHorzRow = 24;

// The length includes both arrows, so the thumb moves over cells 1 to length - 2. The expected
// values fit 1 + (pos - min) * (length - 3) / (max - min), rounded to the nearest cell: position
// 50 of 0 to 100 in 10 cells gives 1 + 3.5, so cell 5. A result of -1 means there is no thumb.
TEST(ScrollGeometry, ThumbCellAndItsInverse) {
    struct Case {
        ScrollRange range;
        int pos, length, thumb;
    };
    const Case cases[] = {
        {{0, 100}, 0, 10, 1},     {{0, 100}, 100, 10, 8},  {{0, 100}, 50, 10, 5},
        {{0, 100}, -5, 10, 1},    {{0, 100}, 900, 10, 8},  // clamped to the range
        {{5, 5}, 5, 10, -1},      // empty range: no thumb
        {{0, 10}, 3, 2, -1},      // no track
        {{0, 10}, 9, 3, 1},       // a one-cell track
        {{10, 0}, 0, 10, 1},      // reversed ends
        {{-32768, 32767}, 32767, 22, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThumbCell(c.range, c.pos, c.length), c.thumb)
            << c.range.min << ".." << c.range.max << " pos " << c.pos << " length " << c.length;
    // Dragging the thumb to a cell gives a position whose thumb is that cell.
    for (int cell = 1; cell <= 20; ++cell) {
        // Some 50 positions share each cell, so the round trip is checked from cell to position
        // and back, not the other way.
        int pos = PosForCell({0, 1000}, cell, 22);
        EXPECT_EQ(ThumbCell({0, 1000}, pos, 22), cell) << cell;
    }
    // Cell 0 is an arrow and 50 lies beyond the bar; both are taken to the nearest end of the
    // track.
    EXPECT_EQ(PosForCell({0, 1000}, 0, 22), 0);      // clamped to the track
    EXPECT_EQ(PosForCell({0, 1000}, 50, 22), 1000);
    // The arguments are the cell, the bar length and the thumb's cell. With the thumb on 4, cells
    // before it page back and cells after it page forward, up to the arrow on 9.
    EXPECT_EQ(PartAtCell(0, 10, 4), ScrollPart::ArrowBack);
    EXPECT_EQ(PartAtCell(2, 10, 4), ScrollPart::PageBack);
    EXPECT_EQ(PartAtCell(4, 10, 4), ScrollPart::Thumb);
    EXPECT_EQ(PartAtCell(8, 10, 4), ScrollPart::PageForward);
    EXPECT_EQ(PartAtCell(9, 10, 4), ScrollPart::ArrowForward);
}

// Works on bare structures, with no window created. An empty range normally hides the bar; the
// list box flag keeps it. The same bits on an edit control must not, as class styles have a
// meaning only within their class. The class name is matched without regard to case.
TEST(ScrollBarWanted, ListBoxWithDisableNoScrollKeepsItsBar) {
    WindowClass listbox, edit;
    listbox.name = "listbox";
    edit.name = "EDIT";
    Window w;
    w.windowClass = &listbox;
    w.style = WS_VSCROLL | LBS_DISABLENOSCROLL;
    w.vscroll.min = w.vscroll.max = 0;
    EXPECT_TRUE(ScrollBarWanted(w, SB_VERT));
    w.style = WS_VSCROLL;
    EXPECT_FALSE(ScrollBarWanted(w, SB_VERT));
    w.vscroll.max = 3;
    EXPECT_TRUE(ScrollBarWanted(w, SB_VERT));
    w.windowClass = &edit;
    w.style = WS_VSCROLL | LBS_DISABLENOSCROLL;
    w.vscroll.max = 0;
    EXPECT_FALSE(ScrollBarWanted(w, SB_VERT));
    EXPECT_FALSE(ScrollBarWanted(w, SB_HORZ));
}

TEST(ScrollBars, CallsClampAndBarsAreDrawn) {
    // The setup writes these on the window's thread. Reading them after the constructor is sound,
    // because it returns only once the setup has finished.
    int previous = -1, clamped = -1, lo = -1, hi = -1;
    TestWindow w([&](HWND hwnd) {
        SetScrollRange(hwnd, SB_VERT, 0, 100, TRUE);
        SetScrollPos(hwnd, SB_VERT, 50, TRUE);
        // Returns the old position, 50, while 500 is cut to the range's end, 100.
        previous = SetScrollPos(hwnd, SB_VERT, 500, FALSE);
        clamped = GetScrollPos(hwnd, SB_VERT);
        GetScrollRange(hwnd, SB_VERT, &lo, &hi);
        // Puts the position back with a redraw, since the drawing checks below expect 50.
        SetScrollPos(hwnd, SB_VERT, 50, TRUE);
        SetScrollRange(hwnd, SB_HORZ, 0, 70, TRUE);
        SetScrollPos(hwnd, SB_HORZ, 70, TRUE);
    });
    EXPECT_EQ(previous, 50);
    EXPECT_EQ(clamped, 100);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(CellAt(w, kBarCol, kTopArrow).ch, U'▲');
    EXPECT_EQ(CellAt(w, kBarCol, kBottomArrow).ch, U'▼');
    // The bar is 22 cells long from row 2. Position 50 of 100 gives 1 + 9.5, rounded to cell 11,
    // which is row 13.
    for (int row = kTopArrow + 1; row < kBottomArrow; ++row)
        EXPECT_EQ(CellAt(w, kBarCol, row).ch, row == 13 ? U'█' : U'░') << row;
    EXPECT_EQ(CellAt(w, 0, kHorzRow).ch, U'◄');
    EXPECT_EQ(CellAt(w, 78, kHorzRow).ch, U'►');
    // Position 70 is the maximum, so the thumb touches the right arrow.
    EXPECT_EQ(CellAt(w, 77, kHorzRow).ch, U'█');
    EXPECT_EQ(CellAt(w, kBarCol, kHorzRow).ch, U' ');   // the corner
}

// A range changed without a redraw is drawn by the next redrawing call,
// even one that keeps the position.
TEST(ScrollBars, ARedrawAfterAQuietRangeChangeMovesTheThumb) {
    // Set before the window exists, so its thread finds the handler in place. The position stays
    // at 50 on purpose: only the range changes, without a redraw.
    TestWindow::onScroll = [](HWND hwnd, UINT message, WPARAM code, LPARAM) {
        if (message != WM_VSCROLL || code != SB_LINEDOWN) return;
        SetScrollRange(hwnd, SB_VERT, 0, 1000, FALSE);
        SetScrollPos(hwnd, SB_VERT, 50, TRUE);
    };
    TestWindow w([](HWND hwnd) {
        SetScrollRange(hwnd, SB_VERT, 0, 100, TRUE);
        SetScrollPos(hwnd, SB_VERT, 50, TRUE);
    });
    ASSERT_EQ(CellAt(w, kBarCol, 13).ch, U'█');
    w.click(kBarCol, kBottomArrow);
    w.idle();
    // The handler is shared by all test windows and would otherwise act in later tests.
    TestWindow::onScroll = nullptr;
    // 50 of 1000 gives 1 + 0.95, rounded to cell 2, which is row 4.
    for (int row = kTopArrow + 1; row < kBottomArrow; ++row)
        EXPECT_EQ(CellAt(w, kBarCol, row).ch, row == 4 ? U'█' : U'░') << row;
}

// Both rectangles are read inside the setup, so the client area must have grown by the time
// SetScrollRange returns. One text row is 16 pixels high.
TEST(ScrollBars, EmptyRangeRemovesTheBarAndResizes) {
    RECT before = {}, after = {};
    TestWindow w([&](HWND hwnd) {
        GetClientRect(hwnd, &before);
        SetScrollRange(hwnd, SB_HORZ, 0, 0, TRUE);
        GetClientRect(hwnd, &after);
    });
    EXPECT_EQ(after.bottom - before.bottom, 16);   // one row more
    EXPECT_FALSE(w.received(WM_SIZE).empty());
    EXPECT_NE(CellAt(w, 0, kHorzRow).ch, U'◄');
    EXPECT_EQ(CellAt(w, kBarCol, kHorzRow).ch, U'▼');   // the vertical bar grows
}

// With the automatic clock off, time moves only through advanceClock. The press sends one line at
// once, the first repeat comes after 400 ms and later ones every 50 ms: 1, then 2 at 400, then 4
// at 500.
TEST(ScrollBars, HeldArrowRepeatsOnTheClock) {
    TestWindow w({}, 80, 25, /*autoClock=*/false);
    w.mouse(Type::MouseDown, kBarCol, kBottomArrow);
    w.idle();
    auto lineDowns = [&] {
        int n = 0;
        for (const Received& r : w.received(WM_VSCROLL)) n += r.wParam == SB_LINEDOWN;
        return n;
    };
    EXPECT_EQ(lineDowns(), 1);
    w.driver().advanceClock(399);
    w.idle();
    EXPECT_EQ(lineDowns(), 1);
    w.driver().advanceClock(1);
    w.idle();
    EXPECT_EQ(lineDowns(), 2);
    w.driver().advanceClock(50);
    // Lets the window handle this repeat before the clock moves on to the next.
    w.idle();
    w.driver().advanceClock(50);
    w.idle();
    EXPECT_EQ(lineDowns(), 4);
    w.mouse(Type::MouseUp, kBarCol, kBottomArrow);
    w.idle();
    // Long enough for a repeat, so the unchanged count shows that the release stopped them.
    w.driver().advanceClock(500);
    w.idle();
    EXPECT_EQ(lineDowns(), 4);
    std::vector<Received> all = w.received(WM_VSCROLL);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().wParam, static_cast<WPARAM>(SB_ENDSCROLL));
}

// Each page adds 5, so positions 5, 10 and 15 take three pages and bring the thumb under the
// pointer. The clock then runs on for several more repeats, which must send nothing.
TEST(ScrollBars, HeldTrackPagesUntilTheThumbReachesThePointer) {
    TestWindow::onScroll = [](HWND hwnd, UINT message, WPARAM code, LPARAM) {
        if (message == WM_VSCROLL && code == SB_PAGEDOWN)
            SetScrollPos(hwnd, SB_VERT, GetScrollPos(hwnd, SB_VERT) + 5, TRUE);
    };
    TestWindow w([](HWND hwnd) { SetScrollRange(hwnd, SB_VERT, 0, 19, TRUE); }, 80, 25, false);
    // Position p has its thumb on row 3 + p; press on row 18 (position 15).
    w.mouse(Type::MouseDown, kBarCol, 18);
    w.idle();
    for (int i = 0; i < 8; ++i) {
        w.driver().advanceClock(i == 0 ? 400 : 50);
        w.idle();
    }
    int pages = 0;
    for (const Received& r : w.received(WM_VSCROLL)) pages += r.wParam == SB_PAGEDOWN;
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(CellAt(w, kBarCol, 18).ch, U'█');
    w.mouse(Type::MouseUp, kBarCol, 18);
    w.idle();
    EXPECT_EQ(w.received(WM_VSCROLL).back().wParam, static_cast<WPARAM>(SB_ENDSCROLL));
    TestWindow::onScroll = nullptr;
}

// No handler is set, so the window's own position stays at 0. With 20 positions on 20 track cells,
// row 8 means position 5 and row 10 means 7.
TEST(ScrollBars, DraggingTheThumbTracksThenSetsThePosition) {
    TestWindow w([](HWND hwnd) { SetScrollRange(hwnd, SB_VERT, 0, 19, TRUE); });
    w.mouse(Type::MouseDown, kBarCol, 3);
    w.mouse(Type::MouseMove, kBarCol, 8);
    w.mouse(Type::MouseMove, kBarCol, 8);
    w.mouse(Type::MouseMove, kBarCol, 10);
    w.idle();
    // Drawn where it is dragged, though the window has not moved it.
    EXPECT_EQ(CellAt(w, kBarCol, 10).ch, U'█');
    EXPECT_EQ(CellAt(w, kBarCol, 3).ch, U'░');
    w.mouse(Type::MouseUp, kBarCol, 10);
    w.idle();
    std::vector<Received> got = w.received(WM_VSCROLL);
    // The second move to row 8 changes nothing and sends nothing. That leaves two track messages,
    // the final position and the end of scrolling.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(SB_THUMBTRACK));
    EXPECT_EQ(LOWORD(got[0].lParam), 5);
    EXPECT_EQ(got[1].wParam, static_cast<WPARAM>(SB_THUMBTRACK));
    EXPECT_EQ(LOWORD(got[1].lParam), 7);
    EXPECT_EQ(got[2].wParam, static_cast<WPARAM>(SB_THUMBPOSITION));
    EXPECT_EQ(LOWORD(got[2].lParam), 7);
    EXPECT_EQ(got[3].wParam, static_cast<WPARAM>(SB_ENDSCROLL));
    // After the release the thumb shows the window's own position again.
    EXPECT_EQ(CellAt(w, kBarCol, 3).ch, U'█');
}

}  // namespace
