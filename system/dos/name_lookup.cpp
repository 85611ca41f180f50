// Finding one name of a host directory without listing it.
//
// A valid 8.3 name is its own 8.3 form unless a name differing from it in
// case alone sorts before it; there are few such names, so they are asked
// for one by one and the directory is not read at all.  Any other name is
// found in one pass over the directory that keeps only the names whose
// aliases could meet its own: those of the same extension whose NAME part
// begins alike.  Numbering that group in sorted order gives each of its
// entries the alias the whole listing would give it, as long as none of
// them numbers far enough for its NAME part to be cut to where other names
// begin alike too (see GroupPrefixLength).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include "directory_names.h"
#include "dos_internal.h"

namespace qsys::dos {

namespace {

struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char FlipCase(char c) { return char(c ^ 0x20); }
bool HasTilde(const std::string& name) { return name.find('~') != std::string::npos; }

// The directory as it is now: numbering it again gives the same aliases.
struct DirectoryState {
    std::string hostPath;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{}, changed{};

    bool operator==(const DirectoryState& other) const {
        return hostPath == other.hostPath && device == other.device && inode == other.inode &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// The groups numbered lately, so that the alias a look-up handed out finds
// its entry again without another pass while the directory is unchanged.
struct NumberedGroup {
    DirectoryState directory;
    std::vector<DirEntry> members;
};
constexpr size_t kKeptGroups = 8;

std::deque<NumberedGroup>& NumberedGroups() {
    static std::deque<NumberedGroup> groups;
    return groups;
}

const DirEntry* FromNumberedGroup(const DirectoryState& directory, const std::string& component) {
    // Within a group LookUp finds what it would find in the whole listing:
    // a member named like the component in case aside shares its group, and
    // an alias of a member is no other entry's name.
    for (const NumberedGroup& group : NumberedGroups())
        if (group.directory == directory)
            if (const DirEntry* entry = LookUp(group.members, component)) return entry;
    return nullptr;
}

enum class Probe { Found, Missing, Unsure };

// A valid 8.3 name asked for by its case variants (at most 2^11 of them):
// found when it exists and no variant sorting before it does, or as the
// first of its variants when it does not exist itself.  Unsure when the
// directory must be read after all: a variant before it exists (so it has
// an alias), the file system ignores case, or a name may be an alias.
Probe ProbeShortName(int dirFd, const std::string& name, DirEntry& entry) {
    struct stat st {};
    auto exists = [&](const std::string& candidate, bool& fault) {
        if (fstatat(dirFd, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
        if (errno != ENOENT) fault = true;
        return false;
    };
    bool fault = false;
    bool exact = exists(name, fault);
    if (fault) return Probe::Unsure;
    std::vector<size_t> letters;
    for (size_t i = 0; i < name.size(); ++i)
        if (IsLetter(name[i])) letters.push_back(i);
    std::string first;
    for (unsigned mask = 1; mask < (1u << letters.size()); ++mask) {
        // The first letter flipped decides whether the variant sorts before:
        // a capital sorts before its small letter.
        size_t lead = letters[size_t(__builtin_ctz(mask))];
        bool before = name[lead] >= 'a';
        // Beside the variants that sort before it, an existing name is also
        // asked for with its first letter flipped: found, the file system
        // ignores case and only the directory can say which name is there.
        if (exact && !before && mask != 1) continue;
        std::string variant = name;
        for (size_t bit = 0; bit < letters.size(); ++bit)
            if (mask & (1u << bit)) variant[letters[bit]] = FlipCase(variant[letters[bit]]);
        if (!exists(variant, fault)) {
            if (fault) return Probe::Unsure;
            continue;
        }
        if (exact) return Probe::Unsure;
        if (first.empty() || variant < first) first = variant;
    }
    if (!exact && first.empty()) return HasTilde(name) ? Probe::Unsure : Probe::Missing;
    entry = DirEntry{};
    entry.longName = exact ? name : first;
    entry.shortName = Capitals(entry.longName);
    return Probe::Found;
}

// What one pass over the directory keeps for a component.
struct Gathered {
    bool exact = false;
    std::string firstVariant;               // the first name equal to it in case aside
    bool variantBefore = false;              // one of those sorts before it
    std::vector<std::string> group;          // names whose aliases could meet its own
    std::vector<std::string> otherTildes;    // valid 8.3 names of its extension holding '~'
};

bool Gather(int dirFd, const std::string& component, Gathered& out) {
    // Most names share nothing with the component: they are looked at in
    // place, and only the few kept are copied.
    AliasStem stem = AliasStemOf(component);
    DirectoryNames names(dirFd);
    std::string_view name;
    while (names.next(name)) {
        if (name.size() == component.size()) {
            if (name == component) {
                out.exact = true;
            } else if (SameIgnoringCase(name, component)) {
                if (out.firstVariant.empty() || name < out.firstVariant) out.firstVariant = name;
                if (name < component) out.variantBefore = true;
            }
        }
        // Its first character may show a stem of its own; then only a '~'
        // in it, which may make it a real file named like an alias, counts.
        bool firstIsStem = name[0] != '.' && name[0] != ' ';
        bool tilde = name.find('~') != std::string_view::npos;
        if (firstIsStem && !tilde && ShortCharOf(name[0]) != stem.first) continue;
        AliasStem other = AliasStemOf(name);
        if (std::memcmp(other.extension, stem.extension, sizeof stem.extension) != 0) continue;
        if (other.first == stem.first) out.group.emplace_back(name);
        else if (tilde && IsValidShortName(name))
            out.otherTildes.emplace_back(name);
    }
    return !names.failed();
}

// The longest start of `base` that the group may be cut to: every member
// of it (entries whose NAME part begins with those characters) numbers
// below 10^(7 - length), so its aliases keep at least that many characters
// of their NAME part and only members can take them.  Each number a member
// skips is held by a member or by one of the `others` names, so a group of
// fewer than that many entries and names stays below it.  0 when even one
// character does not hold.
size_t GroupPrefixLength(const std::vector<std::string>& bases, const std::string& base, size_t longest,
                         size_t others) {
    size_t limit = 10;
    for (size_t length = 6; length > longest; --length) limit *= 10;
    for (size_t length = longest; length >= 1; --length, limit *= 10) {
        std::string_view start = std::string_view(base).substr(0, length);
        size_t members = size_t(std::count_if(bases.begin(), bases.end(), [&](const std::string& b) {
            return std::string_view(b).substr(0, length) == start;
        }));
        if (members + others < limit) return length;
    }
    return 0;
}

// Numbers the group of `base` as the whole directory's listing would and
// keeps it; the gathered group's names are moved from.  False when the
// group is too large to be numbered apart from the rest of the directory.
bool NumberGroup(const DirectoryState& directory, Gathered& gathered, const std::string& base,
                 const std::string& extension, size_t longest) {
    std::vector<std::string> bases;
    for (const std::string& name : gathered.group) {
        std::string b, e;
        AliasParts(name, b, e);
        bases.push_back(std::move(b));
    }
    size_t tildes = gathered.otherTildes.size() +
                    size_t(std::count_if(gathered.group.begin(), gathered.group.end(), [](const std::string& name) {
                        return HasTilde(name) && IsValidShortName(name);
                    }));
    size_t others = tildes + GivenAliasCount(directory.hostPath, base[0], extension);
    size_t length = GroupPrefixLength(bases, base, longest, others);
    if (length == 0) return false;
    std::vector<std::string> memberNames;
    std::vector<std::string> otherShortNames = gathered.otherTildes;
    std::string_view start = std::string_view(base).substr(0, length);
    for (size_t i = 0; i < gathered.group.size(); ++i) {
        if (std::string_view(bases[i]).substr(0, length) == start)
            memberNames.push_back(std::move(gathered.group[i]));
        else if (HasTilde(gathered.group[i]) && IsValidShortName(gathered.group[i]))
            otherShortNames.push_back(gathered.group[i]);
    }
    NumberedGroup numbered{directory, {}};
    AppendSortedEntries(memberNames, numbered.members);
    AssignShortNames(directory.hostPath, numbered.members, otherShortNames);
    auto& groups = NumberedGroups();
    if (groups.size() == kKeptGroups) groups.pop_back();
    groups.push_front(std::move(numbered));
    return true;
}

// The component's entry from the whole listing, when its group cannot be
// numbered apart.
int FromListing(const std::string& hostPath, const std::string& component, DirEntry& entry) {
    std::vector<DirEntry> entries;
    if (!ListDirectory(hostPath, false, entries)) return errno ? errno : EIO;
    const DirEntry* found = LookUp(entries, component);
    if (!found) return ENOENT;
    entry = *found;
    return 0;
}

}  // namespace

int FindEntry(const std::string& hostPath, const std::string& component, DirEntry& entry) {
    int dirFd = open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return errno;
    FdCloser closer{dirFd};
    struct stat self {};
    if (fstat(dirFd, &self) != 0) return errno;
    DirectoryState directory{hostPath, self.st_dev, self.st_ino, self.st_mtim, self.st_ctim};
    if (const DirEntry* known = FromNumberedGroup(directory, component)) {
        entry = *known;
        return 0;
    }
    if (IsValidShortName(component)) {
        switch (ProbeShortName(dirFd, component, entry)) {
            case Probe::Found: return 0;
            case Probe::Missing: return ENOENT;
            case Probe::Unsure: break;
        }
    }
    Gathered gathered;
    if (!Gather(dirFd, component, gathered)) return errno ? errno : EIO;
    // The entry LookUp would pick: the exact name, else the first name equal
    // to it in case aside, else the entry whose alias it is.
    std::string longName = gathered.exact ? component : gathered.firstVariant;
    if (!longName.empty() && IsValidShortName(longName) && !(gathered.exact && gathered.variantBefore)) {
        entry = DirEntry{};
        entry.longName = longName;
        entry.shortName = Capitals(longName);
        return 0;
    }
    std::string base, extension;
    size_t longest = 6;
    if (!longName.empty()) {
        AliasParts(longName, base, extension);
    } else {
        // An alias NAME~N.EXT: only names whose NAME part begins as its
        // part before the '~' can have it.
        std::string shortForm = Capitals(component);
        size_t tilde = shortForm.rfind('~');
        if (!IsValidShortName(component) || tilde == std::string::npos) return ENOENT;
        size_t dot = shortForm.find('.');
        base = shortForm.substr(0, tilde);
        extension = dot == std::string::npos ? std::string() : shortForm.substr(dot + 1);
        longest = std::min<size_t>(6, tilde);
        if (base.empty()) return FromListing(hostPath, component, entry);
    }
    if (!NumberGroup(directory, gathered, base, extension, longest))
        return FromListing(hostPath, component, entry);
    const DirEntry* found = FromNumberedGroup(directory, component);
    if (!found) return ENOENT;
    entry = *found;
    return 0;
}

}  // namespace qsys::dos
