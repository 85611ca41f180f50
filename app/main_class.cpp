// The main window's class.
#include "app/application.h"

// Ties MainWindowProc, the menu and the icon to the class name that InitMainWindow passes to
// CreateWindow, so it must succeed first.
bool RegisterMainClass(HINSTANCE instance) {
    editor.charWidth = 0;
    WNDCLASS wc = {};
    wc.style = CS_DBLCLKS | CS_WHOLEPASTE;   // a terminal's paste comes whole, as WM_PASTE
    wc.lpfnWndProc = MainWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "ICON");
    wc.hCursor = nullptr;
    // A colour index plus one serves as the brush, keeping index 0 distinct from null.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszMenuName = "Menu";
    wc.lpszClassName = "QuillonWClass";
    return RegisterClass(&wc) != FALSE;
}
