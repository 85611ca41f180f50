// LoadAccelerators and TranslateAccelerator.
#include "accel_table.h"
#include "menu_model.h"
#include "runtime/kernel.h"
#include "menu_tracking.h"
#include "window_internal.h"

using namespace qsys::user;

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
    return AcceleratorHandleFor(static_cast<const AcceleratorTemplate*>(
        qsys::FindResourceData(instance, ResourceType::Accelerators, name)));
}

namespace {

// True when `window` is `top` or one of its children: the keys of another
// top-level window (a help viewer, say) are not the table's to translate.
bool IsWithin(HWND window, HWND top) {
    for (Window* w = FindWindowRecord(window); w; w = w->isChild() ? FindWindowRecord(w->parent) : nullptr)
        if (w->handle == top) return true;
    return false;
}

}  // namespace

int TranslateAccelerator(HWND hwnd, HACCEL accel, MSG* msg) {
    const AcceleratorTemplate* table = LookupAccelerators(accel);
    if (!table || !msg || !IsWindow(hwnd) || Tracking().hwnd) return FALSE;
    if (!IsWithin(msg->hwnd, hwnd)) return FALSE;
    UINT message = msg->message;
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN && message != WM_CHAR && message != WM_SYSCHAR)
        return FALSE;
    KeyModifiers mods;
    mods.shift = GetKeyState(VK_SHIFT) < 0;
    mods.control = GetKeyState(VK_CONTROL) < 0;
    mods.alt = (msg->lParam & KF_ALTDOWN_LPARAM) != 0 || GetKeyState(VK_MENU) < 0;
    for (int i = 0; i < table->count; ++i) {
        const AcceleratorEntry& entry = table->entries[i];
        if (!AcceleratorMatches(entry, message, msg->wParam, mods)) continue;
        // A command whose menu item is greyed or disabled is not sent, but
        // the key is still used up.
        HMENU menu = GetMenu(hwnd);
        const MenuItem* item = menu ? FindMenuItem(menu, entry.command, MF_BYCOMMAND) : nullptr;
        if (item && (item->flags & (MF_GRAYED | MF_DISABLED))) return TRUE;
        SendMessage(hwnd, WM_COMMAND, entry.command, MAKELPARAM(0, 1));
        return TRUE;
    }
    return FALSE;
}
