// Edit > Copy and Edit > Copy as: the selected bytes as text, to the
// program's clipboard and the terminal's.
#pragma once

#include "select/copy_forms.h"
#include "state/editor_state.h"

// The most bytes a copy takes.
constexpr FileOffset kMostCopiedBytes = FileOffset{16} << 20;

void CopyCommand(HWND window);     // 401: hex pairs
void CopyAsCommand(HWND window);   // 402: the form chosen in a dialog
// Copies the selection in that form; false when nothing was copied (the
// user was told why).
bool CopySelection(CopyForm form);
