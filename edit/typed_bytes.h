// The bytes typed since the window was read or saved, so that Backspace can
// take them back one at a time.
#pragma once

#include "state/editor_state.h"

// The window was read or saved: nothing typed is left to take back.
void ForgetTypedBytes();
// A byte of the window at that file offset was just stored; highDigit when
// only its high hex digit has been typed so far.
void RememberTypedByte(FileOffset at, bool highDigit);
// Backspace: drops a pending high digit, then gives the newest typed byte
// its value as read back and puts the cursor on it.  False when nothing was
// left to take back.
bool TakeBackTypedByte();
