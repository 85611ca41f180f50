// Finding a pattern in the file as the user sees it, past the window buffer
// and without moving it: for Replace and Replace All.
#pragma once

#include "search/pattern_scan.h"
#include "state/editor_state.h"

// The first match starting at or after `from`, or -1.
FileOffset FindShownMatch(const BytePattern& pattern, FileOffset from);
