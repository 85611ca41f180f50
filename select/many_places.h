// Changes of many bytes: inside the window they become pending edits, as
// typing does; beyond it they are confirmed once and written as one save.
#pragma once

#include <qoverwrite.h>

#include "state/editor_state.h"

// The runs (in file order, apart) as pending edits when the window holds
// all of them; else, after "Write N bytes in M places?", written through
// the journal as one save, with progress in the title and Esc to stop (the
// file is then as it was).  True when the bytes were stored or written.
bool ChangeManyBytes(const DosOverwriteRun* runs, unsigned count);
