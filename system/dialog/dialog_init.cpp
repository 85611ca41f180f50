/*
 * Keeps the program's instance handle for later lookup through the getter, then registers the
 * dialog class and the five control classes with that same handle.
 */
#include "dialog/dialog_init.h"

#include "dialog/control_common.h"
#include "dialog/system_instance.h"

namespace qsys::dialog {
namespace {
HINSTANCE systemInstance = nullptr;
}

HINSTANCE SystemInstance() { return systemInstance; }

void RegisterSystemClasses(HINSTANCE instance) {
    systemInstance = instance;
    RegisterDialogClass(instance);
    RegisterButtonClass(instance);
    RegisterStaticClass(instance);
    RegisterEditClass(instance);
    RegisterListBoxClass(instance);
    RegisterComboBoxClass(instance);
}

}  // namespace qsys::dialog
