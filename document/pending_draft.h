// The draft of the window's pending edits: every byte changed and not yet
// saved is kept on disk beside the file's journal, written within a second
// of the change and again when a signal ends the program, so that a
// hang-up, a kill or a crash loses nothing typed.  The file itself is
// never written but by a save.
#pragma once

#include "state/editor_state.h"

// The timer that writes the draft a second after a change.
constexpr UINT kDraftTimer = 18;

// The open file starts a draft of its own, empty.
void BeginDraft();
// The byte at that index of the window was just changed by an edit (or
// changed back).
void NoteChangedByte(uint16_t index);
// The timer's tick: the draft goes to the disk.
void WriteDraft();
// The edits were saved or given up: the draft goes.
void DropDraft();
// A save of the edits failed and wrote nothing into a file still of its
// length: the draft, written now,
// stays on disk for the next opening of the file, and the edits that
// follow start a draft of their own.
void SetDraftAside();
