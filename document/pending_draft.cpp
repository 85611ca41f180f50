#include "document/pending_draft.h"

#include <qdraft.h>

void BeginDraft() {
    DropDraft();
    dos_draft_begin(editor.fileHandle);
}

void NoteChangedByte(uint16_t index) {
    dos_draft_put(editor.windowBase + index, editor.windowBuffer[index], editor.loadedBuffer[index]);
    if (editor.draftTimerSet) return;
    editor.draftTimerSet = SetTimer(editor.mainWindow, kDraftTimer, 1000, nullptr) != 0;
}

void WriteDraft() {
    if (editor.draftTimerSet) KillTimer(editor.mainWindow, kDraftTimer);
    editor.draftTimerSet = 0;
    // Another run on the same file may keep the draft for now: try again
    // in a second, so that these edits are kept once it has gone.
    if (dos_draft_write() == 1)
        editor.draftTimerSet = SetTimer(editor.mainWindow, kDraftTimer, 1000, nullptr) != 0;
}

void DropDraft() {
    if (editor.draftTimerSet) KillTimer(editor.mainWindow, kDraftTimer);
    editor.draftTimerSet = 0;
    dos_draft_drop();
}

void SetDraftAside() {
    if (editor.draftTimerSet) KillTimer(editor.mainWindow, kDraftTimer);
    editor.draftTimerSet = 0;
    dos_draft_write();
    dos_draft_begin(editor.fileHandle);
}
