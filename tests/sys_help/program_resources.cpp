// The help tests run the system without a program: an empty resource module,
// and an entry for the start-up code that the link brings in (never called).
#include <qresource.h>

const ResourceModule ProgramResources = {nullptr, 0};
int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
