// Safe in-place overwrites of an open file, with a rollback journal.
//
// dos_overwrite writes a range back the way an editor that holds a copy of
// it needs: only the bytes the caller changed (where `wanted` differs from
// `original`, the range as the caller read it) are written, over the bytes
// the file holds at that moment, so changes another program made to the
// other bytes stay.  Nothing is written unless the handle still refers to a
// linked regular file of the length expected; the range's blocks are
// reserved first; the bytes before and after go to the file's rollback
// journal and are flushed before the file is touched; a write that fails
// part-way puts the old bytes back.
#pragma once

#include <cstdint>

// Results of dos_overwrite.
#define DOS_OVERWRITE_FAILED -1          // nothing of it is in the file
#define DOS_OVERWRITE_DONE 0             // written, flushed and journaled
#define DOS_OVERWRITE_DONE_UNJOURNALED 1 // written and flushed; the journal could not be written

// `merged` (count bytes, may be `wanted` itself) receives the range as the
// file now holds it, on success.
int dos_overwrite(int handle, int64_t offset, const void* original, const void* wanted, unsigned count,
                  int64_t expectedLength, void* merged);

// 1 when the newest record of the file's journal is an overwrite that never
// finished (the process or the machine stopped in the middle) and the file
// is still the one it was made on; 0 otherwise.
int dos_overwrite_unfinished(int handle);
// Settles that overwrite: restore 1 writes the recorded old bytes back
// (flushed), 0 leaves the file as it is.  Either way it is not unfinished
// any more.  0, or -1 when the old bytes could not be put back.
int dos_overwrite_settle(int handle, int restore);
