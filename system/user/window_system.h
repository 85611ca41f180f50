// Bringing the window system up on a display driver and down again; used by
// the start-up and by tests that drive the window manager directly.
#pragma once

#include "display/display.h"

namespace qsys::user {

// Starts the window system on a driver: an empty screen of the driver's size.
void InitWindowSystem(display::Driver& driver);
// Destroys the windows that are left and forgets the driver.
void ShutdownWindowSystem();

}  // namespace qsys::user
