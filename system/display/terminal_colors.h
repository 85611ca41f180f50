// Maps the window system's RGB colours to what a terminal can show.
#pragma once

#include <cstdint>

#include "display.h"

namespace qsys::display {

// The terminal's colour number for a COLORREF (0x00BBGGRR).  The sixteen
// VGA colours map exactly to the sixteen terminal colours; other colours to
// the nearest one the depth offers.  With ColorDepth::Eight a bright colour
// maps to its dark twin and *bright is set (callers add bold for a
// foreground).
int terminalColor(uint32_t colorref, ColorDepth depth, bool* bright = nullptr);

// Perceived lightness 0..255, for the colourless depth.
int colorLightness(uint32_t colorref);

}  // namespace qsys::display
