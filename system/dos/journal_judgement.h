// What became of a save whose record has no mark, told by what the file
// holds now over the positions where the record's bytes before and after
// differ.
#pragma once

#include "journal_store.h"

namespace qsys::dos::journal {

enum class Verdict {
    Finished,        // every position holds the bytes after: the save went through
    NothingWritten,  // every position holds the bytes before
    Torn,            // some hold the bytes before, some those after
    ChangedSince,    // some hold neither: the file changed after the save
};

Verdict JudgeByContents(int fd, const Record& record);

// Settles the file's pending records that need nobody (finished ones
// committed, untouched ones undone), oldest first, under the held lock,
// and stops at the first one that needs the user: a torn one is left
// pending, one whose file changed since is resolved.  True with it in
// `left` and its verdict when there is one.
bool SettlePendingRecords(JournalLock& lock, int fd, const FileIdentity& now, Record& left, Verdict& verdict);

}  // namespace qsys::dos::journal
