// The help tests run the system without a program: an empty resource module.
#include <qresource.h>

const ResourceModule ProgramResources = {nullptr, 0};
