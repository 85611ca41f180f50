// The pair of option buttons, Hex bytes and Text (the next id), that the
// Fill and Replace dialogs share.
#pragma once

#include "state/editor_state.h"

void ShowHexOrText(HWND dialog, int hexButton, bool hex);
// A command from either button records the choice; false for another control.
bool ChooseHexOrText(HWND dialog, int hexButton, int id, bool* hex);
