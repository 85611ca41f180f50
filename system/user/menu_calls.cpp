// The menu calls of the interface that work on menus alone.
#include "menu_model.h"

namespace qsys::user {
namespace {
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED;
}
}  // namespace qsys::user

using namespace qsys::user;

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT newId, LPCSTR newItem) {
    MenuItem* item = FindMenuItem(menu, position, flags);
    if (!item) return FALSE;
    if ((flags & MF_POPUP) && !LookupMenu(reinterpret_cast<HMENU>(static_cast<uintptr_t>(newId))))
        return FALSE;
    HMENU oldPopup = item->isPopup() ? item->popup : nullptr;
    MenuItem replacement;
    replacement.flags = flags & ~static_cast<UINT>(MF_BYPOSITION);
    if (flags & MF_POPUP) {
        replacement.popup = reinterpret_cast<HMENU>(static_cast<uintptr_t>(newId));
    } else {
        replacement.id = newId;
    }
    if (flags & MF_BITMAP) {
        replacement.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(newItem));
    } else if (!(flags & MF_SEPARATOR) && newItem) {
        replacement.text = newItem;
    }
    *item = std::move(replacement);
    // The pop-up an item owned goes with it, unless the item keeps it.
    if (oldPopup && oldPopup != item->popup) DestroyMenuTree(oldPopup);
    return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
    MenuItem* item = FindMenuItem(menu, id, flags);
    if (!item) return -1;
    UINT previous = item->flags & kStateBits;
    item->flags = (item->flags & ~kStateBits) | (flags & kStateBits);
    return static_cast<BOOL>(previous);
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    MenuItem* item = FindMenuItem(menu, id, flags);
    if (!item) return static_cast<UINT>(-1);
    UINT state = item->flags;
    if (item->isPopup()) {
        // A pop-up reports its number of items in the high byte, as in Windows.
        const Menu* popup = LookupMenu(item->popup);
        UINT count = popup ? static_cast<UINT>(popup->items.size()) : 0;
        state = (state & 0xFF) | ((count & 0xFF) << 8);
    }
    return state;
}
