// The colours and attributes of the controls' parts on the display in use.
// With sixteen colours or more they are the system colours.  With eight,
// window white and button grey are the same colour, so fields (edit fields,
// lists, combo boxes) get a ground of their own; with none, fields are shown
// in reverse video, an unfocused list's selection underlined and greyed text
// dim, and a greyed push button loses its brackets.
#pragma once

#include <qwin.h>

#include <cstdint>

namespace qsys::dialog {

struct FieldLook {
    COLORREF fore, back;            // text and ground
    COLORREF selFore, selBack;      // the selection while the control has the focus
    COLORREF idleFore, idleBack;    // a list's selection while the focus is elsewhere
    uint8_t idleAttr;               // attributes of that selection
};

// ground: the field's ground with many colours (COLOR_WINDOW or COLOR_BTNFACE).
FieldLook FieldLookFor(int ground);

// A control's text: enabledFore while it is enabled, greyed (COLOR_GRAYTEXT,
// and dim where there is no colour) while not.
struct TextLook {
    COLORREF fore;
    uint8_t attr;
};
TextLook TextLookOf(HWND control, COLORREF enabledFore);

// False where a greyed push button is drawn without brackets.
bool GreyedButtonsBracketed();

}  // namespace qsys::dialog
