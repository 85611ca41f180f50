// Reading the file past the window buffer, with the window's edits on top.
#include "select/file_bytes.h"

#include <qdos.h>

#include <cstring>

bool ReadShownBytes(FileOffset offset, uint8_t* out, size_t count) {
    if (editor.fileHandle <= 0 || offset < 0 || static_cast<FileOffset>(count) > editor.fileSize - offset) return false;
    if (dos_lseek(editor.fileHandle, offset, DOS_SEEK_SET) != offset) return false;
    size_t done = 0;
    while (done < count) {
        const unsigned piece = static_cast<unsigned>(count - done < 0x10000000 ? count - done : 0x10000000);
        const int got = dos_read(editor.fileHandle, out + done, piece);
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    // The part the window holds is taken from it, pending edits included.
    const FileOffset from = offset > editor.windowBase ? offset : editor.windowBase;
    const FileOffset windowEnd = editor.windowBase + kWindowSize;
    const FileOffset end = offset + static_cast<FileOffset>(count);
    const FileOffset to = end < windowEnd ? end : windowEnd;
    if (from < to)
        memcpy(out + (from - offset), editor.windowBuffer + (from - editor.windowBase), static_cast<size_t>(to - from));
    return true;
}
