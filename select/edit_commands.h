// The Edit menu's commands, and which of them can be chosen now.
#pragma once

#include "state/editor_state.h"

// Greys what cannot be chosen now: Copy without a selection, Paste, Fill
// and Replace outside edit mode (they change bytes), Fill without a
// selection.  Cheap when nothing changed: called after every message.
void ShowEditCommandsAvailable();
// Whether bytes may be changed now: edit mode, on a file open for writing.
bool CanChangeBytes();
