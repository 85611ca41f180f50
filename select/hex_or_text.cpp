// Hex bytes or Text: one checked at a time.
#include "select/hex_or_text.h"

void ShowHexOrText(HWND dialog, int hexButton, bool hex) {
    CheckRadioButton(dialog, hexButton, hexButton + 1, hex ? hexButton : hexButton + 1);
}

bool ChooseHexOrText(HWND dialog, int hexButton, int id, bool* hex) {
    if (id != hexButton && id != hexButton + 1) return false;
    *hex = id == hexButton;
    ShowHexOrText(dialog, hexButton, *hex);
    return true;
}
