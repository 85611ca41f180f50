// The program's resource module: every named resource the program loads.
#include "resources/program_resources.h"

#include "resources/dialog_templates.h"

namespace {

// Ties each resource's type and name to the address of its template, which is defined elsewhere;
// the name must match the string a caller passes, as FindCommand passes "SEARCH" to DialogBox.
const ResourceEntry kEntries[] = {
    {ResourceType::Menu, "MENU", &MainMenuTemplate},
    {ResourceType::Accelerators, "ACCMAIN", &MainAccelerators},
    {ResourceType::Dialog, "SEARCH", &SearchDialogTemplate},
    {ResourceType::Dialog, "OFFSET", &OffsetDialogTemplate},
    {ResourceType::Dialog, "LOADFILE", &LoadFileDialogTemplate},
    {ResourceType::Dialog, "SELECT", &SelectDialogTemplate},
    {ResourceType::Dialog, "COPYAS", &CopyAsDialogTemplate},
    {ResourceType::Dialog, "FILL", &FillDialogTemplate},
    {ResourceType::Dialog, "REPLACE", &ReplaceDialogTemplate},
    {ResourceType::Bitmap, "BITEDIT", &EditBitmapTemplate},
    {ResourceType::Bitmap, "BITVIEW", &ViewBitmapTemplate},
    {ResourceType::Icon, "ICON", &IconTemplate},
};

}  // namespace

// The count comes from the array's size, twelve rows at present, so a row added to or removed from
// the table needs no change here.
const ResourceModule ProgramResources = {kEntries, sizeof kEntries / sizeof kEntries[0]};
