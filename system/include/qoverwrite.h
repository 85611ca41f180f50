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
// the journal, one mark, so that one undo takes all of it back.  Its
// bytes before are recorded, and flushed, before any byte of the file is
// written; runs of more than 64 KiB in all keep them in a data file
// beside the journal, read in pieces, so that a change of any size is
// journaled with little memory.  Run k's count bytes from its offset
// become its pattern repeated from the run's first byte; where a bit of
// `keep` (same period, or null) is set, that bit keeps what the file
// holds.  Runs lie apart, in file order.
struct DosOverwriteRun {
    int64_t offset;
    uint32_t count;
    const uint8_t* pattern;
    const uint8_t* keep;
    uint32_t period;   // 1 to 65,536
};
// Asked now and then with the bytes gone through so far (a large
// overwrite reads its runs into the journal, then writes them: total
// counts both): an answer other than 0 stops it, and everything it wrote
// is put back (also when a write fails).  While that goes back, done runs
// back down to where the writing began; the answers then count for
// nothing.
typedef int (*DosOverwriteProgress)(void* context, int64_t done, int64_t total);
#define DOS_OVERWRITE_STOPPED 2          // stopped by the caller: the file is as it was
int dos_overwrite_runs(int handle, const struct DosOverwriteRun* runs, unsigned runCount, int64_t expectedLength,
                       DosOverwriteProgress progress, void* context);
// The same with the runs given one at a time, in file order, by `next`
// (1 with the run in *run, 0 when there are no more, -1 to stop: nothing
// is written then, DOS_OVERWRITE_STOPPED), so that no list of them need be
// held: a run's pattern and keep need last only until the next call.  All
// of them are taken before the file is written.  `bytes` is what the runs
// span in all, as the caller counted them when it asked: runs that span
// other than that write nothing (DOS_OVERWRITE_FAILED).
typedef int (*DosNextRun)(void* source, struct DosOverwriteRun* run);
int dos_overwrite_run_source(int handle, DosNextRun next, void* source, int64_t bytes, int64_t expectedLength,
                             DosOverwriteProgress progress, void* context);
// A source of runs held in an array: the runs from `next` on.
struct DosRunArray {
    const struct DosOverwriteRun* runs;
    unsigned count, next;
};
int dos_next_run_of_array(void* array, struct DosOverwriteRun* run);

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
#define DOS_UNFINISHED_LOST 3     // its bytes before are lost from the journal: the same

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
