// The go-to-offset dialog.
#pragma once

#include "state/editor_state.h"

void GotoCommand(HWND window);   // 102
BOOL CALLBACK GotoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
bool ParseGotoValue(uint16_t radix);   // false: the number does not fit 64 bits
void FormatGotoValue(uint16_t radix);
