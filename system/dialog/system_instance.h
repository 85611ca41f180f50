// The instance the system's own classes and windows belong to.
#pragma once

#include <qwin.h>

namespace qsys::dialog {
HINSTANCE SystemInstance();
}
