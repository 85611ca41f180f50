// The window buffer: one block of 16384 bytes of the file, the only place
// where file bytes are shown, edited and searched.
#include "document/window_buffer.h"

#include <qdos.h>

#include "view/scrolling.h"

namespace {

// Writes the file's part of the window back at its own offset, never past
// the end of the file.  False when the bytes did not all reach the file.
bool WriteWindowBack() {
    FileOffset count = editor.fileSize - editor.windowBase;
    if (count > kWindowSize) count = kWindowSize;
    if (count <= 0) return false;
    // A failed seek must not let the bytes land anywhere else in the file.
    if (dos_lseek(editor.fileHandle, editor.windowBase, DOS_SEEK_SET) != editor.windowBase)
        return false;
    return dos_write(editor.fileHandle, editor.windowBuffer, static_cast<unsigned>(count)) == count;
}

// Both offsets inside the window, compared in 64 bits so that nothing wraps
// near the largest offsets.
bool CoversBoth(int64_t first, int64_t last) {
    const int64_t base = editor.windowBase;
    const int64_t end = base + kWindowSize;
    return base <= first && first < end && base <= last && last < end;
}

}  // namespace

void CommitWindow() {
    editor.committing = 1;
    if (editor.modified) {
        editor.modified = 0;
        int answer = MessageBox(editor.mainWindow, "Do you want to save the changes?", "Confirmation",
                                MB_OKCANCEL | MB_ICONQUESTION);
        if (answer == IDOK) {
            if (!WriteWindowBack()) {
                MessageBox(editor.mainWindow, "Write error", "Error", MB_OK | MB_ICONHAND);
                LoadWindowAt(editor.windowBase);
            }
        } else {
            LoadWindowAt(editor.windowBase);   // the edits are discarded
        }
    }
    editor.committing = 0;
    InvalidateClient(editor.mainWindow);
}

void LoadWindowAt(FileOffset offset) {
    CommitWindow();
    // Without a file, or when the seek fails, the buffer keeps what it holds:
    // bytes from elsewhere must never be taken for the bytes at offset.
    if (editor.fileHandle > 0 && dos_lseek(editor.fileHandle, offset, DOS_SEEK_SET) == offset)
        dos_read(editor.fileHandle, editor.windowBuffer, kWindowSize);
    editor.windowBase = offset;
}

bool WindowCovers(FileOffset first, FileOffset last) { return CoversBoth(first, last); }

bool WindowCoversPage(FileOffset first, int16_t lines) {
    return CoversBoth(first, static_cast<int64_t>(first) + 16 * static_cast<int64_t>(lines));
}
