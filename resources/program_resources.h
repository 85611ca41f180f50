// The program's resources that are data: menu, accelerators, bitmaps, icon.
#pragma once

#include <qresource.h>

extern const MenuTemplate MainMenuTemplate;              // "MENU"
extern const AcceleratorTemplate MainAccelerators;      // "ACCMAIN"
extern const ImageTemplate EditBitmapTemplate;           // "BITEDIT"
extern const ImageTemplate ViewBitmapTemplate;           // "BITVIEW"
extern const ImageTemplate IconTemplate;                 // "ICON"
