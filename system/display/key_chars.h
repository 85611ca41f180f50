// The key event a single typed character makes, shared by the terminal's
// input decoder and the headless driver's scripted text.
#pragma once

#include "display.h"

namespace qsys::display {

// Enter (CR or LF), Tab, Backspace (DEL or BS), Esc, Ctrl+letter, letters
// (vk the upper-case letter, Shift for upper case), digits and space get
// their VK_ codes; any other character has vk 0.  ch is the character,
// except Enter (always '\r') and Backspace (always 8).
InputEvent keyEventForChar(char32_t c);

}  // namespace qsys::display
