// Search > Replace: "Find what" and "Replace with" of the same length, in
// hex (where ?? keeps the byte) or as text; Replace takes the next match
// from the cursor, Replace All every match in the file as one change.
#pragma once

#include "state/editor_state.h"

void ReplaceCommand(HWND window);   // 207

// Reads both fields into the pattern and the replacement (bytes and the
// bits each keeps); their common length, or -1 with the reason set.
int ReadReplaceFields(const char* findText, const char* replaceText, bool hex, uint8_t* findBytes,
                      uint8_t* findAny, uint8_t* replaceBytes, uint8_t* replaceKeep, const char** reason);
