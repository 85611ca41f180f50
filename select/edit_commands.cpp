// Which of the commands that read or change many bytes can be chosen.
#include "select/edit_commands.h"

#include "select/selection.h"

namespace {

// Keeps the menu items in step with the selection, the cursor and the edit mode, which are read
// afresh on each call.
constexpr UINT kCopyItem = 401;
constexpr UINT kCopyAsItem = 402;
constexpr UINT kPasteItem = 403;
constexpr UINT kFillItem = 404;
constexpr UINT kReplaceItem = 207;

void ShowAvailable(UINT item, bool available) {
    const UINT state = GetMenuState(editor.mainMenu, item, MF_BYCOMMAND);
    // GetMenuState gives -1 for an item the menu does not have.
    if (state == static_cast<UINT>(-1)) return;
    // The menu is touched only when the state differs, which keeps repeated calls cheap.
    if (((state & MF_GRAYED) == 0) != available)
        EnableMenuItem(editor.mainMenu, item, available ? MF_ENABLED : MF_GRAYED);
}

}  // namespace

bool CanChangeBytes() { return editor.editMode != 0 && !editor.readOnly; }

void ShowEditCommandsAvailable() {
    if (!editor.mainMenu) return;
    FileOffset first, last;
    const bool selected = SelectionBounds(&first, &last);
    const bool editing = CanChangeBytes();
    ShowAvailable(kCopyItem, selected);
    ShowAvailable(kCopyAsItem, selected);
    // Paste starts at the cursor and needs no selection; a negative cursor means none is placed.
    ShowAvailable(kPasteItem, editing && editor.cursor >= 0);
    ShowAvailable(kFillItem, editing && selected);
    ShowAvailable(kReplaceItem, editing);
}
