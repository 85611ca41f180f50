// The other matches of the last search on the page shown, for painting.
#pragma once

#include "state/editor_state.h"

// Sets marked[i] for every byte i of the window buffer from `first` to
// `last` (file offsets, the page shown) that lies in a match of the last
// search's pattern, as far as the window holds the match; the page's other
// entries are cleared.  Only these bytes and the pattern's length around
// them are scanned.  False when no byte is marked.
bool MarkPageMatches(FileOffset first, FileOffset last, uint8_t* marked);
