// A paste as the terminal sends it, on the headless driver: its
// characters, marked pasted, then its end (one that says the paste was too
// long and dropped, when dropped).
#pragma once

#include <string>

#include "display/headless_driver.h"

namespace quillon_test {

inline void PushTerminalPaste(qsys::display::HeadlessDriver& driver, const std::string& text, bool dropped = false) {
    for (unsigned char c : text) {
        qsys::display::InputEvent e;
        e.ch = c;   // the texts of these tests are ASCII
        e.pasted = true;
        driver.push(e);
    }
    qsys::display::InputEvent end;
    end.type = qsys::display::InputEvent::Type::PasteEnd;
    end.pasteDropped = dropped;
    driver.push(end);
}

}  // namespace quillon_test
