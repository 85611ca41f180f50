// The run time's journaled overwrite calls on file handles.
#include <ctime>
#include <cstring>
#include <vector>

#include "dos_internal.h"
#include "journal_store.h"
#include "qoverwrite.h"
#include "range_write.h"

using namespace qsys::dos;
namespace journal = qsys::dos::journal;

namespace {

journal::FileIdentity IdentityOf(const struct stat& st, const std::string& path) {
    journal::FileIdentity file;
    file.device = static_cast<uint64_t>(st.st_dev);
    file.inode = static_cast<uint64_t>(st.st_ino);
    file.length = static_cast<uint64_t>(st.st_size);
    file.path = path;
    return file;
}

// The file still answers to the name it was opened by: a file renamed over
// it, while another name keeps the old one linked, is caught here.
bool NamedBy(const std::string& path, const struct stat& st) {
    struct stat named {};
    return stat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino;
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

// The newest record when it is unfinished and made on this very file.
bool FindUnfinished(int fd, const std::string& path, journal::Record& out) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::vector<journal::Record> records = journal::LoadRecords(IdentityOf(st, path));
    if (records.empty() || records.back().state != journal::State::Pending) return false;
    out = std::move(records.back());
    return true;
}

}  // namespace

int dos_overwrite(int handle, int64_t offset, const void* original, const void* wanted, unsigned count,
                  int64_t expectedLength, void* merged) {
    std::lock_guard guard(DosLock());
    int fd;
    std::string path;
    struct stat st {};
    if (!HandleFile(handle, fd, path) || offset < 0 || expectedLength < 0 || !original || !wanted || !merged ||
        !StillTheFile(fd, uint64_t(expectedLength), uint64_t(offset), count, st) || !NamedBy(path, st))
        return DOS_OVERWRITE_FAILED;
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
    record.file = IdentityOf(st, path);
    record.offset = uint64_t(offset) + first;
    record.savedAt = time(nullptr);
    record.before.assign(now.begin() + first, now.begin() + last + 1);
    record.after.assign(result.begin() + first, result.begin() + last + 1);
    const bool journaled = journal::AppendRecord(record);

    // The journal's flush took time: look again just before writing.
    if (!StillTheFile(fd, uint64_t(expectedLength), uint64_t(offset), count, st) || !NamedBy(path, st)) {
        if (journaled) journal::AppendMark(record.file, record.sequence, journal::State::Undone);
        return DOS_OVERWRITE_FAILED;
    }
    WriteOutcome outcome =
        WriteChanges(fd, record.offset, record.before.data(), record.after.data(), record.before.size());
    if (outcome != WriteOutcome::Written) {
        // Damaged: the record stays unfinished, so the next opening offers
        // to put the old bytes back.
        if (journaled && outcome == WriteOutcome::RolledBack)
            journal::AppendMark(record.file, record.sequence, journal::State::Undone);
        return DOS_OVERWRITE_FAILED;
    }
    if (beforeCommitMark) beforeCommitMark();
    const bool committed = journaled && journal::AppendMark(record.file, record.sequence, journal::State::Committed);
    memcpy(merged, result.data(), count);
    return committed ? DOS_OVERWRITE_DONE : DOS_OVERWRITE_DONE_UNJOURNALED;
}

int dos_overwrite_unfinished(int handle) {
    std::lock_guard guard(DosLock());
    int fd;
    std::string path;
    journal::Record record;
    return HandleFile(handle, fd, path) && FindUnfinished(fd, path, record) ? 1 : 0;
}

int dos_overwrite_settle(int handle, int restore) {
    std::lock_guard guard(DosLock());
    int fd;
    std::string path;
    journal::Record record;
    if (!HandleFile(handle, fd, path) || !FindUnfinished(fd, path, record)) return -1;
    if (!restore) return journal::AppendMark(record.file, record.sequence, journal::State::Resolved) ? 0 : -1;

    const size_t count = record.before.size();
    struct stat st {};
    std::vector<uint8_t> now(count);
    if (!StillTheFile(fd, record.file.length, record.offset, count, st) || !ReserveRange(fd, record.offset, count) ||
        !ReadRange(fd, record.offset, now.data(), count) ||
        WriteChanges(fd, record.offset, now.data(), record.before.data(), count) != WriteOutcome::Written)
        return -1;
    journal::AppendMark(record.file, record.sequence, journal::State::Undone);
    return 0;
}
