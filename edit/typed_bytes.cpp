#include "edit/typed_bytes.h"

#include <cstring>

#include "view/scrolling.h"

namespace {

void RestoreAsLoaded(uint16_t index) { editor.windowBuffer[index] = editor.loadedBuffer[index]; }

// Brings the cursor's line into view after a step back.
void ShowCursorLine() {
    const FileOffset line = editor.cursor / 16;
    const int16_t pageLines = ComputePageLines();   // with the status row
    const FileOffset lastShown = editor.topLine + (pageLines > 2 ? pageLines - 2 : 0);
    FileOffset top = editor.topLine;
    if (line < top) top = line;
    else if (line > lastShown) top = line - (lastShown - editor.topLine);
    if (top > editor.lastTopLine) top = editor.lastTopLine;
    if (top == editor.topLine) return;
    editor.topLine = top;
    editor.screenTop = 16 * top;
    SetScrollPos(editor.mainWindow, SB_VERT, ScrollPosFor(top), TRUE);
}

}  // namespace

void ForgetTypedBytes() {
    editor.typedCount = 0;
    editor.typedForgotten = 0;
    editor.pendingDigitAt = -1;
}

void RememberTypedByte(FileOffset at, bool highDigit) {
    const uint16_t index = static_cast<uint16_t>(at - editor.windowBase);
    editor.pendingDigitAt = highDigit ? at : -1;
    if (editor.typedCount > 0 && editor.typedBytes[editor.typedCount - 1] == index) return;
    if (editor.typedCount == kWindowSize) {   // full: the oldest goes
        memmove(editor.typedBytes, editor.typedBytes + 1, (kWindowSize - 1) * sizeof editor.typedBytes[0]);
        --editor.typedCount;
        editor.typedForgotten = 1;
    }
    editor.typedBytes[editor.typedCount++] = index;
}

bool TakeBackTypedByte() {
    if (editor.editMode == 0 || editor.cursor < 0) return false;
    bool changed = false;
    if (editor.editMode == 1 && editor.nibble == 1 && editor.pendingDigitAt == editor.cursor) {
        const uint16_t index = static_cast<uint16_t>(editor.cursor - editor.windowBase);
        RestoreAsLoaded(index);
        if (editor.typedCount > 0 && editor.typedBytes[editor.typedCount - 1] == index) --editor.typedCount;
        editor.nibble = 0;
        editor.pendingDigitAt = -1;
        changed = true;
    }
    if (editor.typedCount > 0) {
        const uint16_t index = editor.typedBytes[--editor.typedCount];
        RestoreAsLoaded(index);
        editor.cursor = editor.windowBase + index;
        editor.markStart = editor.cursor;
        editor.markLength = 1;
        if (editor.editMode == 1) editor.nibble = 0;
        ShowCursorLine();
        changed = true;
    }
    if (editor.typedCount == 0 && !editor.typedForgotten) editor.modified = 0;
    return changed;
}
