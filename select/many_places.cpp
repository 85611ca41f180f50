// One question and one undo for a change of many bytes.
#include "select/many_places.h"

#include <cstdio>

#include "document/pending_draft.h"
#include "document/status_text.h"
#include "document/window_buffer.h"
#include "edit/typed_bytes.h"
#include "select/progress.h"
#include "view/scrolling.h"

namespace {

uint8_t ByteOfRun(const DosOverwriteRun& run, uint32_t i, uint8_t now) {
    const uint32_t p = i % run.period;
    const uint8_t keep = run.keep ? run.keep[p] : 0;
    return static_cast<uint8_t>((now & keep) | (run.pattern[p] & ~keep));
}

// As typed bytes: each one a keystroke for Backspace, and kept in the draft.
void StoreInWindow(const DosOverwriteRun& run) {
    for (uint32_t i = 0; i < run.count; ++i) {
        const uint16_t index = static_cast<uint16_t>(run.offset + i - editor.windowBase);
        const uint8_t value = ByteOfRun(run, i, editor.windowBuffer[index]);
        if (value == editor.windowBuffer[index]) continue;
        RememberTypedByte(run.offset + i, false);
        editor.windowBuffer[index] = value;
        editor.modified = 1;
        NoteChangedByte(index);
    }
}

// Between pieces of the write: the title shows how far it got, and Esc
// stops it.  Once stopped (or when a write failed, and the count runs
// back), the title shows the bytes going back.
struct WriteShown {
    bool puttingBack = false;
    int64_t last = 0;
};

int ShowWriting(void* context, int64_t done, int64_t total) {
    WriteShown& shown = *static_cast<WriteShown*>(context);
    shown.puttingBack = shown.puttingBack || done < shown.last;
    shown.last = done;
    if (shown.puttingBack) {
        ShowProgress("Putting back", done, total);   // the answer counts for nothing now
        return 1;
    }
    if (ShowProgress("Writing", done, total)) return 0;
    shown.puttingBack = true;
    return 1;
}

}  // namespace

bool ChangeManyBytesFrom(const ManyRuns& change) {
    if (change.bytes <= 0 || editor.fileHandle <= 0) return false;
    DosOverwriteRun run;
    if (WindowCovers(change.first, change.last)) {
        KeepLoadedWindow();
        while (change.next(change.source, &run) > 0) StoreInWindow(run);
        InvalidateClient(editor.mainWindow);
        return true;
    }
    // The window's own edits are saved or dropped first, as before any move.
    CommitWindow();
    char question[160], written[32], places[32];
    FormatThousands(written, sizeof written, static_cast<uint64_t>(change.bytes));
    FormatThousands(places, sizeof places, static_cast<uint64_t>(change.places));
    snprintf(question, sizeof question, "Write %s %s in %s %s?", written, change.bytes == 1 ? "byte" : "bytes",
             places, change.places == 1 ? "place" : "places");
    if (MessageBox(editor.mainWindow, question, "Confirmation", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return false;
    WriteShown shown;
    const int result = dos_overwrite_run_source(editor.fileHandle, change.next, change.source, change.bytes,
                                                editor.fileSize, ShowWriting, &shown);
    UpdateTitle();
    editor.loadedKept = 0;
    LoadWindowAt(editor.windowBase);   // nothing pending: the window shows the file again
    InvalidateClient(editor.mainWindow);
    switch (result) {
    case DOS_OVERWRITE_DONE: SetStatusMessage("Saved"); return true;
    case DOS_OVERWRITE_DONE_UNJOURNALED: SetStatusMessage("Saved without undo"); return true;
    case DOS_OVERWRITE_STOPPED: SetStatusMessage("Stopped: nothing written"); return false;
    default: MessageBox(editor.mainWindow, "Write error", "Error", MB_OK | MB_ICONHAND); return false;
    }
}

bool ChangeManyBytes(const DosOverwriteRun* runs, unsigned count) {
    DosRunArray array = {runs, count, 0};
    ManyRuns change = {dos_next_run_of_array, &array, 0, 0, -1, -1};
    for (unsigned k = 0; k < count; ++k) {
        if (runs[k].count == 0) continue;
        change.bytes += runs[k].count;
        // Runs that touch are one place to the user.
        if (change.last < 0 || change.last + 1 != runs[k].offset) ++change.places;
        if (change.first < 0) change.first = runs[k].offset;
        change.last = runs[k].offset + runs[k].count - 1;
    }
    return ChangeManyBytesFrom(change);
}
