// Changes of many bytes: inside the window they become pending edits, as
// typing does; beyond it they are confirmed once and written as one save.
#pragma once

#include <qoverwrite.h>

#include "state/editor_state.h"

// A change given run by run, in file order (see dos_overwrite_run_source),
// with what the question says counted beforehand: the bytes its runs span,
// the places they make (runs that touch are one) and the first and last
// byte.
struct ManyRuns {
    DosNextRun next;
    void* source;
    FileOffset bytes, places, first, last;
};

// The runs as pending edits when the window holds all of them; else, after
// "Write N bytes in M places?", written through the journal as one save,
// with progress in the title and Esc to stop (the file is then as it was).
// True when the bytes were stored or written.
bool ChangeManyBytesFrom(const ManyRuns& change);
// The same for runs (in file order, apart) held in an array.
bool ChangeManyBytes(const DosOverwriteRun* runs, unsigned count);
