// Host directory listings as DOS sees them: 8.3 aliases numbered in sorted
// order of the long names, so they stay the same while the directory does
// not change, and attributes from the host's file kinds and permissions.
// A listing is names only and is kept while its directory is unchanged;
// attributes are worked out for the entries a caller asks about, so that
// looking up one name in a large directory costs one read of its names.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "dos_internal.h"
#include "qdos.h"

namespace qsys::dos {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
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

// The last listing read, and what its directory looked like then.
struct CachedListing {
    std::string hostPath;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    std::vector<DirEntry> entries;
};

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The aliases given out so far, per host directory.  An alias, once given,
// stays with its long name for the rest of the run: a file added to the
// directory later never takes over the alias of a file the program already
// looked up, so a name found by one call still opens the same file in the
// next.
std::map<std::string, std::map<std::string, std::string>>& GivenAliases() {
    static std::map<std::string, std::map<std::string, std::string>> given;
    return given;
}

void AssignShortNames(const std::string& hostPath, std::vector<DirEntry>& entries) {
    // Valid 8.3 names keep their capital form, the first of equal forms in
    // sorted order; every other entry gets NAME~N.EXT not taken by anyone,
    // the one it was given before if it has one.
    std::map<std::string, std::string>& given = GivenAliases()[hostPath];
    std::set<std::string> taken;
    std::vector<DirEntry*> needAlias;
    for (DirEntry& entry : entries) {
        std::string upper = Capitals(entry.longName);
        if (IsValidShortName(entry.longName) && taken.insert(upper).second) {
            entry.shortName = upper;
            entry.hasAlias = false;
        } else {
            needAlias.push_back(&entry);
        }
    }
    std::vector<DirEntry*> fresh;
    for (DirEntry* entry : needAlias) {
        auto before = given.find(entry->longName);
        if (before != given.end() && taken.insert(before->second).second) {
            entry->shortName = before->second;
            entry->hasAlias = true;
        } else {
            fresh.push_back(entry);
        }
    }
    for (const auto& [longName, alias] : given) taken.insert(alias);
    // Names that share their first characters number on from the last one
    // given, so a directory of many such names costs no more than one pass.
    std::map<std::string, unsigned> nextNumber;
    for (DirEntry* entry : fresh) {
        std::string base, ext;
        AliasParts(entry->longName, base, ext);
        unsigned& next = nextNumber[base + "." + ext];
        for (unsigned n = std::max(next, 1u);; ++n) {
            std::string tail = "~" + std::to_string(n);
            std::string alias = base.substr(0, 8 - std::min<size_t>(8, tail.size())) + tail;
            if (!ext.empty()) alias += "." + ext;
            if (taken.insert(alias).second) {
                entry->shortName = alias;
                entry->hasAlias = true;
                given[entry->longName] = alias;
                next = n + 1;
                break;
            }
        }
    }
}

}  // namespace

bool ListDirectory(const std::string& hostPath, bool withDots, std::vector<DirEntry>& entries) {
    static CachedListing cache;
    entries.clear();
    std::unique_ptr<DIR, DirCloser> dir(opendir(hostPath.c_str()));
    if (!dir) return false;
    int fd = dirfd(dir.get());
    struct stat self {};
    bool known = fstat(fd, &self) == 0;
    bool cached = known && cache.hostPath == hostPath && cache.device == self.st_dev &&
                  cache.inode == self.st_ino && SameTime(cache.modified, self.st_mtim) &&
                  SameTime(cache.changed, self.st_ctim);
    if (!cached) {
        cache = CachedListing{};
        while (dirent* d = readdir(dir.get())) {
            std::string name = d->d_name;
            if (name == "." || name == "..") continue;
            DirEntry entry;
            entry.longName = std::move(name);
            cache.entries.push_back(std::move(entry));
        }
        std::sort(cache.entries.begin(), cache.entries.end(),
                  [](const DirEntry& a, const DirEntry& b) { return a.longName < b.longName; });
        AssignShortNames(hostPath, cache.entries);
        if (known) {
            cache.hostPath = hostPath;
            cache.device = self.st_dev;
            cache.inode = self.st_ino;
            cache.modified = self.st_mtim;
            cache.changed = self.st_ctim;
        }
    }
    if (withDots) {
        std::vector<DirEntry> dots(2);
        dots[0].longName = dots[0].shortName = ".";
        dots[1].longName = dots[1].shortName = "..";
        for (DirEntry& dot : dots) {
            dot.attributes = DOS_ATTR_DIRECTORY;
            dot.modified = known ? self.st_mtime : 0;
            dot.described = true;
        }
        entries = std::move(dots);
    }
    entries.insert(entries.end(), cache.entries.begin(), cache.entries.end());
    if (!known) cache = CachedListing{};
    return true;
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
