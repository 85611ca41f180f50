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
// Every match starting at or after `from`, each past the end of the one
// before, in one pass over the file: onMatches is told each start, with how
// many matches follow it touching (a pattern of exact bytes repeated is
// told as one: a file of nothing but matches costs little more than a
// memcmp), and false from it ends the scan.  False when goOn (asked as
// above) stopped it.
bool ScanShownMatches(const BytePattern& pattern, FileOffset from, bool (*onMatches)(FileOffset at, FileOffset count),
                      bool (*goOn)(FileOffset reached) = nullptr);
