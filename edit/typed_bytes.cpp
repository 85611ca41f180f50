/*
 * Keeps a stack of typed positions for Backspace: a store into the window pushes the byte's index
 * in windowBuffer, and taking back pops the newest and copies that byte again from loadedBuffer.
 * Indexes count from windowBase, so the stack holds good only for the window it was filled for.
 */
#include "edit/typed_bytes.h"

#include <cstring>

#include "edit/edit_mode.h"

namespace {

void RestoreAsLoaded(uint16_t index) { editor.windowBuffer[index] = editor.loadedBuffer[index]; }

}  // namespace

void ForgetTypedBytes() {
    editor.typedCount = 0;
    editor.typedForgotten = 0;
    editor.pendingDigitAt = -1;
}

void RememberTypedByte(FileOffset at, bool highDigit) {
    const uint16_t index = static_cast<uint16_t>(at - editor.windowBase);
    editor.pendingDigitAt = highDigit ? at : -1;
    // Both digits of a hex pair share one entry: 4 then 1 typed at index 5 leave a single 5.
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
    // Runs after a dropped high digit too, so one Backspace can restore two bytes.
    if (editor.typedCount > 0) {
        const uint16_t index = editor.typedBytes[--editor.typedCount];
        RestoreAsLoaded(index);
        editor.cursor = editor.windowBase + index;
        editor.markStart = editor.cursor;
        editor.markLength = 1;
        if (editor.editMode == 1) editor.nibble = 0;
        KeepCursorShown();
        changed = true;
    }
    // Once an old entry has been dropped, an empty stack no longer proves that the window equals
    // what was loaded.
    if (editor.typedCount == 0 && !editor.typedForgotten) editor.modified = 0;
    return changed;
}
