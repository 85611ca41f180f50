// Finding a pattern in the file as the user sees it, past the window buffer
// and without moving it: for Replace and Replace All.
#pragma once

#include "search/pattern_scan.h"
#include "state/editor_state.h"

constexpr FileOffset kScanStopped = -2;
// The first match starting at or after `from`, or -1.  goOn, when given, is
// asked now and then with the offset reached; false stops the scan, which
// then gives kScanStopped.
FileOffset FindShownMatch(const BytePattern& pattern, FileOffset from, bool (*goOn)(FileOffset reached) = nullptr);
