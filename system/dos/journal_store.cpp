#include "journal_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "dos_internal.h"
#include "editable_file.h"
#include "range_write.h"

namespace qsys::dos::journal {
namespace {

// A journal larger than this is not read: it is not one this program
// wrote within its limits.
constexpr off_t kLargestReadable = 4 * static_cast<off_t>(kMaxBytes);

// The journal's bytes, and its size on disk; false when it cannot be
// read, and empty with true when it is larger than any journal of ours.
bool ReadAll(int fd, std::vector<uint8_t>& out, off_t& size) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    out.clear();
    size = st.st_size;
    if (st.st_size > kLargestReadable) return true;
    out.resize(static_cast<size_t>(st.st_size));
    return ReadRange(fd, 0, out.data(), out.size());
}

std::vector<uint8_t> Encode(const Record& record) {
    std::vector<uint8_t> bytes = EncodeRecord(record);
    if (record.state != State::Pending) {
        std::vector<uint8_t> mark = EncodeMark(record.sequence, record.state);
        bytes.insert(bytes.end(), mark.begin(), mark.end());
    }
    return bytes;
}

// What a record takes of the journal's limits: its entries, and its data file.
uint64_t StoredSize(const Record& record) {
    return SettledSize(record) + (record.inDataFile ? record.data.length : 0);
}

// Only a save that can still be taken back, or still be judged, needs its
// bytes.
bool NeedsData(const Record& record) {
    return record.inDataFile && (record.state == State::Committed || record.state == State::Pending);
}

std::vector<Record> ReadRecords(const StateDirectory& directory, const std::string& name, std::string& problem) {
    int fd = directory.openFile(name, O_RDONLY, problem);
    if (fd < 0) return {};
    std::vector<uint8_t> bytes;
    off_t size = 0;
    const bool read = ReadAll(fd, bytes, size);
    close(fd);
    if (!read) return {};
    return Parse(bytes.data(), bytes.size()).records;
}

}  // namespace

std::string BaseName(const FileIdentity& file) {
    char name[64];
    snprintf(name, sizeof name, "%llx-%llx", static_cast<unsigned long long>(file.device),
             static_cast<unsigned long long>(file.inode));
    return name;
}

bool IdentityOf(int fd, const std::string& path, FileIdentity& file) {
    struct statx sx {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0 || !IsEditableKind(sx.stx_mode))
        return false;
    if (S_ISBLK(sx.stx_mode)) {
        // A device is known by its number, whichever node names it.
        struct stat st {};
        if (fstat(fd, &st) != 0 || !EditableLength(fd, st, file.length)) return false;
        file.device = static_cast<uint64_t>(st.st_rdev);
        file.inode = 0;
        file.hasBirth = false;
        file.path = path;
        return true;
    }
    file.device = static_cast<uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    file.inode = sx.stx_ino;
    file.length = sx.stx_size;
    file.hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
    file.birthSeconds = file.hasBirth ? sx.stx_btime.tv_sec : 0;
    file.birthNanoseconds = file.hasBirth ? sx.stx_btime.tv_nsec : 0;
    file.path = path;
    return true;
}

bool HandleIdentity(int handle, int& fd, FileIdentity& file) {
    std::string path;
    return HandleFile(handle, fd, path) && IdentityOf(fd, path, file);
}

std::vector<Record> LoadRecords(const FileIdentity& file, std::string& problem) {
    StateDirectory directory(false);
    problem = directory.problem();
    if (!directory.usable()) return {};
    return ReadRecords(directory, BaseName(file) + ".journal", problem);
}

std::string SavedTime(int64_t when) {
    const time_t t = static_cast<time_t>(when);
    struct tm local {};
    char text[32] = "?";
    if (localtime_r(&t, &local)) strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

JournalLock::JournalLock(const FileIdentity& file, bool create, bool wait)
    : file_(file), directory_(create), name_(BaseName(file) + ".journal") {
    problem_ = directory_.problem();
    if (!directory_.usable()) return;
    int fd = directory_.openFile(BaseName(file) + ".lock", O_RDWR | O_CREAT, problem_);
    if (fd < 0) return;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    int locked;
    do locked = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &whole);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        busy_ = errno == EAGAIN || errno == EACCES;
        if (!busy_) problem_ = directory_.path() + "/" + BaseName(file) + ".lock: " + strerror(errno);
        close(fd);
        return;
    }
    // A journal there that is not acceptable is not used, nor written over.
    if (int journal = directory_.openFile(name_, O_RDONLY, problem_); journal >= 0) close(journal);
    if (!problem_.empty()) {
        close(fd);
        return;
    }
    lockFd_ = fd;
}

JournalLock::~JournalLock() {
    if (lockFd_ >= 0) close(lockFd_);   // lets the lock go
}

std::vector<Record> JournalLock::records() {
    if (!held()) return {};
    return ReadRecords(directory_, name_, problem_);
}

uint32_t JournalLock::nextSequence() {
    const std::vector<Record> now = records();
    return now.empty() ? 1 : now.back().sequence + 1;
}

// The file's data files that no kept record needs go: those of records
// dropped, settled or damaged, and those a crash left without a record.
void JournalLock::removeDataFilesBeyond(const std::vector<const Record*>& kept) const {
    const std::string base = BaseName(file_);
    const std::string prefix = base + ".";
    std::vector<std::string> needed, names;
    for (const Record* r : kept)
        if (NeedsData(*r)) needed.push_back(DataFileName(base, r->sequence));
    const int fd = dup(directory_.fd());
    DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!listing) {
        if (fd >= 0) close(fd);
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.starts_with(prefix) && name.ends_with(".data")) names.push_back(name);
    }
    closedir(listing);
    for (const std::string& name : names)
        if (std::find(needed.begin(), needed.end(), name) == needed.end()) directory_.removeFile(name);
}

bool JournalLock::append(Record& record) {
    if (!held()) return false;
    int fd = directory_.openFile(name_, O_RDWR | O_CREAT, problem_);
    if (fd < 0) return false;
    std::vector<uint8_t> bytes;
    off_t size = 0;
    if (!ReadAll(fd, bytes, size)) {
        problem_ = directory_.path() + "/" + name_ + ": cannot be read";
        close(fd);
        return false;
    }
    Contents contents = Parse(bytes.data(), bytes.size());
    record.sequence = contents.records.empty() ? 1 : contents.records.back().sequence + 1;
    record.state = State::Pending;
    const std::vector<uint8_t> entry = EncodeRecord(record);
    const uint64_t entryBytes = entry.size() + (record.inDataFile ? record.data.length : 0);
    if (!record.inDataFile && entry.size() > kMaxBytes) {
        problem_ = "the save is larger than a journal may be";
        close(fd);
        return false;
    }

    // What stays: this file's records, newest last, within the limits once
    // the new record is added.  They are encoded again only when the journal
    // is written afresh; a torn tail, or a journal too large to read, goes.
    std::vector<const Record*> kept;
    uint64_t keptBytes = 0;
    bool dropped = contents.validLength != bytes.size() || static_cast<uint64_t>(size) != bytes.size();
    for (auto r = contents.records.rbegin(); r != contents.records.rend(); ++r) {
        const uint64_t size = StoredSize(*r);
        if (!r->file.appliesTo(record.file) || kept.size() + 1 >= kMaxRecords ||
            keptBytes + size + entryBytes > kMaxBytes) {
            dropped = true;
            continue;
        }
        keptBytes += size;
        kept.push_back(&*r);
    }
    bool ok;
    if (dropped) {
        std::vector<uint8_t> fresh;
        for (auto k = kept.rbegin(); k != kept.rend(); ++k) {
            const std::vector<uint8_t> encoded = Encode(**k);
            fresh.insert(fresh.end(), encoded.begin(), encoded.end());
        }
        fresh.insert(fresh.end(), entry.begin(), entry.end());
        ok = directory_.replaceFile(name_, fresh.data(), fresh.size());
    } else {
        ok = WriteExactly(fd, entry.data(), entry.size(), bytes.size()) && FlushData(fd);
        // Nothing of a record that may not have reached the disk stays.
        if (!ok && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0) FlushData(fd);
    }
    if (!ok) problem_ = directory_.path() + "/" + name_ + " could not be written";
    close(fd);
    if (ok) {
        kept.push_back(&record);
        removeDataFilesBeyond(kept);
    }
    return ok;
}

bool JournalLock::mark(uint32_t sequence, State state) {
    if (!held()) return false;
    int fd = directory_.openFile(name_, O_RDWR, problem_);
    if (fd < 0) return false;
    // A mark cut short before would hide this one: the journal is read
    // only up to it, so it goes first.
    std::vector<uint8_t> bytes;
    off_t size = 0;
    bool ok = ReadAll(fd, bytes, size) && size <= kLargestReadable;
    const size_t valid = Parse(bytes.data(), bytes.size()).validLength;
    if (ok && valid != bytes.size()) ok = ftruncate(fd, static_cast<off_t>(valid)) == 0;
    const std::vector<uint8_t> entry = EncodeMark(sequence, state);
    ok = ok && WriteExactly(fd, entry.data(), entry.size(), valid) && FlushData(fd);
    close(fd);
    if (ok && state != State::Committed) directory_.removeFile(DataFileName(BaseName(file_), sequence));
    return ok;
}

}  // namespace qsys::dos::journal
