// Accelerator tables behind HACCEL numbers, and the matching of one key
// message against one entry.
#pragma once

#include <qresource.h>
#include <qwin.h>

namespace qsys::user {

HACCEL AcceleratorHandleFor(const AcceleratorTemplate* table);
// Null for a handle that is not an accelerator table.
const AcceleratorTemplate* LookupAccelerators(HACCEL accel);

// The state of the modifier keys that came with a key message.
struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// Whether the key message (message, wParam) with these modifiers is the key
// of `entry`: a virtual key on WM_KEYDOWN/WM_SYSKEYDOWN with exactly the
// entry's modifiers, or a character on WM_CHAR/WM_SYSCHAR.
bool AcceleratorMatches(const AcceleratorEntry& entry, UINT message, WPARAM wParam,
                        const KeyModifiers& mods);

}  // namespace qsys::user
