// The search dialog and the reading of hex text.
#pragma once

#include "state/editor_state.h"

BOOL CALLBACK SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t ParseHexBytes(uint8_t* out, const char* text);
