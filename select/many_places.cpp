// One question and one undo for a change of many bytes.
#include "select/many_places.h"

#include <cstdio>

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

bool WindowHoldsAll(const DosOverwriteRun* runs, unsigned count) {
    for (unsigned k = 0; k < count; ++k)
        if (runs[k].count > 0 && !WindowCovers(runs[k].offset, runs[k].offset + runs[k].count - 1)) return false;
    return true;
}

void StoreInWindow(const DosOverwriteRun* runs, unsigned count) {
    KeepLoadedWindow();
    for (unsigned k = 0; k < count; ++k) {
        for (uint32_t i = 0; i < runs[k].count; ++i) {
            uint8_t& byte = editor.windowBuffer[runs[k].offset + i - editor.windowBase];
            const uint8_t value = ByteOfRun(runs[k], i, byte);
            if (value == byte) continue;
            RememberTypedByte(runs[k].offset + i, false);
            byte = value;
            editor.modified = 1;
        }
    }
}

// The runs a user sees: runs that touch count as one place.
FileOffset Places(const DosOverwriteRun* runs, unsigned count) {
    FileOffset places = 0;
    for (unsigned k = 0; k < count; ++k)
        if (k == 0 || runs[k - 1].offset + runs[k - 1].count != runs[k].offset) ++places;
    return places;
}

// Between pieces of the write: the title shows how far it got, and Esc
// stops it.
int ShowWriting(void*, int64_t done, int64_t total) { return ShowProgress("Writing", done, total) ? 0 : 1; }

}  // namespace

bool ChangeManyBytes(const DosOverwriteRun* runs, unsigned count) {
    if (count == 0 || editor.fileHandle <= 0) return false;
    if (WindowHoldsAll(runs, count)) {
        StoreInWindow(runs, count);
        InvalidateClient(editor.mainWindow);
        return true;
    }
    FileOffset bytes = 0;
    for (unsigned k = 0; k < count; ++k) bytes += runs[k].count;
    // The window's own edits are saved or dropped first, as before any move.
    CommitWindow();
    char question[160], written[32], places[32];
    FormatThousands(written, sizeof written, static_cast<uint64_t>(bytes));
    const FileOffset runsSeen = Places(runs, count);
    FormatThousands(places, sizeof places, static_cast<uint64_t>(runsSeen));
    snprintf(question, sizeof question, "Write %s %s in %s %s?", written, bytes == 1 ? "byte" : "bytes", places,
             runsSeen == 1 ? "place" : "places");
    if (MessageBox(editor.mainWindow, question, "Confirmation", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return false;
    const int result = dos_overwrite_runs(editor.fileHandle, runs, count, editor.fileSize, ShowWriting, nullptr);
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
