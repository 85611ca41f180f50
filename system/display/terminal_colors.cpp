/*
 * Splits a COLORREF into channels and looks for the palette entry at the smallest squared RGB
 * distance. terminalColor picks the palette to search from the depth, which depthFor derives from
 * the terminal's colour count and COLORTERM.
 */
#include "terminal_colors.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace qsys::display {

namespace {

struct Rgb {
    int r, g, b;
};

Rgb fromColorref(uint32_t c) {
    return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)};
}

// The sixteen VGA colours in the terminal's order (ANSI: red is 1, blue is 4).
constexpr std::array<Rgb, 16> kVga = {{
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};

int distance(Rgb a, Rgb b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

int nearestVga(Rgb c, int count) {
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < count; ++i) {
        int d = distance(c, kVga[i]);
        // The strict comparison gives a tie to the lower index.
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int nearestCubeLevel(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(v - kCubeLevels[i]) < std::abs(v - kCubeLevels[best])) best = i;
    return best;
}

// The nearest of colours 16..255: the 6x6x6 cube and the grey ramp.
int nearest256(Rgb c) {
    // Each channel can be rounded by itself, since the squared distance is a sum over the
    // channels.
    int ri = nearestCubeLevel(c.r), gi = nearestCubeLevel(c.g), bi = nearestCubeLevel(c.b);
    Rgb cube{kCubeLevels[ri], kCubeLevels[gi], kCubeLevels[bi]};
    int cubeIndex = 16 + 36 * ri + 6 * gi + bi;
    int average = (c.r + c.g + c.b) / 3;
    // The ramp runs from 8 to 238 in steps of 10, and adding 5 rounds to the nearest. For
    // 128,128,128 the step is 125 / 10 = 12, level 128, an exact match that beats the cube's 135
    // and gives colour 244.
    int greyStep = average < 8 ? 0 : (average > 238 ? 23 : (average - 8 + 5) / 10);
    int greyLevel = 8 + 10 * greyStep;
    Rgb grey{greyLevel, greyLevel, greyLevel};
    return distance(c, grey) < distance(c, cube) ? 232 + greyStep : cubeIndex;
}

}  // namespace

int terminalColor(uint32_t colorref, ColorDepth depth, bool* bright) {
    Rgb c = fromColorref(colorref);
    if (bright) *bright = false;
    switch (depth) {
    case ColorDepth::Direct:
        // Red moves from the low byte to the high one: 0x000000FF becomes 0xFF0000.
        return (c.r << 16) | (c.g << 8) | c.b;
    case ColorDepth::Palette256:
        // Colours 0-15 are the user's theme; 16-255 are fixed by xterm.
        return nearest256(c);
    case ColorDepth::Sixteen:
        return nearestVga(c, 16);
    case ColorDepth::Eight: {
        int i = nearestVga(c, 16);
        // Without the bright flag, dark grey folded to 0 could not be told from black, so it
        // becomes 7.
        if (i == 8) return bright ? (*bright = true, 0) : 7;   // grey: bright black, or silver behind
        if (i > 8) {
            if (bright) *bright = true;
            return i - 8;
        }
        return i;
    }
    case ColorDepth::None:
        break;
    }
    return 0;
}

ColorDepth depthFor(int colors, const char* colorterm) {
    // This test precedes COLORTERM, so a terminal without colours, or with a negative count for an
    // absent capability, stays colourless whatever the variable says.
    if (colors < 8) return ColorDepth::None;
    if (colors >= 0x1000000) return ColorDepth::Direct;
    if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return ColorDepth::Direct;
    if (colors >= 256) return ColorDepth::Palette256;
    if (colors >= 16) return ColorDepth::Sixteen;
    return ColorDepth::Eight;
}

int colorLightness(uint32_t colorref) {
    Rgb c = fromColorref(colorref);
    // The weights add up to 1000, so white gives 255 and pure green 149.
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

}  // namespace qsys::display
