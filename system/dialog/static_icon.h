// Message box icons as a small text mark drawn by a STATIC of style SS_ICON;
// the MB_ICON value is kept in the style's high byte of the low word.
#pragma once

#include <qwin.h>

namespace qsys::dialog {

inline constexpr DWORD SS_ICON = 0x03L;
inline constexpr DWORD IconStyle(UINT mbIcon) { return SS_ICON | (static_cast<DWORD>(mbIcon & 0xF0) << 4); }

struct IconMark {
    const char* text;
    COLORREF fg;
    COLORREF bg;
};

inline IconMark IconMarkFor(DWORD style) {
    switch ((style >> 4) & 0xF0) {
    case MB_ICONHAND: return {" X ", RGB(255, 255, 255), RGB(192, 0, 0)};
    case MB_ICONQUESTION: return {" ? ", RGB(255, 255, 255), RGB(0, 0, 128)};
    case MB_ICONEXCLAMATION: return {" ! ", RGB(0, 0, 0), RGB(255, 255, 0)};
    default: return {" i ", RGB(255, 255, 255), RGB(0, 0, 255)};
    }
}

}  // namespace qsys::dialog
