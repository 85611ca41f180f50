// The dialog templates of the program's resources.
#pragma once

#include <qresource.h>

extern const DialogTemplate SearchDialogTemplate;    // "SEARCH"
extern const DialogTemplate OffsetDialogTemplate;    // "OFFSET"
extern const DialogTemplate LoadFileDialogTemplate;  // "LOADFILE"
extern const DialogTemplate SelectDialogTemplate;    // "SELECT"
extern const DialogTemplate CopyAsDialogTemplate;    // "COPYAS"
extern const DialogTemplate FillDialogTemplate;      // "FILL"
extern const DialogTemplate ReplaceDialogTemplate;   // "REPLACE"
