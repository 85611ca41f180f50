/*
 * Turns the result of dos_overwrite_unfinished for the open file into silence, a notice or a
 * question. Only a torn save in a writable file reaches the question, and the answer goes on to
 * dos_overwrite_settle.
 */
#include "document/save_recovery.h"

#include <qoverwrite.h>

#include <cstdio>

#include "document/window_buffer.h"
#include "state/editor_state.h"
#include "view/scrolling.h"

void OfferToRestoreUnfinishedSave() {
    // OpenDocument calls this even when its open failed and left the handle at -1.
    if (editor.fileHandle <= 0) return;
    DosUnfinishedSave save = {};
    const int found = dos_overwrite_unfinished(editor.fileHandle, &save);
    char text[400];
    if (found == DOS_UNFINISHED_CHANGED || found == DOS_UNFINISHED_LOST) {
        snprintf(text, sizeof text,
                 found == DOS_UNFINISHED_CHANGED
                     ? "A save of %s was cut short and the file has changed since; nothing was restored"
                     : "A save of %s was cut short and the journal's copy of its old bytes is damaged; nothing was "
                       "restored",
                 editor.fileName);
        MessageBox(editor.mainWindow, text, "Quillon", MB_OK | MB_ICONASTERISK);
        return;
    }
    // Only a file open for writing can be restored; a read-only one is asked
    // about the next time it opens for writing.
    if (found != DOS_UNFINISHED_TORN || editor.readOnly) return;
    snprintf(text, sizeof text,
             "The last save did not finish (%s, bytes %08llx to %08llx). Restore the bytes it changed?", save.savedAt,
             static_cast<unsigned long long>(save.first), static_cast<unsigned long long>(save.last));
    const int answer = MessageBox(editor.mainWindow, text, "Confirmation", MB_OKCANCEL | MB_ICONQUESTION);
    // Cancel is passed on too, as false; a failure is reported only after OK, when a restore was
    // asked for.
    if (dos_overwrite_settle(editor.fileHandle, answer == IDOK) != 0 && answer == IDOK)
        MessageBox(editor.mainWindow, "Write error", "Error", MB_OK | MB_ICONHAND);
    // LoadWindowAt commits pending edits and drops the draft, so OpenDocument runs this before
    // OfferToPutBackKeptEdits.
    LoadWindowAt(editor.windowBase);   // the window shows the file as it is now
    InvalidateClient(editor.mainWindow);
}
