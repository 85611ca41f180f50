// The menu calls of the interface that concern a window's menu bar.
#include "menu_model.h"
#include "runtime/kernel.h"
#include "window_internal.h"

namespace qsys::user {

void ReleaseWindowMenu(Window& window) {
    DestroyMenuTree(window.menu);
    window.menu = nullptr;
}

}  // namespace qsys::user

using namespace qsys::user;

// Weak: the window records' own file may define it too, and either serves.
__attribute__((weak)) HMENU GetMenu(HWND hwnd) {
    Window* window = FindWindowRecord(hwnd);
    return window && !window->isChild() ? window->menu : nullptr;
}

// Every call loads a fresh copy, which the window it is given to owns.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    const auto* templ =
        static_cast<const MenuTemplate*>(qsys::FindResourceData(instance, ResourceType::Menu, name));
    return templ ? MenuFromTemplate(*templ) : nullptr;
}

void DrawMenuBar(HWND hwnd) {
    if (Window* window = FindWindowRecord(hwnd)) InvalidateNonClient(*window);
}
