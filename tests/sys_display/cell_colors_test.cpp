// Cells name their colours by number in a table every screen shares: the
// RGB values come back as drawn, from any thread, and a colour past the
// table's end takes the nearest one in it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "display/display.h"

namespace qsys::display {
namespace {

TEST(CellColors, KeepTheRgbValuesDrawnInEightByteCells) {
    static_assert(sizeof(Cell) == 8);
    const Cell blank;
    EXPECT_EQ(blank.ch, U' ');
    EXPECT_EQ(blank.fg, 0x000000u);
    EXPECT_EQ(blank.bg, 0xFFFFFFu);
    for (uint32_t rgb : {0x000000u, 0xFFFFFFu, 0x800000u, 0x123456u, 0xC0C0C0u, 0xFFFFFEu, 0x010101u}) {
        const Cell cell{U'\u2302', rgb, rgb ^ 0xFFFFFFu, AttrBold | AttrReverse};
        EXPECT_EQ(cell.fg, rgb) << std::hex << rgb;
        EXPECT_EQ(cell.bg, rgb ^ 0xFFFFFFu) << std::hex << rgb;
        EXPECT_EQ(cell.ch, U'\u2302');
        EXPECT_EQ(cell.attr, AttrBold | AttrReverse);
        EXPECT_EQ(cell, (Cell{U'\u2302', rgb, rgb ^ 0xFFFFFFu, AttrBold | AttrReverse}));
    }
    EXPECT_EQ((Cell{U'\U0010FFFF'}.ch), U'\U0010FFFF');
    EXPECT_EQ((Cell{char32_t(0x1000041)}.ch), U'\uFFFD');   // past Unicode: never another character
}

TEST(CellColors, AreTheSameNumbersInEveryThread) {
    uint16_t here = CellColor(0x2468ACu).number(), there = 0;
    uint32_t seen = 0;
    std::thread([&] {
        there = CellColor(0x2468ACu).number();
        seen = CellColor(0x13579Bu);
    }).join();
    EXPECT_EQ(here, there);
    EXPECT_NE(CellColor(0x13579Bu).number(), here);
    EXPECT_EQ(CellColor(0x13579Bu), 0x13579Bu);
    EXPECT_EQ(seen, 0x13579Bu);
}

// The table is the process's own, and other tests in this one draw colours
// of their own: the filling is watched in a process started afresh.
TEST(CellColors, PastTheTableTakeTheNearestColourInIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto fillAndLook = [] {
        const CellColor early = 0x000102u;
        for (uint32_t rgb = 2; rgb < 2 + kMaxCellColors; ++rgb) (void)CellColor(rgb << 8);
        const char* wrong = early != 0x000102u                  ? "a colour named early changed"
                            : CellColor(0x000102u) != 0x000102u ? "a colour named early is not kept"
                            : CellColor(0xFEFFFFu) != 0xFFFFFFu ? "a colour past the table is not white"
                            : CellColor(0x000001u) != 0x000000u ? "a colour past the table is not black"
                                                                : nullptr;
        if (wrong) std::fprintf(stderr, "%s\n", wrong);
        std::exit(wrong ? 1 : 0);
    };
    EXPECT_EXIT(fillAndLook(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qsys::display
