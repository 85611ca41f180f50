// The scheme's RGB colours as terminal colour numbers, and the depth a
// terminal gets.
#include <gtest/gtest.h>

#include "display/terminal_colors.h"

namespace qsys::display {
namespace {

constexpr uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r | g << 8 | b << 16); }

TEST(TerminalColors, With256ColoursTheNearestCubeOrGreyEntry) {
    struct Case {
        uint32_t colorref;
        int expected;
    };
    for (Case c : {
             Case{Rgb(0, 0, 0), 16},            // the cube's black, not the theme's colour 0
             Case{Rgb(255, 255, 255), 231},     // the cube's white
             Case{Rgb(0, 0, 128), 18},          // navy: 0,0,135
             Case{Rgb(0, 128, 128), 30},        // teal: 0,135,135
             Case{Rgb(0, 128, 0), 28},          // dark green: 0,135,0
             Case{Rgb(255, 0, 0), 196},         // red: exact in the cube
             Case{Rgb(128, 128, 128), 244},     // grey: exact on the ramp
             Case{Rgb(192, 192, 192), 250},     // silver: the ramp's 188 beats the cube's 175
             Case{Rgb(10, 10, 10), 232},        // near black: the ramp's darkest
             Case{Rgb(250, 250, 250), 231},     // past the ramp's top: the cube's white
         }) {
        EXPECT_EQ(terminalColor(c.colorref, ColorDepth::Palette256), c.expected) << std::hex << c.colorref;
    }
}

TEST(TerminalColors, DirectColourIsTheRgbValueAndSixteenStayVga) {
    EXPECT_EQ(terminalColor(Rgb(0x12, 0x34, 0x56), ColorDepth::Direct), 0x123456);
    EXPECT_EQ(terminalColor(Rgb(0, 0, 128), ColorDepth::Direct), 0x000080);
    EXPECT_EQ(terminalColor(Rgb(0, 0, 128), ColorDepth::Sixteen), 4);
    EXPECT_EQ(terminalColor(Rgb(255, 255, 255), ColorDepth::Sixteen), 15);
    bool bright = false;
    EXPECT_EQ(terminalColor(Rgb(255, 255, 255), ColorDepth::Eight, &bright), 7);
    EXPECT_TRUE(bright);
}

TEST(TerminalColors, DepthFromTerminfoAndColorterm) {
    struct Case {
        int colors;
        const char* colorterm;
        ColorDepth expected;
    };
    for (Case c : {Case{256, "truecolor", ColorDepth::Direct}, Case{256, "24bit", ColorDepth::Direct},
                   Case{8, "truecolor", ColorDepth::Direct}, Case{256, nullptr, ColorDepth::Palette256},
                   Case{256, "", ColorDepth::Palette256}, Case{256, "yes", ColorDepth::Palette256},
                   Case{0x1000000, nullptr, ColorDepth::Direct}, Case{16, nullptr, ColorDepth::Sixteen},
                   Case{8, nullptr, ColorDepth::Eight}, Case{-1, "truecolor", ColorDepth::None},
                   Case{2, nullptr, ColorDepth::None}}) {
        EXPECT_EQ(depthFor(c.colors, c.colorterm), c.expected) << c.colors << " " << (c.colorterm ? c.colorterm : "-");
    }
}

}  // namespace
}  // namespace qsys::display
