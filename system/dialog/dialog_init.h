// Registers the standard control classes ("BUTTON", "EDIT", "STATIC",
// "LISTBOX", "COMBOBOX") and the dialog class; the start-up calls it once.
#pragma once

#include <qwin.h>

namespace qsys::dialog {
void RegisterSystemClasses(HINSTANCE systemInstance);
}
