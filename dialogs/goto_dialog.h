// The go-to-offset dialog.
#pragma once

#include <cstddef>

#include "state/editor_state.h"

void GotoCommand(HWND window);   // 102
BOOL CALLBACK GotoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
bool ParseGotoValue(uint16_t radix);   // false: the number does not fit 64 bits
void FormatGotoValue(uint16_t radix);
// The same for any text: an offset in the radix (0 hex, 1 decimal, 2 octal).
bool ParseOffsetText(const char* text, uint16_t radix, FileOffset* value);
void FormatOffsetText(char* text, size_t capacity, uint16_t radix, FileOffset value);
