// The rollback journals on disk: one per journaled file, named by the file's
// device and inode, in the private state directory (see state_directory.h).
// A journal is changed only under its file's lock, an open-file-description
// lock on a lock file beside it that is never replaced: a save holds it
// from before it reads the file until its mark is written, so a pending
// record whose lock is held belongs to a save still running.  Every change
// is flushed to the disk before it returns.
#pragma once

#include <string>
#include <vector>

#include "journal_format.h"
#include "state_directory.h"

namespace qsys::dos::journal {

// A file's journal keeps at most this many records and this many bytes,
// the data files of its records counted in; the oldest go first.  The
// newest record is kept whatever its size.
constexpr size_t kMaxRecords = 64;
constexpr size_t kMaxBytes = 16u << 20;

// The identity of the regular file behind fd (with its birth time where
// the file system keeps one), or of the block device by its number; false
// when it cannot be had.
bool IdentityOf(int fd, const std::string& path, FileIdentity& file);
// The same for the file open on a DOS handle, with its host fd.
bool HandleIdentity(int handle, int& fd, FileIdentity& file);

// Every record of that file's journal, marks applied, whatever file it was
// made on (see FileIdentity::appliesTo).  Empty when there is no journal;
// problem says why when one cannot be used.
std::vector<Record> LoadRecords(const FileIdentity& file, std::string& problem);

// The name the file's journal, lock and draft share in the state
// directory: its device and inode in hex, "801-4d2".
std::string BaseName(const FileIdentity& file);

// A save time as people read it: "2027-01-03 09:58" in local time.
std::string SavedTime(int64_t when);

class JournalLock {
public:
    // Takes the file's lock, waiting for a save that holds it when wait is
    // set.  create: make the state directory where it is missing (a save).
    JournalLock(const FileIdentity& file, bool create, bool wait);
    ~JournalLock();
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;

    bool held() const { return lockFd_ >= 0; }
    // Another process holds it (only without wait).
    bool busy() const { return busy_; }
    // Why there is no journal to use, or "".
    const std::string& problem() const { return problem_; }

    const StateDirectory& directory() const { return directory_; }

    std::vector<Record> records();
    // The sequence number the next record appended gets: a record in a
    // data file has its data file written under that name first.
    uint32_t nextSequence();
    // Appends the record, pending, and sets its sequence number.  Records
    // of other files and the oldest beyond the limits are dropped first,
    // and with them their data files, and any data file no record of the
    // file needs.  False when the journal cannot be written (problem says
    // why): then nothing of the record stays.
    bool append(Record& record);
    // Settles a record.  False when the mark could not be written.  A
    // record that cannot be taken back any more loses its data file.
    bool mark(uint32_t sequence, State state);

private:
    void removeDataFilesBeyond(const std::vector<const Record*>& kept) const;

    FileIdentity file_;
    StateDirectory directory_;
    std::string name_;   // of the journal, in the directory
    int lockFd_ = -1;
    bool busy_ = false;
    std::string problem_;
};

}  // namespace qsys::dos::journal
