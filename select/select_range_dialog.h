// Edit > Select range: a start, and an end or a length, in hex, decimal or
// octal as Go to reads them.
#pragma once

#include "state/editor_state.h"

void SelectRangeCommand(HWND window);   // 405

// The range first..last that a start and an end (inclusive) or a length
// give within a file of `size` bytes; an error text when there is none.
const char* RangeFromFields(FileOffset start, FileOffset endOrLength, bool isLength, FileOffset size,
                            FileOffset* first, FileOffset* last);
