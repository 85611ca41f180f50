// These tests run the display drivers without a program; the start-up code
// the link brings in wants a resource module and an entry, which stay unused.
#include <qresource.h>
#include <qwin.h>

const ResourceModule ProgramResources = {nullptr, 0};

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
