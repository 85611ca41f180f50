// The run time's journaled overwrite calls on file handles.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "dos_internal.h"
#include "journal_judgement.h"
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

bool CurrentIdentity(int handle, int& fd, journal::FileIdentity& file) {
    std::string path;
    return HandleFile(handle, fd, path) && journal::IdentityOf(fd, path, file);
}

void Describe(const journal::Record& record, DosUnfinishedSave* save) {
    if (!save) return;
    save->first = static_cast<int64_t>(record.ranges.empty() ? 0 : record.ranges.front().offset);
    save->last = save->first;
    for (const journal::Range& r : record.ranges)
        if (!r.before.empty()) save->last = static_cast<int64_t>(r.offset + r.before.size() - 1);
    snprintf(save->savedAt, sizeof save->savedAt, "%s", journal::SavedTime(record.savedAt).c_str());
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

uint8_t RunByte(const DosOverwriteRun& run, uint32_t i, uint8_t now) {
    const uint32_t p = i % run.period;
    const uint8_t keep = run.keep ? run.keep[p] : 0;
    return static_cast<uint8_t>((now & keep) | (run.pattern[p] & ~keep));
}

// Runs too large for a journal record: written piece by piece with the
// bytes before kept aside, in a file of this process's alone that goes with
// it, so that a stop or a failed write still puts every byte back.  Such a
// save cannot be taken back later.
int OverwriteRunsAside(int fd, const DosOverwriteRun* runs, unsigned runCount, int64_t total,
                       DosOverwriteProgress progress, void* context) {
    constexpr size_t kPiece = 1 << 20;
    FILE* aside = tmpfile();
    if (!aside) return DOS_OVERWRITE_FAILED;
    std::vector<uint8_t> before(kPiece), after(kPiece);
    struct Piece {
        uint64_t offset;
        size_t count;
    };
    std::vector<Piece> pieces;
    int64_t done = 0;
    bool failed = false, stopped = false;
    for (unsigned k = 0; k < runCount && !failed && !stopped; ++k) {
        const DosOverwriteRun& run = runs[k];
        for (uint32_t at = 0; at < run.count && !failed && !stopped; at += kPiece) {
            const size_t count = std::min<size_t>(kPiece, run.count - at);
            const uint64_t offset = uint64_t(run.offset) + at;
            if (!ReadRange(fd, offset, before.data(), count) || fwrite(before.data(), 1, count, aside) != count) {
                failed = true;
                break;
            }
            for (size_t i = 0; i < count; ++i) after[i] = RunByte(run, static_cast<uint32_t>(at + i), before[i]);
            pieces.push_back({offset, count});   // before its write: a write cut short is put back too
            failed = !WriteExactly(fd, after.data(), count, offset);
            done += static_cast<int64_t>(count);
            stopped = !failed && progress && progress(context, done, total) != 0 && done < total;
        }
    }
    if (!failed && !stopped && FlushData(fd)) {
        fclose(aside);
        return DOS_OVERWRITE_DONE_UNJOURNALED;
    }
    bool restored = fflush(aside) == 0 && fseek(aside, 0, SEEK_SET) == 0;
    for (const Piece& piece : pieces) {
        restored = restored && fread(before.data(), 1, piece.count, aside) == piece.count &&
                   WriteExactly(fd, before.data(), piece.count, piece.offset);
    }
    restored = FlushData(fd) && restored;
    fclose(aside);
    return stopped && restored ? DOS_OVERWRITE_STOPPED : DOS_OVERWRITE_FAILED;
}

}  // namespace

int dos_overwrite_runs(int handle, const DosOverwriteRun* runs, unsigned runCount, int64_t expectedLength,
                       DosOverwriteProgress progress, void* context) {
    std::lock_guard guard(DosLock());
    int fd;
    std::string path;
    journal::FileIdentity file;
    uint64_t spanned = 0;
    for (unsigned k = 0; k < runCount; ++k) spanned += runs[k].count;
    const uint64_t length = uint64_t(expectedLength);
    // The file is looked at once; each run need only lie inside it.
    if (!HandleFile(handle, fd, path) || expectedLength < 0 || !runs || !journal::IdentityOf(fd, path, file) ||
        !StillTheFileNamed(fd, path, length, 0, 0))
        return DOS_OVERWRITE_FAILED;
    for (unsigned k = 0; k < runCount; ++k)
        if (runs[k].offset < 0 || !runs[k].pattern || runs[k].period == 0 || uint64_t(runs[k].offset) > length ||
            runs[k].count > length - uint64_t(runs[k].offset))
            return DOS_OVERWRITE_FAILED;
    journal::JournalLock lock(file, true, true);
    if (spanned > DOS_OVERWRITE_RUNS_MOST) {
        for (unsigned k = 0; k < runCount; ++k)
            if (!ReserveRange(fd, uint64_t(runs[k].offset), runs[k].count)) return DOS_OVERWRITE_FAILED;
        return OverwriteRunsAside(fd, runs, runCount, static_cast<int64_t>(spanned), progress, context);
    }

    // The bytes before, read under the lock, and after; runs that change
    // nothing are left out of the record.
    journal::Record record;
    record.file = file;
    record.savedAt = time(nullptr);
    for (unsigned k = 0; k < runCount; ++k) {
        const DosOverwriteRun& run = runs[k];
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
    if (record.ranges.empty()) return DOS_OVERWRITE_DONE;

    bool journaled = lock.held() && lock.append(record);
    g_problem = lock.problem();
    // Pieces of a megabyte, so that the caller hears of progress and can stop.
    constexpr size_t kPiece = 1 << 20;
    std::vector<RangeChange> pieces;
    for (const journal::Range& r : record.ranges)
        for (size_t at = 0; at < r.before.size(); at += kPiece)
            pieces.push_back({r.offset + at, r.before.data() + at, r.after.data() + at,
                              std::min(kPiece, r.before.size() - at)});
    int64_t done = 0;
    int64_t total = 0;
    for (const RangeChange& piece : pieces) total += static_cast<int64_t>(piece.count);
    size_t next = 0;
    bool stopped = false;
    const WriteOutcome outcome = WriteRangeChanges(
        fd, pieces,
        [&] {
            done += static_cast<int64_t>(pieces[next++].count);
            return progress && progress(context, done, total) != 0;
        },
        stopped);
    if (outcome == WriteOutcome::Written) {
        if (beforeCommitMark) beforeCommitMark();
        if (journaled) lock.mark(record.sequence, journal::State::Committed);
        return journaled ? DOS_OVERWRITE_DONE : DOS_OVERWRITE_DONE_UNJOURNALED;
    }
    // Damaged: left pending, for the next opening to find torn.
    if (journaled && outcome == WriteOutcome::RolledBack) lock.mark(record.sequence, journal::State::Undone);
    return stopped && outcome == WriteOutcome::RolledBack ? DOS_OVERWRITE_STOPPED : DOS_OVERWRITE_FAILED;
}

const char* dos_journal_problem(void) { return g_problem.c_str(); }

int dos_overwrite_unfinished(int handle, DosUnfinishedSave* save) {
    std::lock_guard guard(DosLock());
    int fd;
    journal::FileIdentity file;
    if (!CurrentIdentity(handle, fd, file)) return DOS_UNFINISHED_NONE;
    // A lock held elsewhere is a save still running: its record is its own.
    journal::JournalLock lock(file, false, false);
    g_problem = lock.problem();
    journal::Record left;
    journal::Verdict verdict;
    if (!lock.held() || !journal::SettlePendingRecords(lock, fd, file, left, verdict)) return DOS_UNFINISHED_NONE;
    Describe(left, save);
    return verdict == journal::Verdict::Torn ? DOS_UNFINISHED_TORN : DOS_UNFINISHED_CHANGED;
}

int dos_overwrite_settle(int handle, int restore) {
    std::lock_guard guard(DosLock());
    int fd;
    journal::FileIdentity file;
    if (!CurrentIdentity(handle, fd, file)) return -1;
    journal::JournalLock lock(file, false, false);
    journal::Record torn;
    journal::Verdict verdict;
    // Looked at again: while the user was asked, the file or the journal
    // may have moved on.
    if (!lock.held() || !journal::SettlePendingRecords(lock, fd, file, torn, verdict) ||
        verdict != journal::Verdict::Torn)
        return restore ? -1 : 0;
    if (!restore) return lock.mark(torn.sequence, journal::State::Resolved) ? 0 : -1;

    std::vector<std::vector<uint8_t>> now;
    std::vector<RangeChange> changes;
    bool readable = true;
    for (const journal::Range& r : torn.ranges) {
        now.emplace_back(r.before.size());
        readable = readable && ReserveRange(fd, r.offset, r.before.size()) &&
                   ReadRange(fd, r.offset, now.back().data(), r.before.size());
    }
    for (size_t i = 0; readable && i < torn.ranges.size(); ++i)
        changes.push_back({torn.ranges[i].offset, now[i].data(), torn.ranges[i].before.data(), now[i].size()});
    if (readable && WriteRangeChanges(fd, changes) == WriteOutcome::Written) {
        lock.mark(torn.sequence, journal::State::Undone);
        return 0;
    }
    // Not asked again: the file keeps what it holds.
    lock.mark(torn.sequence, journal::State::Resolved);
    return -1;
}
