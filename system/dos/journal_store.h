// The rollback journals on disk: one file per journaled file, named by the
// file's device and inode, in the user's state directory
// ($XDG_STATE_HOME/quillon, else ~/.local/state/quillon; mode 0700, the
// journals 0600).  Every change is flushed to the disk before it returns.
#pragma once

#include <string>
#include <vector>

#include "journal_format.h"

namespace qsys::dos::journal {

// A file's journal keeps at most this many records and this many bytes;
// the oldest go first.
constexpr size_t kMaxRecords = 64;
constexpr size_t kMaxBytes = 16u << 20;

// The journals' directory, or "" when the environment names none.
std::string JournalDirectory();

// The records of that file's journal, marks applied; records made on
// another file that had the same device and inode are left out.  Empty
// when there is no journal or it cannot be read.
std::vector<Record> LoadRecords(const FileIdentity& file);

// Appends the record, pending, and sets its sequence number.  Records of
// other files and the oldest beyond the limits are dropped first.  False
// when the journal cannot be written: nothing can then be undone.
bool AppendRecord(Record& record);

// Settles a record.  False when the mark could not be written.
bool AppendMark(const FileIdentity& file, uint32_t sequence, State state);

}  // namespace qsys::dos::journal
