// Drafts: the edits of the open file that are not saved yet, kept on disk
// beside its journal, so that a hang-up, a kill or a crash loses none of
// them.  A draft is never written into the file itself: the next opening
// of the file finds it and the editor offers to put the edits back.
//
// The draft is kept in memory as it will be written, so that writing it
// from a signal handler (dos_draft_write_now) only writes and flushes.
#pragma once

#include <cstdint>

// The open file gets a draft of its own (any draft begun before ends,
// kept as it is on disk).  Nothing is written before the first change.
void dos_draft_begin(int handle);
// The byte at that offset now holds value, where the file holds onDisk:
// kept, or forgotten when the two are equal.  Nothing is written yet.
void dos_draft_put(int64_t offset, uint8_t value, uint8_t onDisk);
// Writes the draft to the disk and flushes it, when it changed since it
// was last written.  0; 1 when another run on the same file keeps its
// draft for now (worth trying again later); -1 when it could not be written.
int dos_draft_write(void);
// The same, from a signal handler: it writes what is in memory, whatever
// the main line was doing, and uses only calls safe in a handler.
void dos_draft_write_now(void);
// The edits were saved or given up: the draft goes, on disk too.
void dos_draft_drop(void);

// A draft left by an earlier run, for the file open on the handle: the
// same file as then, and every byte the draft changes still holding in
// the file what it held then, or the value typed (a save cut short wrote
// it; such bytes are not offered again).  One that no longer fits is
// removed.
struct DosDraft {
    unsigned count;        // bytes to put back
    int64_t first, last;   // the first and the last of them
    char savedAt[20];      // "2027-01-03 09:58", local time
};
// 1 and the draft described, or 0 when there is none.
int dos_draft_found(int handle, struct DosDraft* draft);
// Lays the draft's values into `window`, the file's bytes from `base` on
// (size bytes).  The draft on disk stays until the editor's own replaces
// or drops it.  The number of bytes laid in.
unsigned dos_draft_apply(int handle, int64_t base, uint8_t* window, unsigned size);
// Removes the earlier run's draft of the file without using it.
void dos_draft_discard(int handle);
