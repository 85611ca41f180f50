// Host directory listings as DOS sees them: attributes from the host's file
// kinds and permissions, and 8.3 aliases numbered in sorted order of the long
// names, so they stay the same while the directory does not change.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>

#include "dos_internal.h"
#include "qdos.h"

namespace qsys::dos {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

DirEntry DescribeEntry(int dirFd, const std::string& name) {
    DirEntry entry;
    entry.longName = name;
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
    if (name[0] == '.') entry.attributes |= DOS_ATTR_HIDDEN;
    if (faccessat(dirFd, name.c_str(), W_OK, 0) != 0) entry.attributes |= DOS_ATTR_READONLY;
    return entry;
}

void AssignShortNames(std::vector<DirEntry>& entries) {
    // Valid 8.3 names keep their capital form, the first of equal forms in
    // sorted order; every other entry gets NAME~N.EXT not taken by anyone.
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
    for (DirEntry* entry : needAlias) {
        std::string base, ext;
        AliasParts(entry->longName, base, ext);
        for (unsigned n = 1;; ++n) {
            std::string tail = "~" + std::to_string(n);
            std::string alias = base.substr(0, 8 - std::min<size_t>(8, tail.size())) + tail;
            if (!ext.empty()) alias += "." + ext;
            if (taken.insert(alias).second) {
                entry->shortName = alias;
                entry->hasAlias = true;
                break;
            }
        }
    }
}

}  // namespace

bool ListDirectory(const std::string& hostPath, bool withDots, std::vector<DirEntry>& entries) {
    entries.clear();
    std::unique_ptr<DIR, DirCloser> dir(opendir(hostPath.c_str()));
    if (!dir) return false;
    int fd = dirfd(dir.get());
    while (dirent* d = readdir(dir.get())) {
        std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        entries.push_back(DescribeEntry(fd, name));
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.longName < b.longName; });
    AssignShortNames(entries);
    if (withDots) {
        struct stat st {};
        time_t when = fstat(fd, &st) == 0 ? st.st_mtime : 0;
        std::vector<DirEntry> dots(2);
        dots[0].longName = dots[0].shortName = ".";
        dots[1].longName = dots[1].shortName = "..";
        for (DirEntry& dot : dots) {
            dot.attributes = DOS_ATTR_DIRECTORY;
            dot.modified = when;
        }
        entries.insert(entries.begin(), dots.begin(), dots.end());
    }
    return true;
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
