// The window buffer: one block of 16384 bytes of the file, the only place
// where file bytes are shown, edited and searched.
#include "document/window_buffer.h"

#include <qdos.h>
#include <qoverwrite.h>

#include <cstdio>
#include <cstring>

#include "document/pending_draft.h"
#include "document/status_text.h"
#include "edit/typed_bytes.h"
#include "view/scrolling.h"

namespace {

// The status row says it at every such save; why, once a run, when a
// directory that is not private stands in the way.
void ReportSaveWithoutUndo() {
    SetStatusMessage("Saved without undo");
    const char* problem = dos_journal_problem();
    if (problem[0] == '\0' || editor.journalProblemShown) return;
    editor.journalProblemShown = 1;
    char text[400];
    snprintf(text, sizeof text, "Saved without undo: %s.", problem);
    MessageBox(editor.mainWindow, text, "Quillon", MB_OK | MB_ICONASTERISK);
}

// Writes the bytes the user changed in the file's part of the window back
// at its own offset, over what the file holds there now, never past the end
// of the file.  The window then shows the file as it is.  The write's
// outcome: DOS_OVERWRITE_FAILED when nothing was written (the file changed
// length or went, or the write failed and was undone).
int WriteWindowBack() {
    FileOffset count = editor.fileSize - editor.windowBase;
    if (count > kWindowSize) count = kWindowSize;
    if (count <= 0) return DOS_OVERWRITE_FAILED;
    const int result = dos_overwrite(editor.fileHandle, editor.windowBase, editor.loadedBuffer, editor.windowBuffer,
                                     static_cast<unsigned>(count), editor.fileSize, editor.windowBuffer);
    if (result == DOS_OVERWRITE_FAILED) return result;
    memcpy(editor.loadedBuffer, editor.windowBuffer, static_cast<size_t>(count));
    ForgetTypedBytes();
    DropDraft();
    if (result == DOS_OVERWRITE_DONE_UNJOURNALED) ReportSaveWithoutUndo();
    return result;
}

// The edits go to the file; a write that fails is reported and the window
// shows the file again, while the edits wait in their draft for the next
// opening (a full disk may have room by then).  The write's outcome.
int WriteBackOrRestore() {
    const int result = WriteWindowBack();
    if (result == DOS_OVERWRITE_FAILED) {
        // A file that another program shortened or grew has no place for
        // these edits; one as it was (a full disk, a failing write) does.
        if (dos_lseek(editor.fileHandle, 0, DOS_SEEK_END) == editor.fileSize) SetDraftAside();
        MessageBox(editor.mainWindow, "Write error", "Error", MB_OK | MB_ICONHAND);
        LoadWindowAt(editor.windowBase);
    }
    return result;
}

// Both offsets inside the window, measured from its start so that nothing
// wraps near the largest offsets.
bool CoversBoth(FileOffset first, FileOffset last) {
    const FileOffset base = editor.windowBase;
    return base <= first && first - base < kWindowSize && base <= last && last - base < kWindowSize;
}

}  // namespace

void CommitWindow() {
    editor.committing = 1;
    if (editor.modified) {
        editor.modified = 0;
        int answer = MessageBox(editor.mainWindow, "Do you want to save the changes?", "Confirmation",
                                MB_OKCANCEL | MB_ICONQUESTION);
        if (answer == IDOK)
            WriteBackOrRestore();
        else
            LoadWindowAt(editor.windowBase);   // the edits are discarded
    }
    editor.committing = 0;
    InvalidateClient(editor.mainWindow);
}

void SaveWindow() {
    if (!editor.modified) return;
    editor.committing = 1;
    editor.modified = 0;
    if (WriteBackOrRestore() == DOS_OVERWRITE_DONE) SetStatusMessage("Saved");
    editor.committing = 0;
    InvalidateClient(editor.mainWindow);
}

void LoadWindowAt(FileOffset offset) {
    CommitWindow();
    // Without a file the buffer keeps what it holds.  Otherwise whatever
    // the read does not bring (the end of the file, or a file cut short by
    // another program) is zero, never bytes left from elsewhere.
    if (editor.fileHandle > 0) {
        int got = -1;
        if (dos_lseek(editor.fileHandle, offset, DOS_SEEK_SET) == offset)
            got = dos_read(editor.fileHandle, editor.windowBuffer, kWindowSize);
        if (got < 0) got = 0;
        memset(editor.windowBuffer + got, 0, static_cast<size_t>(kWindowSize - got));
        // The copy edits are measured against waits for the first edit: a
        // search reads two windows a tick and edits none.
        editor.loadedKept = 0;
        ForgetTypedBytes();
        DropDraft();   // what was pending is saved or given up
    }
    editor.windowBase = offset;
}

void KeepLoadedWindow() {
    if (editor.loadedKept) return;
    memcpy(editor.loadedBuffer, editor.windowBuffer, kWindowSize);
    editor.loadedKept = 1;
}

bool WindowCovers(FileOffset first, FileOffset last) { return CoversBoth(first, last); }

bool WindowCoversPage(FileOffset first, int16_t lines) {
    // Past the largest offset there is no byte to cover.
    FileOffset after;
    if (__builtin_add_overflow(first, 16 * lines, &after)) after = INT64_MAX;
    return CoversBoth(first, after);
}
