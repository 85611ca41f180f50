// The view's arithmetic: scroll ranges, scroll requests, resizing, the keys'
// requests, and the span and cursor placement of one line.
#include "document/status_text.h"
#include "program_fixture.h"
#include "view/line_layout.h"
#include "view/paint_view.h"
#include "view/scrolling.h"

namespace {

using View = ProgramTest;

// The last top line is the file's lines less the page plus 2, never below 0: 500 lines on 30 rows
// give 500 - 28 = 472. The scale is the power of two that brings this line to 32767 or less: 65535
// / 2 = 32767 fits, while 98304 / 2 = 49152 does not and needs 4. Above scale 1 the maximum is the
// file's lines divided by the scale, plus 1, and is cut at 32767.
TEST(ScrollRanges, FollowTheFileAndThePage) {
    struct Case {
        FileOffset size;
        int16_t pageLines;
        FileOffset lastTopLine, scale;
        int16_t max;
    } cases[] = {
        {100, 30, 0, 1, 1},
        {0, 30, 0, 1, 1},
        {16 * 500, 30, 472, 1, 472},
        {16 * 32790, 30, 32762, 1, 32762},
        {16 * (32768 + 28), 30, 32768, 2, (32768 + 28) / 2 + 1},
        {16 * (65535 + 28), 30, 65535, 2, 32767},
        {16 * (3 * 32768 + 28), 30, 3 * 32768, 4, (3 * 32768 + 28) / 4 + 1},
        {16 * (131071 + 28), 30, 131071, 4, 32767},
        // The formula passes what a 16-bit bar can count: the bar stops at 32767.
        {1 << 20, 40, 65498, 2, 32767},
        {2147483647, 30, 134217699, 4096, 32767},
        {FileOffset(1) << 40, 30, (FileOffset(1) << 36) - 28, FileOffset(1) << 21, 32767},
        // With no row on the page the last line shown is past the file's
        // end; its first byte must still be an offset.
        {INT64_MAX, 0, INT64_MAX / 16, FileOffset(1) << 44, 32767},
    };
    for (const Case& c : cases) {
        editor.fileSize = c.size;
        editor.pageLines = c.pageLines;
        editor.topLine = 0;
        ComputeScrollRanges();
        EXPECT_EQ(editor.lastTopLine, c.lastTopLine) << c.size;
        EXPECT_EQ(editor.scrollScale, c.scale) << c.size;
        EXPECT_EQ(editor.scrollMax, c.max) << c.size;
        EXPECT_LE(ScrollPosFor(editor.lastTopLine), 32767);
        // Go-to and a found match may show the file's last line at the top,
        // past lastTopLine: its thumb is at the end, never round at the start.
        EXPECT_GE(ScrollPosFor(c.size / 16), ScrollPosFor(editor.lastTopLine)) << c.size;
    }
}

// The width follows the last offset, size - 1, not the size. A file of 2^32 bytes ends at ffffffff
// and keeps 8 digits; one byte more ends at 100000000 and needs 9.
TEST(OffsetColumn, TakesEightDigitsOrAsManyAsTheLastOffsetNeeds) {
    struct Case {
        FileOffset size;
        int digits;
    } cases[] = {
        {0, 8},  {1, 8}, {FileOffset(1) << 32, 8}, {(FileOffset(1) << 32) + 1, 9}, {FileOffset(1) << 36, 9},
        {(FileOffset(1) << 36) + 1, 10}, {(FileOffset(1) << 60) + 1, 16}, {INT64_MAX, 16},
    };
    for (const Case& c : cases) {
        editor.fileSize = c.size;
        ComputeOffsetDigits();
        EXPECT_EQ(editor.offsetDigits, c.digits) << c.size;
    }
    // The width lives in the shared editor state and the fixture does not set it, so it is put
    // back for the tests that follow.
    editor.offsetDigits = kNarrowOffsetDigits;
}

// A partly visible row does not count: 100 / 16 gives 6, and a height of 15 gives 0. The cap is
// 1023, not 1024, so that a page and one more line still fit in the 16384 bytes of the buffer.
TEST(ScrollRanges, PageLinesAreWholeRowsAndStayInsideTheBuffer) {
    editor.charHeight = 16;
    struct Case {
        int16_t bottom, lines;
    } cases[] = {{100, 6}, {96, 6}, {15, 0}, {16368, 1023}, {16384, 1023}, {32767, 1023}};
    for (const Case& c : cases) {
        editor.clientRect.bottom = c.bottom;
        EXPECT_EQ(ComputePageLines(), c.lines) << c.bottom;
    }
}

// A page step is one line less than the page, 29 of 30 rows, so one line stays in sight. SB_TOP
// goes to the last page and SB_BOTTOM to the first line; the Home and End keys post their codes to
// match, so the two must change together. Thumb tracking, the end of a scroll and unknown codes
// move nothing.
TEST_F(View, VerticalRequestsStayInRange) {
    SetGeometry(30);
    editor.fileSize = 16 * 500;
    ComputeScrollRanges();   // lastTopLine 472
    struct Case {
        FileOffset from;
        WPARAM code;
        LPARAM position;
        FileOffset to;
    } cases[] = {
        {0, SB_PAGEDOWN, 0, 29},     {100, SB_PAGEUP, 0, 71},       {10, SB_PAGEUP, 0, 0},
        {460, SB_PAGEDOWN, 0, 472},  {0, SB_LINEUP, 0, 0},          {5, SB_LINEUP, 0, 4},
        {472, SB_LINEDOWN, 0, 472},  {5, SB_LINEDOWN, 0, 6},        {100, SB_BOTTOM, 0, 0},
        {100, SB_TOP, 0, 472},       {0, SB_THUMBPOSITION, 300, 300}, {0, SB_THUMBPOSITION, 600, 472},
        {7, SB_THUMBTRACK, 300, 7},  {7, SB_ENDSCROLL, 0, 7},       {7, 99, 0, 7},
    };
    for (const Case& c : cases) {
        editor.topLine = c.from;
        HandleVScroll(nullptr, c.code, c.position);
        EXPECT_EQ(editor.topLine, c.to) << "from " << c.from << " code " << c.code;
    }
}

TEST_F(View, ASmallFileDoesNotMoveButTheMessageIsCleared) {
    SetGeometry(30);
    editor.fileSize = 100;
    ComputeScrollRanges();
    EXPECT_EQ(editor.scrollMax, 1);
    for (WPARAM code : {SB_TOP, SB_PAGEDOWN, SB_LINEDOWN}) {
        SetStatusMessage("Not found");
        HandleVScroll(nullptr, code, 0);
        EXPECT_EQ(editor.topLine, 0);
        EXPECT_EQ(std::string(editor.statusRow + 12, 25), std::string(25, ' '));
    }
}

TEST_F(View, ScaledThumbCountsTwoLinesPerUnit) {
    SetGeometry(30);
    editor.fileSize = 16 * (40000 + 28);
    ComputeScrollRanges();
    ASSERT_EQ(editor.scrollScale, 2);
    HandleVScroll(nullptr, SB_THUMBPOSITION, 1234);
    EXPECT_EQ(editor.topLine, 2468);
    EXPECT_EQ(ScrollPosFor(2 * 1234 + 1), 1234);
}

// Where the range is cut to 32767, the thumb's positions spread over the
// lines 0 ... lastTopLine: the last one shows the last page, and every line
// a position shows gives that position back.
TEST_F(View, OnACutRangeTheLastThumbPositionShowsTheLastPage) {
    SetGeometry(37);
    for (FileOffset size : {FileOffset(1) << 28, FileOffset(1) << 30, FileOffset(3) << 29, FileOffset(INT32_MAX),
                            FileOffset(1) << 20, FileOffset(1) << 32, FileOffset(1) << 40, INT64_MAX}) {
        SCOPED_TRACE(size);
        editor.fileSize = size;
        editor.topLine = 0;
        ComputeScrollRanges();
        ASSERT_EQ(editor.scrollMax, 32767);
        HandleVScroll(nullptr, SB_THUMBPOSITION, editor.scrollMax);
        EXPECT_EQ(editor.topLine, editor.lastTopLine);
        EXPECT_EQ(ScrollPosFor(editor.topLine), editor.scrollMax);
        for (int16_t pos : {int16_t(1), int16_t(2), int16_t(16384), int16_t(32766)}) {
            HandleVScroll(nullptr, SB_THUMBPOSITION, pos);
            const double even = double(pos) * editor.lastTopLine / editor.scrollMax;
            // The line is a whole number, so it may differ from the even spread by up to 1. The
            // second term allows for the rounding of double, which cannot hold every line number
            // of the largest file.
            EXPECT_NEAR(editor.topLine, even, 1.0 + even * 1e-15) << pos;
            // The way back must be exact, or the thumb would jump to another position after being
            // let go.
            EXPECT_EQ(ScrollPosFor(editor.topLine), pos);
        }
        HandleVScroll(nullptr, SB_THUMBPOSITION, 0);
        EXPECT_EQ(editor.topLine, 0);
    }
}

TEST_F(View, AResizeLeavesTheViewPastItsRangeUntilAScroll) {
    MakeWindow();
    editor.mainWindow = window;
    SetGeometry(30);
    editor.fileSize = 16 * 500;
    ComputeScrollRanges();
    editor.topLine = editor.lastTopLine;   // 472
    // The window grows: the range shrinks, the view stays.
    editor.clientRect.bottom = 60 * 16;
    // This order matters: the page is counted from the client height, and the scroll ranges are
    // worked out from the page.
    editor.pageLines = ComputePageLines();
    ComputeScrollRanges();
    ASSERT_EQ(editor.lastTopLine, 442);
    EXPECT_EQ(editor.topLine, 472);
    HandleVScroll(window, SB_LINEDOWN, 0);
    // 472 is already past the new limit of 442. Limiting the result blindly would make a line down
    // jump the view 30 lines up.
    EXPECT_EQ(editor.topLine, 472) << "line down does not move a view past the range";
    HandleVScroll(window, SB_LINEUP, 0);
    // A line up takes one step and is not pulled to 442, so the view walks back into its range.
    EXPECT_EQ(editor.topLine, 471);
}

// A page step is 10 columns, cut at 0 and at the maximum: 3 goes to 13, 65 to 70. As with the
// vertical codes, SB_LEFT goes to the far end and SB_RIGHT to 0, and thumb tracking moves nothing.
TEST_F(View, HorizontalRequests) {
    editor.hScrollMax = 20;
    struct Case {
        int16_t from, max;
        WPARAM code;
        LPARAM position;
        int16_t to;
    } cases[] = {
        {5, 20, SB_PAGELEFT, 0, 0},      {65, 70, SB_PAGERIGHT, 0, 70}, {3, 70, SB_PAGERIGHT, 0, 13},
        {0, 20, SB_LINELEFT, 0, 0},      {20, 20, SB_LINERIGHT, 0, 20}, {4, 20, SB_LINERIGHT, 0, 5},
        {4, 20, SB_LEFT, 0, 20},         {4, 20, SB_RIGHT, 0, 0},       {4, 20, SB_THUMBPOSITION, 9, 9},
        {4, 20, SB_THUMBTRACK, 9, 4},
    };
    for (const Case& c : cases) {
        editor.hScroll = c.from;
        editor.hScrollMax = c.max;
        HandleHScroll(nullptr, c.code, c.position);
        EXPECT_EQ(editor.hScroll, c.to) << "from " << c.from << " code " << c.code;
    }
}

TEST_F(View, ResizeBeforeTheFirstPaintKeepsTheHorizontalRange) {
    MakeWindow();
    // With no font measured yet the width is 0 and the columns that fit cannot be worked out by
    // dividing by it, so the old range must stand.
    editor.charWidth = 0;
    editor.hScrollMax = 70;
    HandleSize(window, 0, 0);
    EXPECT_EQ(editor.hScrollMax, 70);
}

TEST_F(View, KeysPostScrollRequests) {
    MakeWindow();
    struct Case {
        WPARAM key;
        UINT message;
        WPARAM code;
    } cases[] = {
        {VK_UP, WM_VSCROLL, 0},   {VK_DOWN, WM_VSCROLL, 1},  {VK_PRIOR, WM_VSCROLL, 2},
        {VK_NEXT, WM_VSCROLL, 3}, {VK_HOME, WM_VSCROLL, 7},  {VK_END, WM_VSCROLL, 6},
        {VK_LEFT, WM_HSCROLL, 0}, {VK_RIGHT, WM_HSCROLL, 1},
    };
    MSG msg;
    // Creating and showing the window may leave messages waiting. They are removed so that what is
    // found below comes from the key.
    while (PeekMessage(&msg, window, 0, 0, PM_REMOVE)) {}
    for (const Case& c : cases) {
        HandleKeyDown(window, c.key, 0);
        // The keys post their requests and do not scroll by themselves, so the request waits in
        // the queue. The two scroll messages have neighbouring numbers, and the filter takes just
        // this pair.
        ASSERT_TRUE(PeekMessage(&msg, window, WM_HSCROLL, WM_VSCROLL, PM_REMOVE)) << c.key;
        EXPECT_EQ(msg.message, c.message) << c.key;
        EXPECT_EQ(msg.wParam, c.code) << c.key;
        EXPECT_EQ(msg.lParam, 0);
    }
    // Other keys, and every key while a byte is being edited, post nothing.
    HandleKeyDown(window, VK_F5, 0);
    editor.editMode = 1;
    // Offset 0 is a real cursor position, so the test for a cursor must be for 0 or more, not for
    // nonzero.
    editor.cursor = 0;
    HandleKeyDown(window, VK_DOWN, 0);
    EXPECT_FALSE(PeekMessage(&msg, window, WM_HSCROLL, WM_VSCROLL, PM_REMOVE));
    editor.cursor = -1;   // edit mode without a cursor: the keys work again
    HandleKeyDown(window, VK_DOWN, 0);
    EXPECT_TRUE(PeekMessage(&msg, window, WM_HSCROLL, WM_VSCROLL, PM_REMOVE));
}

// The mark covers offsets 126 to 129. The line from 112 holds 126 and 127 as columns 14 and 15,
// and the line from 128 holds the other two as columns 0 and 1. Both ends of a span are inclusive.
TEST(LineSpans, SpanAcrossALineEndIsClippedToEachLine) {
    editor.markStart = 16 * 7 + 14;
    editor.markLength = 4;
    int16_t first = -1, last = -1;
    ASSERT_TRUE(MarkSpanOnLine(16 * 7, 16 * 8, &first, &last));
    EXPECT_EQ(first, 14);
    EXPECT_EQ(last, 15);   // hex columns 52..56, text 73..74
    EXPECT_EQ(10 + 3 * first, 52);
    // Each byte takes two digits and a gap, and the last one has no gap after it: two bytes make 3
    // * 1 + 2 = 5 columns.
    EXPECT_EQ(3 * (last - first) + 2, 5);
    ASSERT_TRUE(MarkSpanOnLine(16 * 8, 16 * 9, &first, &last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);    // hex columns 10..14, text 59..60
    EXPECT_FALSE(MarkSpanOnLine(16 * 9, 16 * 10, &first, &last));
    EXPECT_FALSE(MarkSpanOnLine(16 * 5, 16 * 6, &first, &last));
}

TEST(LineSpans, SpansThatDrawNothing) {
    int16_t first, last;
    // A span from a line's first byte passes the line above with nothing to draw.
    editor.markStart = 32;
    editor.markLength = 3;
    // True does not promise something to draw. The first column is 16, just past the line, and the
    // last is at most 15, which makes the width 3 * -1 + 2 = -1 or less; a caller must check for
    // that.
    ASSERT_TRUE(MarkSpanOnLine(16, 32, &first, &last));
    EXPECT_EQ(first, 16);
    EXPECT_LE(3 * (last - first) + 2, 0);
    // No mark: nothing on the line that holds markStart.
    editor.markLength = 0;
    editor.markStart = 20;
    // Either answer will do for an empty mark, as long as a true one comes with a last column
    // before the first.
    if (MarkSpanOnLine(16, 32, &first, &last)) { EXPECT_LT(last, first); }
}

// The end of the line counts as on it, so offset 48 is found twice: as column 16 of the line from
// 32 and as column 0 of the line from 48. A caller that wants one place must deal with column 16
// itself.
TEST(LineSpans, CursorCountsTheNextLinesFirstByte) {
    editor.cursor = 48;
    int16_t column = -1;
    ASSERT_TRUE(CursorOnLine(32, 48, &column));
    EXPECT_EQ(column, 16);
    ASSERT_TRUE(CursorOnLine(48, 64, &column));
    EXPECT_EQ(column, 0);
    EXPECT_FALSE(CursorOnLine(64, 80, &column));
    editor.cursor = 16 * 2 + 5;
    ASSERT_TRUE(CursorOnLine(32, 48, &column));
    EXPECT_EQ(column, 5);
}

TEST(LineSpans, ShownBytesAre32To127) {
    // The upper bound includes 127, which is a control code in ASCII; bytes from 128 up are not
    // shown.
    for (int b = 0; b < 256; ++b) EXPECT_EQ(IsShownByte(static_cast<uint8_t>(b)), b >= 32 && b <= 127) << b;
}

}  // namespace
