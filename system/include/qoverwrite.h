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
// part-way puts the old bytes back.  One save of a file runs at a time,
// across processes: a second waits for the first to finish before it reads
// the file.
#pragma once

#include <cstdint>

// Results of dos_overwrite.
#define DOS_OVERWRITE_FAILED -1          // nothing of it is in the file
#define DOS_OVERWRITE_DONE 0             // written and flushed, and recorded in the journal
#define DOS_OVERWRITE_DONE_UNJOURNALED 1 // written and flushed; no record could be kept

// `merged` (count bytes, may be `wanted` itself) receives the range as the
// file now holds it, on success.
int dos_overwrite(int handle, int64_t offset, const void* original, const void* wanted, unsigned count,
                  int64_t expectedLength, void* merged);

// An overwrite of many runs at once, recorded as one save: one record in
// the journal, one mark, so that one undo takes all of it back.  Runs that
// span more than DOS_OVERWRITE_RUNS_MOST bytes are more than a record holds:
// they are written with their bytes before kept aside only while the write
// runs (DOS_OVERWRITE_DONE_UNJOURNALED: no undo later).  Run k's
// count bytes from its offset become its pattern repeated from the run's
// first byte; where a bit of `keep` (same period, or null) is set, that bit
// keeps what the file holds.  Runs lie apart, in file order.
struct DosOverwriteRun {
    int64_t offset;
    uint32_t count;
    const uint8_t* pattern;
    const uint8_t* keep;
    uint32_t period;
};
// Asked between pieces of the write with the bytes written so far: an
// answer other than 0 stops it, and everything it wrote is put back (also
// when a write fails).
typedef int (*DosOverwriteProgress)(void* context, int64_t done, int64_t total);
#define DOS_OVERWRITE_STOPPED 2          // stopped by the caller: the file is as it was
// The most bytes the runs of one overwrite may span for their bytes before
// and after to fit one journal record.
#define DOS_OVERWRITE_RUNS_MOST (7 << 20)
int dos_overwrite_runs(int handle, const struct DosOverwriteRun* runs, unsigned runCount, int64_t expectedLength,
                       DosOverwriteProgress progress, void* context);

// Why the last save, settling or draft could not use the journal's
// directory, as a sentence without a full stop; "" when nothing stood in
// the way (there may simply be no directory).
const char* dos_journal_problem(void);

// A save that was cut short (the process or the machine stopped in the
// middle), as the next opening of its file finds it.
struct DosUnfinishedSave {
    int64_t first, last;   // the first and last byte it changed
    char savedAt[20];      // "2027-01-03 09:58", local time
};
#define DOS_UNFINISHED_NONE 0     // none, or none that needs the user
#define DOS_UNFINISHED_TORN 1     // part of it reached the file: restoring is up to the user
#define DOS_UNFINISHED_CHANGED 2  // the file changed since: nothing can be restored, and nothing will be

// Looks at the file's saves that have no mark, when none of them is still
// running in another process.  Those the file's bytes settle are settled
// without a word: a save that went through stays one that can be undone,
// one that wrote nothing is dropped.  A torn one is described in `save`
// and left for dos_overwrite_settle; one over bytes that changed since is
// described and settled as it is.  A save is reported once.
int dos_overwrite_unfinished(int handle, struct DosUnfinishedSave* save);
// Settles the torn save: restore 1 writes its old bytes back (flushed), 0
// leaves the file as it is.  Either way it is not asked about again.  0,
// or -1 when the old bytes could not be put back.
int dos_overwrite_settle(int handle, int restore);
