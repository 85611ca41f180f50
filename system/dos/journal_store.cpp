#include "journal_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "range_write.h"

namespace qsys::dos::journal {
namespace {

// A journal larger than this is not ours to read.
constexpr off_t kLargestReadable = 4 * static_cast<off_t>(kMaxBytes);

bool SyncPath(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

std::string Parent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the directory and any missing parents, 0700; a directory made
// here is flushed into its parent.
bool MakeDirectories(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (path.size() <= 1 || !MakeDirectories(Parent(path))) return false;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return SyncPath(Parent(path));
}

std::string JournalPath(const FileIdentity& file) {
    std::string dir = JournalDirectory();
    if (dir.empty()) return "";
    char name[64];
    snprintf(name, sizeof name, "/%llx-%llx.journal", static_cast<unsigned long long>(file.device),
             static_cast<unsigned long long>(file.inode));
    return dir + name;
}

bool ReadAll(int fd, std::vector<uint8_t>& out) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestReadable) return false;
    out.resize(static_cast<size_t>(st.st_size));
    return ReadRange(fd, 0, out.data(), out.size());
}

// The journal, opened and locked against another instance of the program;
// `created` tells whether it is new.  -1 when it cannot be.  A journal that
// another instance replaced while this one waited for the lock is let go
// and the one now under the name taken instead.
int OpenJournal(const std::string& path, bool create, bool& created) {
    for (;;) {
        created = false;
        const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
        int fd = open(path.c_str(), flags);
        if (fd < 0 && errno == ENOENT && create) {
            fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
            created = fd >= 0;
            if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), flags);
        }
        if (fd < 0) return -1;
        int locked;
        do locked = flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat held {}, named {};
        if (locked != 0 || fstat(fd, &held) != 0) {
            close(fd);
            return -1;
        }
        if (lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) return fd;
        close(fd);
    }
}

// Replaces the journal by a fresh one holding these bytes: a new file,
// flushed, renamed over the old one, and the directory flushed.
bool Replace(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".new";
    unlink(temporary.c_str());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = WriteExactly(fd, bytes.data(), bytes.size(), 0) && FlushData(fd);
    close(fd);
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0 && SyncPath(Parent(path));
    if (!ok) unlink(temporary.c_str());
    return ok;
}

std::vector<uint8_t> Encode(const Record& record) {
    std::vector<uint8_t> bytes = EncodeRecord(record);
    if (record.state != State::Pending) {
        std::vector<uint8_t> mark = EncodeMark(record.sequence, record.state);
        bytes.insert(bytes.end(), mark.begin(), mark.end());
    }
    return bytes;
}

}  // namespace

std::string JournalDirectory() {
    const char* state = getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/quillon";
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/quillon";
    return "";
}

std::vector<Record> LoadRecords(const FileIdentity& file) {
    std::vector<Record> kept;
    const std::string path = JournalPath(file);
    if (path.empty()) return kept;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return kept;
    std::vector<uint8_t> bytes;
    bool read = flock(fd, LOCK_SH) == 0 && ReadAll(fd, bytes);
    close(fd);
    if (!read) return kept;
    for (Record& r : Parse(bytes.data(), bytes.size()).records)
        if (r.file.sameFile(file)) kept.push_back(std::move(r));
    return kept;
}

bool AppendRecord(Record& record) {
    const std::string path = JournalPath(record.file);
    if (path.empty() || !MakeDirectories(JournalDirectory())) return false;
    bool created = false;
    int fd = OpenJournal(path, true, created);
    if (fd < 0) return false;
    std::vector<uint8_t> bytes;
    if (!ReadAll(fd, bytes)) {
        close(fd);
        return false;
    }
    Contents contents = Parse(bytes.data(), bytes.size());
    record.sequence = contents.records.empty() ? 1 : contents.records.back().sequence + 1;
    record.state = State::Pending;
    const std::vector<uint8_t> entry = EncodeRecord(record);

    // What stays: this file's records, newest last, within the limits once
    // the new record is added.  They are encoded again only when the journal
    // is written afresh.
    std::vector<const Record*> kept;
    size_t keptBytes = 0;
    bool dropped = contents.validLength != bytes.size();   // a torn tail goes too
    for (auto r = contents.records.rbegin(); r != contents.records.rend(); ++r) {
        const size_t size = SettledSize(*r);
        if (!r->file.sameFile(record.file) || kept.size() + 1 >= kMaxRecords ||
            keptBytes + size + entry.size() > kMaxBytes) {
            dropped = true;
            continue;
        }
        keptBytes += size;
        kept.push_back(&*r);
    }
    bool ok;
    if (entry.size() > kMaxBytes) {
        ok = false;
    } else if (dropped) {
        std::vector<uint8_t> fresh;
        for (auto k = kept.rbegin(); k != kept.rend(); ++k) {
            const std::vector<uint8_t> encoded = Encode(**k);
            fresh.insert(fresh.end(), encoded.begin(), encoded.end());
        }
        fresh.insert(fresh.end(), entry.begin(), entry.end());
        ok = Replace(path, fresh);
    } else {
        ok = WriteExactly(fd, entry.data(), entry.size(), bytes.size()) && FlushData(fd) &&
             (!created || SyncPath(Parent(path)));
    }
    close(fd);
    if (!ok && created) unlink(path.c_str());
    return ok;
}

bool AppendMark(const FileIdentity& file, uint32_t sequence, State state) {
    const std::string path = JournalPath(file);
    if (path.empty()) return false;
    bool created = false;
    int fd = OpenJournal(path, false, created);
    if (fd < 0) return false;
    const std::vector<uint8_t> mark = EncodeMark(sequence, state);
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && WriteExactly(fd, mark.data(), mark.size(), static_cast<uint64_t>(st.st_size)) && FlushData(fd);
    close(fd);
    return ok;
}

}  // namespace qsys::dos::journal
