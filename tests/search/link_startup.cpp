// These tests call no start-up code, but the system's libraries bring it in
// late in the link, after the program's group; naming it here links it with
// the program, where its entry and resources are.
#include "runtime/startup.h"

std::string (*linkStartup)() = &qsys::ProgramDirectory;
