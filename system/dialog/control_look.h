// The colours and attributes of the controls' parts on the display in use.
// Fields (edit fields, lists, combo boxes) have a ground of their own at
// every depth, so that they stand apart from the dialog's white face: button
// grey with sixteen colours or more; with eight, where white and grey are
// one colour, teal; with none, reverse video, an unfocused list's selection
// underlined.  Greyed text is dim where the terminal has dim and no colours;
// where it has neither, a greyed control drops its brackets.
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

FieldLook FieldLookNow();

// A control's text: enabledFore while it is enabled, greyed (COLOR_GRAYTEXT,
// and dim where there is no colour) while not.
struct TextLook {
    COLORREF fore;
    uint8_t attr;
};
TextLook TextLookOf(HWND control, COLORREF enabledFore);

// False where a greyed push button is drawn without brackets.
bool GreyedButtonsBracketed();
// False where a greyed check box or radio button shows its mark without
// brackets: where neither colour nor dim tells it from an enabled one.
bool GreyedMarksBracketed();

}  // namespace qsys::dialog
