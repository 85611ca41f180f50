/*
 * Sorts one character by its code. A switch returns at once for characters that are keys of their
 * own, and the range tests below handle letters, digits and the other control codes.
 */
#include "key_chars.h"

#include "qwin.h"

namespace qsys::display {

InputEvent keyEventForChar(char32_t c) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.ch = c;
    switch (c) {
    case U'\r':
    case U'\n': e.vk = VK_RETURN; e.ch = U'\r'; return e;
    case U'\t': e.vk = VK_TAB; return e;
    case 0x7F:
    case 0x08: e.vk = VK_BACK; e.ch = 8; return e;
    case 0x1B: e.vk = VK_ESCAPE; return e;
    case 0x00: e.vk = VK_SPACE; e.mods = ModCtrl; return e;   // Ctrl+Space
    case U' ': e.vk = VK_SPACE; return e;
    default: break;
    }
    if (c >= 0x01 && c <= 0x1A) {
        e.vk = static_cast<uint16_t>('A' + c - 1);
        e.mods = ModCtrl;
    } else if (c < 0x20) {
        e.mods = ModCtrl;   // Ctrl+\ ] ^ _: no key of their own
    } else if (c >= U'a' && c <= U'z') {
        e.vk = static_cast<uint16_t>(c - U'a' + 'A');
    } else if (c >= U'A' && c <= U'Z') {
        e.vk = static_cast<uint16_t>(c);
        e.mods = ModShift;
    } else if (c >= U'0' && c <= U'9') {
        e.vk = static_cast<uint16_t>(c);
    }
    return e;
}

}  // namespace qsys::display
