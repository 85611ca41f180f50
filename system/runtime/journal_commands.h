// The command-line forms that work on a file's save journal, without the
// full-screen interface: take back the newest save, and list the saves.
#pragma once

#include <cstdio>

namespace qsys {

// Takes back the newest save of the file that is not yet taken back, when
// the bytes it wrote are still in the file.  Reports on out (what was
// restored) or err (why nothing was); 0 when restored, 1 otherwise.
int RunUndoCommand(const char* path, FILE* out, FILE* err);

// Lists the saves of the file that can be taken back, newest first.  0, or
// 1 when the file cannot be examined.
int RunJournalCommand(const char* path, FILE* out, FILE* err);

}  // namespace qsys
