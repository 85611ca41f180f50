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

// Every call loads a fresh copy, which the window it is given to owns.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    const auto* templ =
        static_cast<const MenuTemplate*>(qsys::FindResourceData(instance, ResourceType::Menu, name));
    return templ ? MenuFromTemplate(*templ) : nullptr;
}

void DrawMenuBar(HWND hwnd) {
    if (Window* window = FindWindowRecord(hwnd)) InvalidateNonClient(*window);
}
