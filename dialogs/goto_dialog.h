// The go-to-offset dialog.
#pragma once

#include "state/editor_state.h"

// Text and number pass through the shared editor; radix 0 is hex, 1 decimal, 2 octal.
void GotoCommand(HWND window);   // 102
BOOL CALLBACK GotoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ParseGotoValue(uint16_t radix);
void FormatGotoValue(uint16_t radix);
