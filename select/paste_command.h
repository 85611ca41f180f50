// Edit > Paste (Ctrl+V, Shift+Ins) and the terminal's own paste: the
// clipboard's text overwrites the file from the cursor, read as hex bytes
// in the hex column and as bytes in the text column.
#pragma once

#include "state/editor_state.h"

void PasteCommand(HWND window);   // 403
// WM_PASTE: the terminal's paste, on the clipboard, or PASTE_TOO_LARGE.
void PasteArrived(HWND window, WPARAM how);
