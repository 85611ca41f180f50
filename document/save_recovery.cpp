#include "document/save_recovery.h"

#include <qoverwrite.h>

#include "state/editor_state.h"

void OfferToRestoreUnfinishedSave() {
    // Only a file open for writing can be restored; a read-only one is asked
    // about the next time it opens for writing.
    if (editor.fileHandle <= 0 || editor.readOnly || !dos_overwrite_unfinished(editor.fileHandle)) return;
    // The window does not hold this file yet: nothing is painted meanwhile.
    editor.committing = 1;
    const int answer = MessageBox(editor.mainWindow, "The last save did not finish. Restore the bytes it changed?",
                                  "Confirmation", MB_OKCANCEL | MB_ICONQUESTION);
    editor.committing = 0;
    if (dos_overwrite_settle(editor.fileHandle, answer == IDOK) != 0 && answer == IDOK)
        MessageBox(editor.mainWindow, "Write error", "Error", MB_OK | MB_ICONHAND);
}
