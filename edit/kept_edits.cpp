#include "edit/kept_edits.h"

#include <qdraft.h>

#include <cstdio>

#include "document/pending_draft.h"
#include "document/window_buffer.h"
#include "edit/edit_mode.h"
#include "edit/typed_bytes.h"
#include "view/scrolling.h"

namespace {

// The window from the view's first line, with the kept bytes laid over it
// as pending edits, each one keystroke for Backspace.  A view the kept
// bytes do not fit into from there moves to the first of them.
void PutBack(const DosDraft& draft) {
    FileOffset base = editor.topLine * 16;
    if (draft.first < base || draft.last - base >= kWindowSize) {
        FileOffset line = draft.first / 16;
        if (line > editor.lastTopLine) line = editor.lastTopLine;
        editor.topLine = line;
        SetScrollPos(editor.mainWindow, SB_VERT, ScrollPosFor(line), TRUE);
        base = line * 16;
    }
    LoadWindowAt(base);
    KeepLoadedWindow();
    FileOffset size = editor.fileSize - base;
    if (size > kWindowSize) size = kWindowSize;
    dos_draft_apply(editor.fileHandle, base, editor.windowBuffer, static_cast<unsigned>(size));
    for (uint16_t i = 0; i < size; ++i) {
        if (editor.windowBuffer[i] == editor.loadedBuffer[i]) continue;
        RememberKeptByte(i);
        NoteChangedByte(i);
        editor.modified = 1;
    }
    WriteDraft();
}

void EnterEditModeAt(FileOffset offset) {
    editor.editMode = 1;
    ShowCaret(editor.mainWindow);
    ShowModeBitmap(editor.mainWindow, editor.editBitmap);
    editor.cursor = offset;
    editor.nibble = 0;
    editor.markStart = offset;
    editor.markLength = 1;
    KeepCursorShown();
    InvalidateClient(editor.mainWindow);
}

}  // namespace

void OfferToPutBackKeptEdits() {
    DosDraft draft = {};
    const bool found = editor.fileHandle > 0 && dos_draft_found(editor.fileHandle, &draft) == 1;
    BeginDraft();
    // A file open for reading only takes no edits: the draft waits for an
    // opening that can.
    if (!found || editor.readOnly) return;
    char text[160];
    snprintf(text, sizeof text, "Unsaved changes to %u %s from %s were kept. Put them back?", draft.count,
             draft.count == 1 ? "byte" : "bytes", draft.savedAt);
    if (MessageBox(editor.mainWindow, text, "Confirmation", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        dos_draft_discard(editor.fileHandle);
        return;
    }
    PutBack(draft);
    if (editor.modified) EnterEditModeAt(draft.first);
}
