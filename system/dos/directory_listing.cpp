// Host directory listings as DOS sees them: the names sorted, with their
// 8.3 forms, and attributes from the host's file kinds and permissions.  A
// listing is names only; attributes are worked out for the entries a caller
// asks about.  Nothing of a listing is kept once its caller is done.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "directory_names.h"
#include "dos_internal.h"
#include "qdos.h"

namespace qsys::dos {

namespace {

struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
};

// `name` is the entry's host path, or its name relative to dirFd.
void Describe(int dirFd, const std::string& name, DirEntry& entry) {
    entry.attributes = 0;
    struct stat st {};
    if (fstatat(dirFd, name.c_str(), &st, 0) == 0) {
        if (S_ISDIR(st.st_mode)) entry.attributes |= DOS_ATTR_DIRECTORY;
        else if (S_ISREG(st.st_mode)) entry.attributes |= DOS_ATTR_ARCHIVE;
        else entry.attributes |= DOS_ATTR_SYSTEM;
        entry.size = S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
        entry.modified = st.st_mtime;
    } else {
        entry.attributes |= DOS_ATTR_SYSTEM;   // a dangling or looping link
        if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) entry.modified = st.st_mtime;
    }
    if (entry.longName[0] == '.') entry.attributes |= DOS_ATTR_HIDDEN;
    if (faccessat(dirFd, name.c_str(), W_OK, 0) != 0) entry.attributes |= DOS_ATTR_READONLY;
    entry.described = true;
}

}  // namespace

bool ListDirectory(const std::string& hostPath, bool withDots, std::vector<DirEntry>& entries) {
    entries.clear();
    int fd = open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    FdCloser closer{fd};
    struct stat self {};
    bool known = fstat(fd, &self) == 0;
    if (withDots) {
        entries.resize(2);
        entries[0].longName = entries[0].shortName = ".";
        entries[1].longName = entries[1].shortName = "..";
        for (DirEntry& dot : entries) {
            dot.attributes = DOS_ATTR_DIRECTORY;
            dot.modified = known ? self.st_mtime : 0;
            dot.described = true;
        }
    }
    std::vector<std::string> names;
    DirectoryNames reader(fd);
    std::string_view name;
    while (reader.next(name)) names.emplace_back(name);
    if (reader.failed()) return false;
    size_t dots = entries.size();
    AppendSortedEntries(names, entries);
    AssignShortNames(hostPath, std::span<DirEntry>(entries.begin() + std::ptrdiff_t(dots), entries.end()));
    return true;
}

void AppendSortedEntries(std::vector<std::string>& names, std::vector<DirEntry>& entries) {
    // Sorted before they become entries: moving a name costs less than
    // moving an entry.
    std::sort(names.begin(), names.end());
    size_t first = entries.size();
    entries.resize(first + names.size());
    for (size_t i = 0; i < names.size(); ++i) entries[first + i].longName = std::move(names[i]);
}

const std::string& LongFormOf(const DirEntry& entry) {
    return entry.hasAlias && HoldsPathSyntax(entry.longName) ? entry.shortName : entry.longName;
}

void DescribeEntry(const std::string& hostPath, DirEntry& entry) {
    if (entry.described) return;
    std::string full = hostPath;
    if (full.empty() || full.back() != '/') full += '/';
    Describe(AT_FDCWD, full + entry.longName, entry);
}

void DescribeEntryAt(int dirFd, DirEntry& entry) {
    if (!entry.described) Describe(dirFd, entry.longName, entry);
}

const DirEntry* LookUp(const std::vector<DirEntry>& entries, const std::string& component) {
    for (const DirEntry& entry : entries)
        if (entry.longName == component) return &entry;
    for (const DirEntry& entry : entries)
        if (SameIgnoringCase(entry.longName, component)) return &entry;
    for (const DirEntry& entry : entries)
        if (SameIgnoringCase(entry.shortName, component)) return &entry;
    return nullptr;
}

}  // namespace qsys::dos
