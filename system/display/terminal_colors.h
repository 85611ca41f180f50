// Maps the window system's RGB colours to what a terminal can show.
#pragma once

#include <cstdint>

#include "display.h"

namespace qsys::display {

// The terminal's colour number for a COLORREF (0x00BBGGRR).  With 16 and 8
// colours the sixteen VGA colours map exactly to the terminal's sixteen;
// with 256 every colour maps to the nearest of the 6x6x6 cube and the grey
// ramp (16-255), which do not follow the user's theme; Direct gives
// 0xRRGGBB.  With ColorDepth::Eight a bright colour maps to its dark twin
// and *bright is set (callers add bold for a foreground).
int terminalColor(uint32_t colorref, ColorDepth depth, bool* bright = nullptr);

// The depth for a terminal with `colors` colours (terminfo) and the
// COLORTERM variable: "truecolor" or "24bit" selects direct colour.
ColorDepth depthFor(int colors, const char* colorterm);

// Perceived lightness 0..255, for the colourless depth.
int colorLightness(uint32_t colorref);

}  // namespace qsys::display
