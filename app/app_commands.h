// The commands that belong to the application as a whole, and the end of
// the main window's life.
#pragma once

#include "state/editor_state.h"

void AboutCommand(HWND window);   // 303
void HelpCommand(HWND window);    // 301
void ExitCommand(HWND window);    // 110
void SaveCommand(HWND window);    // 101
// Greys File > Save, or makes it available again, as edits are pending or
// not: called after every message of the main loop, since it is what the
// Ctrl+S accelerator looks at too.
void ShowSaveAvailable();
void HandleClose(HWND window);
void HandleDestroy(HWND window);
