// Where the parts of a hex row stand.  The offset takes 8 hex digits while
// the file's last offset fits them, else as many as it needs (at most 16);
// every column after it moves right by the digits added: the bytes, the
// characters, the caret, the columns a click hits, and the fields of the
// status row.
#pragma once

#include "state/editor_state.h"

// Sets offsetDigits for fileSize.
void ComputeOffsetDigits();

// The columns the offset has beyond 8 digits.
inline int OffsetWidening() { return editor.offsetDigits - kNarrowOffsetDigits; }
// Byte 0's high hex digit, and its character.
inline int HexColumn() { return 10 + OffsetWidening(); }
inline int TextColumn() { return 59 + OffsetWidening(); }
// The width of a hex row and of the status row as drawn.
inline int LineColumns() { return kLineColumns + OffsetWidening(); }
inline int StatusColumns() { return kStatusColumns + OffsetWidening(); }
