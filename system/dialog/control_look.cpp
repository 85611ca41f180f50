#include "dialog/control_look.h"

#include "display/display.h"
#include "user/window_internal.h"

namespace qsys::dialog {

namespace {

using display::ColorDepth;

// Teal: the one light ground eight colours have besides grey.
constexpr COLORREF kEightColorField = RGB(0, 128, 128);

}  // namespace

FieldLook FieldLookNow() {
    // An unfocused list's selection: the shadow of the field's grey.
    FieldLook look{GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_BTNFACE),
                   GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT),
                   GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNSHADOW), display::AttrNone};
    switch (user::DisplayColorDepth()) {
    case ColorDepth::Eight:
        look.back = kEightColorField;
        break;
    case ColorDepth::None:
        // Light on dark is shown reversed; the selection is the light part.
        look.fore = GetSysColor(COLOR_WINDOW);
        look.back = GetSysColor(COLOR_WINDOWTEXT);
        look.selFore = GetSysColor(COLOR_WINDOWTEXT);
        look.selBack = GetSysColor(COLOR_WINDOW);
        look.idleFore = look.fore;
        look.idleBack = look.back;
        look.idleAttr = display::AttrUnderline;
        break;
    default:
        break;
    }
    return look;
}

TextLook TextLookOf(HWND control, COLORREF enabledFore) {
    if (IsWindowEnabled(control)) return {enabledFore, user::EnabledTextBold() ? display::AttrBold : display::AttrNone};
    const bool dim = user::DisplayColorDepth() == ColorDepth::None;
    return {GetSysColor(COLOR_GRAYTEXT), dim ? display::AttrDim : display::AttrNone};
}

bool GreyedButtonsBracketed() { return user::DisplayColorDepth() != ColorDepth::None; }

bool GreyedMarksBracketed() { return !user::EnabledTextBold(); }

}  // namespace qsys::dialog
