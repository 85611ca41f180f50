// Edit > Fill: the selection with a byte or a repeated pattern, in hex or
// as text.
#pragma once

#include "state/editor_state.h"

void FillCommand(HWND window);   // 404

// The pattern the field's text gives: hex bytes as a paste reads them, or
// the text's own bytes.  Its length (at most `capacity`), or -1 with the
// reason set.
int ReadFillPattern(const char* text, bool hex, uint8_t* out, int capacity, const char** reason);
