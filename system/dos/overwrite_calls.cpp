// The run time's journaled overwrite calls on file handles.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "dos_internal.h"
#include "journal_judgement.h"
#include "journal_pieces.h"
#include "qoverwrite.h"
#include "range_write.h"

using namespace qsys::dos;
namespace journal = qsys::dos::journal;

namespace {

std::string g_problem;

// The file still answers to the name it was opened by: a file renamed over
// it, while another name keeps the old one linked, is caught here.  A
// device's name must still lead to the same device.
bool NamedBy(const std::string& path, const struct stat& st) {
    struct stat named {};
    if (stat(path.c_str(), &named) != 0) return false;
    if (S_ISBLK(st.st_mode)) return S_ISBLK(named.st_mode) && named.st_rdev == st.st_rdev;
    return named.st_dev == st.st_dev && named.st_ino == st.st_ino;
}

bool StillTheFileNamed(int fd, const std::string& path, uint64_t length, uint64_t offset, size_t count) {
    struct stat st {};
    return StillTheFile(fd, length, offset, count, st) && NamedBy(path, st);
}

// The caller's changes (where `want` differs from `was`) laid over the
// bytes on disk now.  first..last spans the bytes that then differ from the
// disk; first is the size when none does.
std::vector<uint8_t> MergeChanges(const uint8_t* was, const uint8_t* want, const std::vector<uint8_t>& now,
                                  size_t& first, size_t& last) {
    std::vector<uint8_t> result = now;
    first = now.size();
    last = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        if (want[i] == was[i]) continue;
        result[i] = want[i];
        if (result[i] == now[i]) continue;
        if (first == now.size()) first = i;
        last = i;
    }
    return result;
}

std::vector<RangeChange> Changes(const journal::Record& record, bool back) {
    std::vector<RangeChange> changes;
    for (const journal::Range& r : record.ranges)
        changes.push_back({r.offset, back ? r.after.data() : r.before.data(),
                           back ? r.before.data() : r.after.data(), r.before.size()});
    return changes;
}

// Writes the record's bytes after over its bytes before (what the file
// holds now), recorded in the journal first when the lock is held.  The
// file is looked at again after the journal's flush.  True when written;
// journaled tells whether its record is in the journal.
bool JournaledWrite(int fd, const std::string& path, uint64_t length, journal::JournalLock& lock,
                    journal::Record& record, bool& journaled) {
    journaled = lock.held() && lock.append(record);
    g_problem = lock.problem();
    for (const journal::Range& r : record.ranges) {
        if (StillTheFileNamed(fd, path, length, r.offset, r.before.size())) continue;
        if (journaled) lock.mark(record.sequence, journal::State::Undone);
        return false;
    }
    const WriteOutcome outcome = WriteRangeChanges(fd, Changes(record, false));
    if (outcome == WriteOutcome::Written) {
        if (beforeCommitMark) beforeCommitMark();
        // A mark that cannot be written leaves the record pending; the next
        // look at it finds the bytes after in the file and commits it.
        if (journaled) lock.mark(record.sequence, journal::State::Committed);
        return true;
    }
    // Damaged: the record stays pending, and the next opening finds the
    // save torn and asks whether to put the old bytes back.
    if (journaled && outcome == WriteOutcome::RolledBack) lock.mark(record.sequence, journal::State::Undone);
    return false;
}

void Describe(const journal::Record& record, DosUnfinishedSave* save) {
    if (!save) return;
    snprintf(save->savedAt, sizeof save->savedAt, "%s", journal::SavedTime(record.savedAt).c_str());
    if (record.inDataFile) {
        save->first = static_cast<int64_t>(record.data.first);
        save->last = static_cast<int64_t>(record.data.last);
        return;
    }
    save->first = static_cast<int64_t>(record.ranges.empty() ? 0 : record.ranges.front().offset);
    save->last = save->first;
    for (const journal::Range& r : record.ranges)
        if (!r.before.empty()) save->last = static_cast<int64_t>(r.offset + r.before.size() - 1);
}

}  // namespace

int dos_overwrite(int handle, int64_t offset, const void* original, const void* wanted, unsigned count,
                  int64_t expectedLength, void* merged) {
    std::lock_guard guard(DosLock());
    int fd;
    std::string path;
    journal::FileIdentity file;
    if (!HandleFile(handle, fd, path) || offset < 0 || expectedLength < 0 || !original || !wanted || !merged ||
        !StillTheFileNamed(fd, path, uint64_t(expectedLength), uint64_t(offset), count) ||
        !journal::IdentityOf(fd, path, file))
        return DOS_OVERWRITE_FAILED;
    // One save of the file at a time: the bytes before are read under the
    // lock, so a save that waited for another records what that one left.
    journal::JournalLock lock(file, true, true);
    std::vector<uint8_t> now(count);
    if (!ReadRange(fd, uint64_t(offset), now.data(), count)) return DOS_OVERWRITE_FAILED;

    size_t first, last;
    const std::vector<uint8_t> result = MergeChanges(static_cast<const uint8_t*>(original),
                                                     static_cast<const uint8_t*>(wanted), now, first, last);
    if (first == count) {   // the file already holds every change
        memcpy(merged, result.data(), count);
        return DOS_OVERWRITE_DONE;
    }

    // A full disk fails here, before the journal or the file is touched.
    if (!ReserveRange(fd, uint64_t(offset) + first, last + 1 - first)) return DOS_OVERWRITE_FAILED;

    journal::Record record;
    record.file = file;
    record.savedAt = time(nullptr);
    journal::Range range;
    range.offset = uint64_t(offset) + first;
    range.before.assign(now.begin() + first, now.begin() + last + 1);
    range.after.assign(result.begin() + first, result.begin() + last + 1);
    record.ranges.push_back(std::move(range));
    bool journaled = false;
    if (!JournaledWrite(fd, path, uint64_t(expectedLength), lock, record, journaled)) return DOS_OVERWRITE_FAILED;
    memcpy(merged, result.data(), count);
    return journaled ? DOS_OVERWRITE_DONE : DOS_OVERWRITE_DONE_UNJOURNALED;
}

namespace {

// Runs spanning more than this have their bytes before kept in a data file
// beside the journal, so that the journal itself stays small: a record in
// it takes up to 14 times the bytes its runs span, when they are single
// bytes apart.
constexpr uint64_t kMostInJournal = 64 << 10;

uint8_t RunByte(const DosOverwriteRun& run, uint32_t i, uint8_t now) {
    const uint32_t p = i % run.period;
    const uint8_t keep = run.keep ? run.keep[p] : 0;
    return static_cast<uint8_t>((now & keep) | (run.pattern[p] & ~keep));
}

bool RunFits(const DosOverwriteRun& run, uint64_t from, uint64_t length) {
    return run.offset >= 0 && run.pattern && run.period > 0 && run.period <= journal::kMostPeriod &&
           uint64_t(run.offset) >= from && uint64_t(run.offset) <= length && run.count <= length - uint64_t(run.offset);
}

// The file written from the record (its bytes after), and the record
// marked by how it went.  Progress counts on from `already`.
int WriteFromRecord(int fd, journal::JournalLock& lock, const journal::Record& record, int dataFd, bool journaled,
                    DosOverwriteProgress progress, void* context, int64_t already, int64_t total) {
    bool stopped = false;
    auto tell = [&](uint64_t done) { return progress && progress(context, already + int64_t(done), total) != 0; };
    const WriteOutcome outcome =
        journal::WritePieces(fd, record, dataFd, true, tell, stopped, true, [&](uint64_t left) { tell(left); });
    if (outcome == WriteOutcome::Written) {
        if (beforeCommitMark) beforeCommitMark();
        if (journaled) lock.mark(record.sequence, journal::State::Committed);
        return journaled ? DOS_OVERWRITE_DONE : DOS_OVERWRITE_DONE_UNJOURNALED;
    }
    // Damaged: left pending (with its data file), for the next opening to
    // find torn.
    if (journaled && outcome == WriteOutcome::RolledBack) lock.mark(record.sequence, journal::State::Undone);
    return stopped && outcome == WriteOutcome::RolledBack ? DOS_OVERWRITE_STOPPED : DOS_OVERWRITE_FAILED;
}

// Small runs: their bytes before and after, read under the lock, in one
// record in the journal.  Runs that change nothing are left out of it.
int OverwriteRunsInJournal(int fd, DosNextRun next, void* source, uint64_t bytes, journal::JournalLock& lock,
                           const journal::FileIdentity& file, DosOverwriteProgress progress, void* context) {
    journal::Record record;
    record.file = file;
    record.savedAt = time(nullptr);
    uint64_t spanned = 0, end = 0;
    DosOverwriteRun run;
    int given;
    while ((given = next(source, &run)) > 0) {
        spanned += run.count;
        if (!RunFits(run, end, file.length) || spanned > bytes) return DOS_OVERWRITE_FAILED;
        end = uint64_t(run.offset) + run.count;
        journal::Range range;
        range.offset = uint64_t(run.offset);
        range.before.resize(run.count);
        if (!ReadRange(fd, range.offset, range.before.data(), run.count)) return DOS_OVERWRITE_FAILED;
        range.after.resize(run.count);
        for (uint32_t i = 0; i < run.count; ++i) range.after[i] = RunByte(run, i, range.before[i]);
        if (range.after == range.before) continue;
        if (!ReserveRange(fd, range.offset, run.count)) return DOS_OVERWRITE_FAILED;
        record.ranges.push_back(std::move(range));
    }
    if (given < 0) return DOS_OVERWRITE_STOPPED;
    // Other runs than those the question counted write nothing.
    if (spanned != bytes) return DOS_OVERWRITE_FAILED;
    if (record.ranges.empty()) return DOS_OVERWRITE_DONE;

    bool journaled = lock.held() && lock.append(record);
    g_problem = lock.problem();
    uint64_t total = 0;
    for (const journal::Range& r : record.ranges) total += r.before.size();
    return WriteFromRecord(fd, lock, record, -1, journaled, progress, context, 0, int64_t(total));
}

// Where the bytes before of a large overwrite go: the data file of its
// record, or, when the journal cannot be used (or the data file cannot be
// written), a file of this process alone that goes with it.  The data file
// goes too unless its record needs it.
struct DataAside {
    const journal::StateDirectory* directory = nullptr;
    std::string name;   // of the data file, in the state directory
    int dataFd = -1;
    FILE* temporary = nullptr;
    bool keep = false;

    DataAside(journal::JournalLock& lock, uint32_t sequence, const journal::FileIdentity& file) {
        if (lock.held()) {
            directory = &lock.directory();
            name = journal::DataFileName(journal::BaseName(file), sequence);
            directory->removeFile(name);   // one a crash left without its record
            std::string problem;
            dataFd = directory->openFile(name, O_RDWR | O_CREAT | O_EXCL, problem);
            if (dataFd < 0) {
                g_problem = problem;
                name.clear();
            }
        }
        if (dataFd < 0) moveToTemporary();
    }
    ~DataAside() {
        if (temporary) fclose(temporary);
        if (dataFd >= 0) close(dataFd);
        if (!keep && !name.empty()) directory->removeFile(name);
    }
    // The file in use.
    int fd() const { return temporary ? fileno(temporary) : dataFd; }
    bool journalable() const { return !temporary && dataFd >= 0; }
    int moveToTemporary() {
        if (dataFd >= 0) g_problem = directory->path() + "/" + name + " could not be written";
        temporary = tmpfile();
        return temporary ? fileno(temporary) : -1;
    }
};

// Large runs: their bytes before, read under the lock, streamed into the
// data file with the runs' patterns, flushed, and recorded in the journal;
// only then is the file written, piece by piece from the data file.  A
// stop or a failed write puts the bytes before back from it.  Progress
// counts both passes: reading into the data file, then writing the file.
int OverwriteRunsThroughDataFile(int fd, const std::string& path, DosNextRun next, void* source, uint64_t bytes,
                       journal::JournalLock& lock, const journal::FileIdentity& file, DosOverwriteProgress progress,
                       void* context) {
    journal::Record record;
    record.file = file;
    record.savedAt = time(nullptr);
    record.inDataFile = true;
    record.sequence = lock.held() ? lock.nextSequence() : 0;
    g_problem = lock.problem();
    DataAside aside(lock, record.sequence, file);
    if (aside.fd() < 0) return DOS_OVERWRITE_FAILED;
    journal::DataFileWriter writer(aside.fd(), [&aside] { return aside.moveToTemporary(); });
    journal::Reservation reservation(fd);
    std::vector<uint8_t> before(journal::kPieceBytes), after(journal::kPieceBytes), pattern, keep;
    const int64_t total = static_cast<int64_t>(2 * bytes);
    uint64_t read = 0, sinceAsked = 0, end = 0;
    journal::DataFile& data = record.data;
    writer.put(journal::kDataMagic, 4);
    DosOverwriteRun run;
    int given;
    while ((given = next(source, &run)) > 0) {
        // Other runs than those the question counted write nothing.
        if (!RunFits(run, end, file.length) || run.count > bytes - read) return DOS_OVERWRITE_FAILED;
        if (run.count == 0) continue;
        // A run that repeats the pattern of the one before does not store it.
        const bool newPattern = data.rangeCount == 0 || run.period != pattern.size() ||
                                memcmp(run.pattern, pattern.data(), run.period) != 0 ||
                                bool(run.keep) != !keep.empty() ||
                                (run.keep && memcmp(run.keep, keep.data(), run.period) != 0);
        uint8_t header[1 + 10 + 10 + 4];
        header[0] = newPattern ? uint8_t(journal::kDataPattern | (run.keep ? journal::kDataKeep : 0)) : 0;
        size_t used = 1 + journal::PutVarint(header + 1, uint64_t(run.offset) - end);
        used += journal::PutVarint(header + used, run.count);
        if (newPattern) {
            journal::PutLittleEndian(header + used, run.period, 4);
            used += 4;
            pattern.assign(run.pattern, run.pattern + run.period);
            keep.assign(run.keep, run.keep ? run.keep + run.period : run.keep);
        }
        writer.put(header, used);
        if (newPattern) writer.put(run.pattern, run.period);
        if (newPattern && run.keep) writer.put(run.keep, run.period);
        ++data.rangeCount;
        for (uint64_t at = 0; at < run.count;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(journal::kPieceBytes, run.count - at));
            const uint64_t offset = uint64_t(run.offset) + at;
            if (!ReadRange(fd, offset, before.data(), n) || !writer.put(before.data(), n)) return DOS_OVERWRITE_FAILED;
            journal::ExpandPattern(after.data(), before.data(), n, at, run.pattern, run.keep, run.period);
            size_t first, last;
            if (journal::DifferingSpan(before.data(), after.data(), n, first, last)) {
                if (data.changed == 0) data.first = offset + first;
                data.last = offset + last;
                data.changed += journal::CountDiffering(before.data(), after.data(), n);
            }
            at += n;
            read += n;
            sinceAsked += n;
            if (progress && sinceAsked >= journal::kPieceBytes) {
                sinceAsked = 0;
                if (progress(context, static_cast<int64_t>(read), total) != 0) return DOS_OVERWRITE_STOPPED;
            }
        }
        reservation.add(uint64_t(run.offset), run.count);
        end = uint64_t(run.offset) + run.count;
    }
    if (given < 0) return DOS_OVERWRITE_STOPPED;
    if (read != bytes) return DOS_OVERWRITE_FAILED;
    if (data.changed == 0) return DOS_OVERWRITE_DONE;
    if (!reservation.finish() || !writer.finish()) return DOS_OVERWRITE_FAILED;
    data.length = writer.length();
    data.crc = writer.crc();

    // The data file's name reaches the disk with it, then the record.
    bool journaled = aside.journalable() && fsync(aside.directory->fd()) == 0 && lock.append(record);
    if (aside.journalable()) g_problem = lock.problem();
    aside.keep = journaled;   // settling the record removes it
    if (!StillTheFileNamed(fd, path, file.length, 0, 0)) {
        if (journaled) lock.mark(record.sequence, journal::State::Undone);
        return DOS_OVERWRITE_FAILED;
    }
    if (beforeFileWrites) beforeFileWrites();
    return WriteFromRecord(fd, lock, record, aside.fd(), journaled, progress, context, int64_t(bytes), total);
}

}  // namespace

int dos_overwrite_run_source(int handle, DosNextRun next, void* source, int64_t bytes, int64_t expectedLength,
                             DosOverwriteProgress progress, void* context) {
    std::lock_guard guard(DosLock());
    int fd;
    std::string path;
    journal::FileIdentity file;
    const uint64_t length = uint64_t(expectedLength);
    // The file is looked at once; each run need only lie inside it.
    if (!HandleFile(handle, fd, path) || expectedLength < 0 || bytes < 0 || !next ||
        !journal::IdentityOf(fd, path, file) || !StillTheFileNamed(fd, path, length, 0, 0))
        return DOS_OVERWRITE_FAILED;
    journal::JournalLock lock(file, true, true);
    if (uint64_t(bytes) > kMostInJournal)
        return OverwriteRunsThroughDataFile(fd, path, next, source, uint64_t(bytes), lock, file, progress, context);
    return OverwriteRunsInJournal(fd, next, source, uint64_t(bytes), lock, file, progress, context);
}

int dos_overwrite_runs(int handle, const DosOverwriteRun* runs, unsigned runCount, int64_t expectedLength,
                       DosOverwriteProgress progress, void* context) {
    if (!runs && runCount > 0) return DOS_OVERWRITE_FAILED;
    int64_t bytes = 0;
    for (unsigned k = 0; k < runCount; ++k) bytes += runs[k].count;
    DosRunArray array{runs, runCount, 0};
    return dos_overwrite_run_source(handle, dos_next_run_of_array, &array, bytes, expectedLength, progress, context);
}

int dos_next_run_of_array(void* source, DosOverwriteRun* run) {
    DosRunArray& array = *static_cast<DosRunArray*>(source);
    if (array.next == array.count) return 0;
    *run = array.runs[array.next++];
    return 1;
}

const char* dos_journal_problem(void) { return g_problem.c_str(); }

int dos_overwrite_unfinished(int handle, DosUnfinishedSave* save) {
    std::lock_guard guard(DosLock());
    int fd;
    journal::FileIdentity file;
    if (!journal::HandleIdentity(handle, fd, file)) return DOS_UNFINISHED_NONE;
    // A lock held elsewhere is a save still running: its record is its own.
    journal::JournalLock lock(file, false, false);
    g_problem = lock.problem();
    journal::Record left;
    journal::Verdict verdict;
    if (!lock.held() || !journal::SettlePendingRecords(lock, fd, file, left, verdict)) return DOS_UNFINISHED_NONE;
    Describe(left, save);
    switch (verdict) {
    case journal::Verdict::Torn: return DOS_UNFINISHED_TORN;
    case journal::Verdict::Unreadable: return DOS_UNFINISHED_LOST;
    default: return DOS_UNFINISHED_CHANGED;
    }
}

int dos_overwrite_settle(int handle, int restore) {
    std::lock_guard guard(DosLock());
    int fd;
    journal::FileIdentity file;
    if (!journal::HandleIdentity(handle, fd, file)) return -1;
    journal::JournalLock lock(file, false, false);
    journal::Record torn;
    journal::Verdict verdict;
    // Looked at again: while the user was asked, the file or the journal
    // may have moved on.  A failed restore leaves what it wrote: the file
    // was torn already.
    if (!lock.held() || !journal::SettlePendingRecords(lock, fd, file, torn, verdict) ||
        verdict != journal::Verdict::Torn)
        return restore ? -1 : 0;
    if (!restore) return lock.mark(torn.sequence, journal::State::Resolved) ? 0 : -1;

    std::string problem;
    const journal::DataFd data(torn.inDataFile ? journal::OpenDataFile(lock.directory(), torn, problem) : -1);
    bool stopped = false;
    if ((!torn.inDataFile || data.fd >= 0) && journal::ReserveRecord(fd, torn, data.fd) &&
        journal::WritePieces(fd, torn, data.fd, false, nullptr, stopped, false) == WriteOutcome::Written) {
        lock.mark(torn.sequence, journal::State::Undone);
        return 0;
    }
    // Not asked again: the file keeps what it holds.
    lock.mark(torn.sequence, journal::State::Resolved);
    return -1;
}
