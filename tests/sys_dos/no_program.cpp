// The DOS tests run the system without a program; the start-up code that the
// link brings in wants a resource module and an entry, which stay unused.
#include <qresource.h>
#include <qwin.h>

const ResourceModule ProgramResources = {nullptr, 0};

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
