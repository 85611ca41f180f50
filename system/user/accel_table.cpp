/*
 * Gives accelerator tables small numeric handles and decides whether a key message fits an entry.
 * A handle is the table's position in a shared list plus one, so null names no table; the list
 * only grows, which keeps handles valid.
 */
#include "accel_table.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qsys::user {
namespace {
// Tables are resource data that live for the whole run: one handle each.
std::vector<const AcceleratorTemplate*>& Tables() {
    static std::vector<const AcceleratorTemplate*> tables;
    return tables;
}
}  // namespace

HACCEL AcceleratorHandleFor(const AcceleratorTemplate* table) {
    if (!table) return nullptr;
    auto& tables = Tables();
    // A table seen before gets its old handle back, so repeated loads do not lengthen the list.
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i] == table) return reinterpret_cast<HACCEL>(i + 1);
    tables.push_back(table);
    return reinterpret_cast<HACCEL>(tables.size());
}

const AcceleratorTemplate* LookupAccelerators(HACCEL accel) {
    auto& tables = Tables();
    uintptr_t index = reinterpret_cast<uintptr_t>(accel);
    if (index == 0 || index > tables.size()) return nullptr;
    return tables[index - 1];
}

bool AcceleratorMatches(const AcceleratorEntry& entry, UINT message, WPARAM wParam,
                        const KeyModifiers& mods) {
    if (entry.flags & FVIRTKEY) {
        if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return false;
        if ((wParam & 0xFFFF) != entry.key) return false;
        // Modifiers must agree exactly: with an entry for Ctrl+F, Ctrl+Shift+F does not match.
        return mods.shift == ((entry.flags & FSHIFT) != 0) &&
               mods.control == ((entry.flags & FCONTROL) != 0) &&
               mods.alt == ((entry.flags & FALT) != 0);
    }
    // A character entry: the character typed, Alt as the entry says.
    if (message != WM_CHAR && message != WM_SYSCHAR) return false;
    if ((wParam & 0xFF) != (entry.key & 0xFF)) return false;
    // Alt is read from the message kind, not from mods; Shift and Control are not compared for
    // characters.
    return (message == WM_SYSCHAR) == ((entry.flags & FALT) != 0);
}

}  // namespace qsys::user
