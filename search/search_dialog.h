// The search dialog and the reading of hex text.
#pragma once

#include "state/editor_state.h"

BOOL CALLBACK SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Hex text to pattern bytes: "0A 0B" and "0a0b" are 0A 0B.  A '?' is a
// digit that matches anything: "4?" any byte from 40 to 4F, "?4" any
// ending in 4, "??" or a lone "?" any byte; anyBits gets, for each byte,
// the bits left free.  A text of wildcards only gives no bytes.
int16_t ParseHexPattern(uint8_t* out, uint8_t* anyBits, const char* text);
