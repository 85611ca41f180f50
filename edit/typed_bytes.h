// The keystrokes typed since the window was read or saved, so that
// Backspace can take them back one at a time.
#pragma once

#include "state/editor_state.h"

// The window was read or saved: nothing typed is left to take back.
void ForgetTypedBytes();
// A keystroke is about to store into the byte of the window at that file
// offset (its value now is what Backspace gives back).  highDigit when it
// is the high hex digit of the byte, whose low digit is still to come: the
// two are one keystroke.
void RememberTypedByte(FileOffset at, bool highDigit);
// A byte of the window now holds a kept edit: one keystroke that took it
// from its value as read.
void RememberKeptByte(uint16_t index);
// Backspace: takes back the newest keystroke, a pending high digit alone
// first, giving its byte the value before it and putting the cursor on it.
// The window counts as modified only while it differs from the file as
// read or saved.  False when nothing was left to take back.
bool TakeBackTypedByte();
