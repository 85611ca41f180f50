// The kernel side of the system: program instances and their resources,
// global memory and the version query.  Test hooks live here too.
#pragma once

#include <qresource.h>
#include <qwin.h>

namespace qsys {

// Makes an instance whose resources are `module` (null: no resources).
HINSTANCE CreateInstance(const ResourceModule* module);
// The resources of an instance; null for none or a handle that is not one.
const ResourceModule* InstanceResources(HINSTANCE instance);
// The data of the resource of that type and name (names match without regard
// to case; a MAKEINTRESOURCE number matches no name), or null.
const void* FindResourceData(HINSTANCE instance, ResourceType type, LPCSTR name);

// Tests: while on, every GlobalAlloc fails.
void SetGlobalAllocFailure(bool fail);

}  // namespace qsys
