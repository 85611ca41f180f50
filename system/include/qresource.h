// Resources: the data a program hands to the system by name (menus,
// accelerator tables, dialog templates, bitmaps, icons).  A program defines
// one ResourceModule named ProgramResources; the system's start-up makes it
// the module of the program's instance.  Names match without regard to case.
#pragma once

#include "qwin.h"

enum class ResourceType { Menu, Accelerators, Dialog, Bitmap, Icon };

// A menu: the bar items in order; a pop-up item (MF_POPUP) lists its items in
// `items`.  Flags are MF_ values (MF_POPUP, MF_SEPARATOR, MF_HELP, MF_GRAYED).
struct MenuItemTemplate {
    UINT flags;
    UINT id;
    LPCSTR text;                      // with '&' before the mnemonic letter
    const MenuItemTemplate* items;    // pop-up contents, or null
    int itemCount;
};
struct MenuTemplate {
    const MenuItemTemplate* items;
    int itemCount;
};

struct AcceleratorEntry {
    BYTE flags;   // FVIRTKEY, FSHIFT, FCONTROL, FALT
    WORD key;     // virtual key (with FVIRTKEY) or character
    WORD command;
};
struct AcceleratorTemplate {
    const AcceleratorEntry* entries;
    int count;
};

// Dialog templates, in dialog units (4 per column, 8 per row).  Controls in
// template order, which is the tab order.  Class names: "BUTTON", "EDIT",
// "STATIC", "LISTBOX", "COMBOBOX".
struct DialogItemTemplate {
    LPCSTR className;
    LPCSTR text;
    int id;
    int x, y, cx, cy;
    DWORD style;      // WS_ and control styles; WS_CHILD | WS_VISIBLE are implied
};
struct DialogTemplate {
    DWORD style;      // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME ...
    int x, y, cx, cy;
    LPCSTR caption;
    LPCSTR fontName;  // informational: every dialog is drawn in the system font
    int pointSize;
    const DialogItemTemplate* items;
    int itemCount;
};

// A bitmap or icon: a 16-colour image in XPM form (the lines of the XPM
// array, header and colour lines included) and the cells that stand for it
// on a character terminal.
struct TextFormCell {
    char32_t ch;
    COLORREF fg;
    COLORREF bg;
};
struct ImageTemplate {
    const char* const* xpm;
    int xpmLineCount;
    const TextFormCell* textForm;   // textWidth x textHeight cells, row by row
    int textWidth;
    int textHeight;
};

struct ResourceEntry {
    ResourceType type;
    LPCSTR name;
    const void* data;   // MenuTemplate, AcceleratorTemplate, DialogTemplate or ImageTemplate
};
struct ResourceModule {
    const ResourceEntry* entries;
    int count;
};

extern const ResourceModule ProgramResources;
