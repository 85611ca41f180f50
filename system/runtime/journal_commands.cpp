/*
 * Carries out the undo and list forms of the command line on one file's save journal. Both open
 * the file first, since its identity picks out the records that belong to it. Undo works with the
 * journal's lock: it settles pending saves, picks one committed record, checks the file against
 * it, writes the old bytes back and marks the record. Listing loads the records without keeping
 * the lock and never writes to the file, but compares contents to say where undo would refuse.
 */
#include "journal_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dos/journal_judgement.h"
#include "dos/journal_pieces.h"
#include "dos/range_write.h"
#include "runtime/options.h"

namespace qsys {
namespace {

namespace journal = dos::journal;

// How many bytes the save changed (its ranges run from the first to the
// last of them).
std::string Amount(const journal::Record& save) {
    // Within ranges only differing bytes count: before 41 42 43 and after 41 00 43 adds 1, not 3.
    // A record in a data file brings its count in data.changed.
    uint64_t count = save.data.changed;
    for (const journal::Range& r : save.ranges)
        for (size_t i = 0; i < r.before.size(); ++i) count += r.before[i] != r.after[i];
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

unsigned long long FirstOffset(const journal::Record& save) {
    if (save.inDataFile) return save.data.first;
    return save.ranges.empty() ? 0 : static_cast<unsigned long long>(save.ranges.front().offset);
}

// The file opened, with its identity.  False (with the reason on err)
// when it cannot be opened or is neither a regular file nor a block device.
bool OpenFile(const char* path, int flags, int& fd, journal::FileIdentity& file, FILE* err) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; IdentityOf can turn such files down only once
    // they are open.
    fd = open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 || !journal::IdentityOf(fd, path, file)) {
        fprintf(err, "quillon: %s: %s\n", Escaped(path).c_str(), fd < 0 ? strerror(errno) : "not a regular file or block device");
        // Nothing stays open on failure, so a caller must close fd only after a true return.
        if (fd >= 0) close(fd);
        return false;
    }
    return true;
}

void NoJournal(const std::string& name, const std::string& problem, FILE* err) {
    fprintf(err, "quillon: %s: no journal is used: %s\n", name.c_str(), Escaped(problem).c_str());
}

// The record's data file, for a record in one: -1 with `damaged` set when
// it cannot be used.
int OpenData(const journal::StateDirectory& directory, const journal::Record& save, bool& damaged) {
    std::string problem;
    const int fd = save.inDataFile ? journal::OpenDataFile(directory, save, problem) : -1;
    // Tells the two meanings of -1 apart: a record that is not in a data file also gives -1, but
    // with `damaged` false, and can still be undone.
    damaged = save.inDataFile && fd < 0;
    return fd;
}

// Why nothing applies to the file when saves of its inode were made while
// it had another length, or "".
std::string LengthChanged(const std::vector<journal::Record>& records, const journal::FileIdentity& now) {
    for (auto r = records.rbegin(); r != records.rend(); ++r) {
        journal::FileIdentity then = r->file;
        // With the length made equal, appliesTo turns on the rest of the identity: a save made at
        // 4096 bytes matches the same file at 5000, and the message quotes both.
        then.length = now.length;
        if (r->state == journal::State::Committed && then.appliesTo(now))
            return "its length changed since its last save (" + std::to_string(r->file.length) + " bytes then, " +
                   std::to_string(now.length) + " now); nothing undone";
    }
    return "";
}

}  // namespace

int RunUndoCommand(const char* path, FILE* out, FILE* err) {
    int fd;
    journal::FileIdentity file;
    if (!OpenFile(path, O_RDWR, fd, file, err)) return 1;
    const std::string name = Escaped(path);
    journal::JournalLock lock(file, false, true);   // waits for a save that runs
    if (!lock.problem().empty()) {
        NoJournal(name, lock.problem(), err);
        close(fd);
        return 1;
    }
    journal::Record cut;
    journal::Verdict verdict;
    // Settling comes before lock.records() is read because the choice below considers Committed
    // records only. A save found half written ends the command, so no older record is applied on
    // top of it.
    if (lock.held() && journal::SettlePendingRecords(lock, fd, file, cut, verdict) &&
        verdict == journal::Verdict::Torn) {
        fprintf(err, "quillon: %s: its save of %s was cut short part-way; open it in quillon to restore or keep it\n",
                name.c_str(), journal::SavedTime(cut.savedAt).c_str());
        close(fd);
        return 1;
    }
    const std::vector<journal::Record> records = lock.records();
    const journal::Record* save = nullptr;
    // There is no break: records run oldest first, so the last match is the newest. With saves 1
    // and 2 Committed and 3 Undone it picks 2, which is how repeated undos step back. `save`
    // points into `records`, which must outlive it.
    for (const journal::Record& r : records)
        if (r.state == journal::State::Committed && r.file.appliesTo(file)) save = &r;
    if (!save) {
        const std::string why = LengthChanged(records, file);
        fprintf(err, "quillon: %s: %s\n", name.c_str(), why.empty() ? "nothing to undo" : why.c_str());
        close(fd);
        return 1;
    }
    bool damaged = false;
    const journal::DataFd data(OpenData(lock.directory(), *save, damaged));
    if (damaged) {
        fprintf(err, "quillon: %s: the journal's copy of the bytes its save of %s replaced is damaged; nothing undone\n",
                name.c_str(), journal::SavedTime(save->savedAt).c_str());
        close(fd);
        return 1;
    }
    // Must come before the first write: putting the old bytes over ones changed after the save
    // would destroy that later change.
    if (!journal::StillAsSaved(fd, *save, data.fd)) {
        fprintf(err, "quillon: %s: the bytes the save of %s wrote at 0x%llx have changed since; nothing undone\n",
                name.c_str(), journal::SavedTime(save->savedAt).c_str(), FirstOffset(*save));
        close(fd);
        return 1;
    }
    struct stat st {};
    bool stopped = false;
    // Each step runs only if the one before it succeeded, so no piece is written unless the length
    // check and ReserveRecord have both passed.
    const bool written = dos::StillTheFile(fd, save->file.length, 0, 0, st) &&
                         journal::ReserveRecord(fd, *save, data.fd) &&
                         journal::WritePieces(fd, *save, data.fd, false, nullptr, stopped) == dos::WriteOutcome::Written;
    close(fd);
    if (!written) {
        fprintf(err, "quillon: %s: write error; nothing undone\n", name.c_str());
        return 1;
    }
    // The mark follows the write so that a failed write never marks the record Undone. The bytes
    // are already back by now, so a failed mark gets a message but the command still returns 0.
    if (!lock.mark(save->sequence, journal::State::Undone))
        fprintf(err, "quillon: %s: the journal could not record the undo\n", name.c_str());
    fprintf(out, "restored %s at 0x%llx of %s, saved %s\n", Amount(*save).c_str(), FirstOffset(*save), name.c_str(),
            journal::SavedTime(save->savedAt).c_str());
    return 0;
}

int RunJournalCommand(const char* path, FILE* out, FILE* err) {
    int fd;
    journal::FileIdentity file;
    if (!OpenFile(path, O_RDONLY, fd, file, err)) return 1;
    const std::string name = Escaped(path);
    std::string problem;
    std::vector<journal::Record> records = journal::LoadRecords(file, problem);
    const journal::StateDirectory directory(false);
    if (!problem.empty()) {
        NoJournal(name, problem, err);
        close(fd);
        return 1;
    }
    // A pending record whose lock another process holds is its running save.
    const bool saving = journal::JournalLock(file, false, false).busy();
    // Newest first: the saves that can be undone, and those cut short that
    // the next opening of the file will look at.
    std::vector<std::pair<const journal::Record*, const char*>> lines;
    // Only the first save listed is compared with the file. If A and then B wrote at 0x10, A's
    // bytes are not there until B is undone, so checking A now would wrongly report a change.
    bool newest = true;
    for (auto r = records.rbegin(); r != records.rend(); ++r) {
        if (!r->file.appliesTo(file)) continue;
        // Null keeps a record out of the list, while an empty note lists it without a remark.
        // Undone records and those judged NothingWritten stay null.
        const char* note = nullptr;
        if (r->state == journal::State::Committed && newest) {
            bool damaged = false;
            const journal::DataFd data(OpenData(directory, *r, damaged));
            note = damaged                                   ? "  (its copy in the journal is damaged: --undo refuses)"
                   : !journal::StillAsSaved(fd, *r, data.fd) ? "  (changed since: --undo refuses)"
                                                             : "";
        } else if (r->state == journal::State::Committed) {
            note = "";
        } else if (r->state == journal::State::Pending && saving) {
            note = "  (being saved now)";
        } else if (r->state == journal::State::Pending) {
            switch (journal::JudgeByContents(fd, *r, directory)) {
            case journal::Verdict::Finished: note = "  (its mark is missing: the next opening settles it)"; break;
            case journal::Verdict::NothingWritten: break;
            case journal::Verdict::Torn: note = "  (cut short part-way: the next opening offers to restore it)"; break;
            case journal::Verdict::ChangedSince: note = "  (cut short, and the file changed since)"; break;
            case journal::Verdict::Unreadable: note = "  (cut short, and its copy in the journal is damaged)"; break;
            }
        }
        if (!note) continue;
        lines.push_back({&*r, note});
        // Skipped records do not clear this, but a listed pending one does, so a committed save
        // older than it is shown unchecked.
        newest = false;
    }
    if (lines.empty()) {
        fprintf(out, "no save of %s can be undone\n", name.c_str());
    } else {
        fprintf(out, "saves of %s that can be undone, newest first:\n", name.c_str());
        for (auto [save, note] : lines)
            fprintf(out, "  %s  %s at 0x%llx%s\n", journal::SavedTime(save->savedAt).c_str(), Amount(*save).c_str(),
                    FirstOffset(*save), note);
    }
    close(fd);
    return 0;
}

}  // namespace qsys
