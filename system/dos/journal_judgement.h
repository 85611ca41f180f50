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
    Unreadable,      // the record's data file is missing, damaged or not acceptable
};

// dataFd: the record's data file, for a record in one.
Verdict JudgeByContents(int fd, const Record& record, int dataFd);
// The same, opening the record's data file in the directory as needed.
Verdict JudgeByContents(int fd, const Record& record, const StateDirectory& directory);

// The file holds exactly the bytes after over every range of the record.
bool StillAsSaved(int fd, const Record& record, int dataFd);

// Settles the file's pending records that need nobody (finished ones
// committed, untouched ones undone), oldest first, under the held lock,
// and stops at the first one that needs the user: a torn one is left
// pending, one whose file changed since, or whose data file cannot be
// read, is resolved.  True with it in `left` and its verdict when there is
// one.
bool SettlePendingRecords(JournalLock& lock, int fd, const FileIdentity& now, Record& left, Verdict& verdict);

}  // namespace qsys::dos::journal
