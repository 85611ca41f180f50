/*
 * Keeps a ring of overwritten byte values that storing fills and Backspace empties from the newest
 * end. Entries hold indexes into the window, not file offsets, so they hold good only while
 * windowBase stays the same. A typed byte must be remembered before it is stored, since its old
 * value is read from windowBuffer; a kept byte takes it from loadedBuffer and can be remembered
 * afterwards.
 */
#include "edit/typed_bytes.h"

#include <cstring>

#include "document/pending_draft.h"
#include "edit/edit_mode.h"

void ForgetTypedBytes() {
    editor.typedCount = 0;
    editor.typedNewest = 0;
    editor.pendingDigitAt = -1;
}

namespace {

void Push(uint16_t index, uint8_t previous) {
    editor.typedBytes[editor.typedNewest] = {index, previous};
    editor.typedNewest = static_cast<uint16_t>((editor.typedNewest + 1) % kWindowSize);
    if (editor.typedCount < kWindowSize) ++editor.typedCount;   // else the oldest was written over
}

}  // namespace

void RememberTypedByte(FileOffset at, bool highDigit) {
    const uint16_t index = static_cast<uint16_t>(at - editor.windowBase);
    // The low digit after its own high digit completes that keystroke.
    const bool completes = !highDigit && editor.pendingDigitAt == at;
    editor.pendingDigitAt = highDigit ? at : -1;
    // Typing A then 5 over 00 pushes 00 once: the 5 finds its own offset pending and adds nothing.
    if (!completes) Push(index, editor.windowBuffer[index]);
}

void RememberKeptByte(uint16_t index) { Push(index, editor.loadedBuffer[index]); }

bool TakeBackTypedByte() {
    if (editor.editMode == 0 || editor.cursor < 0 || editor.typedCount == 0) return false;
    // From slot 0 this steps back to kWindowSize - 1.
    editor.typedNewest = static_cast<uint16_t>((editor.typedNewest + kWindowSize - 1) % kWindowSize);
    --editor.typedCount;
    const EditorState::TypedByte typed = editor.typedBytes[editor.typedNewest];
    editor.windowBuffer[typed.index] = typed.previous;
    NoteChangedByte(typed.index);
    editor.pendingDigitAt = -1;
    editor.cursor = editor.windowBase + typed.index;
    editor.markStart = editor.cursor;
    editor.markLength = 1;
    if (editor.editMode == 1) editor.nibble = 0;
    KeepCursorShown();
    editor.modified = memcmp(editor.windowBuffer, editor.loadedBuffer, kWindowSize) != 0;
    return true;
}
