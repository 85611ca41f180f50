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
    dos_draft_write();
}

void DropDraft() {
    if (editor.draftTimerSet) KillTimer(editor.mainWindow, kDraftTimer);
    editor.draftTimerSet = 0;
    dos_draft_drop();
}
