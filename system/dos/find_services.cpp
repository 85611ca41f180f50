// Directory searches.  A search takes a snapshot of the matching entries at
// its first call; the long family keeps it under a search handle, the short
// family under a number kept in the first bytes of the caller's find record.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include "dos_internal.h"
#include "dos_services.h"

namespace qsys::dos {

namespace {

// Runs the two families of directory search over one shared collector. Collect resolves the
// directory part of a pattern, lists it, filters by name and attributes and hands back a fixed
// list; the first call of either family writes entry 0 and stores the list, and later calls step
// through it without reading the host again. The long family finds its list by the handle in bx,
// the short family by the id in the record at the transfer address, which must therefore be set
// before a short search starts. The tables are shared by all callers and rely on the lock DosCall
// holds.
constexpr uint8_t kSpecialBits = DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY;
constexpr size_t kMaxLongSearches = 64;
// Short searches have no close call, so old ones are dropped to make room, while the long family
// refuses a new search when full.
constexpr size_t kKeptShortSearches = 16;

// `next` is the index of the entry to hand out next; `id` is set for short searches only.
struct Search {
    uint32_t id = 0;
    std::vector<DirEntry> entries;
    size_t next = 0;
};

std::map<uint16_t, Search>& LongSearches() {
    static std::map<uint16_t, Search> searches;
    return searches;
}

std::deque<Search>& ShortSearches() {
    static std::deque<Search> searches;
    return searches;
}

void*& TransferAddress() {
    static void* dta = nullptr;
    return dta;
}

// Hidden, system and directory entries must be asked for: a hidden directory is refused when
// `allowed` names only directories. Read-only and archive bits never keep an entry out, but every
// bit in `required` must be present.
bool Admitted(uint8_t attributes, uint8_t allowed, uint8_t required) {
    return (attributes & kSpecialBits & ~allowed) == 0 && (attributes & required) == required;
}

// The entry of a name in a directory that may be searched but not read:
// the name itself, without an alias, since the names beside it are not
// known; one the short family could not show is not there for it.
bool UnlistedEntry(const std::string& hostDir, const std::string& name, bool shortFamily,
                   std::vector<DirEntry>& entries) {
    struct stat st {};
    if (name == "." || name == ".." || (shortFamily && !IsValidShortName(name)) ||
        lstat((hostDir + "/" + name).c_str(), &st) != 0)
        return false;
    DirEntry entry;
    entry.longName = name;
    entry.shortName = Capitals(name);
    entries.assign(1, entry);
    return true;
}

// The entries of the pattern's directory that match it, in listing order.
int Collect(const char* pattern, uint8_t allowed, uint8_t required, bool shortFamily,
            std::vector<DirEntry>& found) {
    found.clear();
    if (!pattern) return DOS_ERROR_PATH_NOT_FOUND;
    std::string directory, last;
    SplitLast(pattern, directory, last);
    if (last.empty()) return DOS_ERROR_FILE_NOT_FOUND;
    ResolvedPath path;
    int error = ResolveDirectory(directory, path);
    if (error) return error == DOS_ERROR_INVALID_DRIVE ? error : DOS_ERROR_PATH_NOT_FOUND;
    std::string hostDir = HostPath(path);
    // A plain name is looked up, not listed: it finds its entry whatever its
    // hidden attribute, as an open of that name would.  Patterns list, and
    // honour the search attributes.
    bool plainName = !HasWildcards(last);
    // A directory that cannot be read: one that may still be searched has
    // the entry a plain name names.
    auto unreadable = [&](int why) {
        if (why == EACCES && plainName && UnlistedEntry(hostDir, last, shortFamily, found)) {
            DescribeEntry(hostDir, found[0]);
            return Admitted(found[0].attributes, allowed | DOS_ATTR_HIDDEN, required) ? 0 : DOS_ERROR_FILE_NOT_FOUND;
        }
        return why == EMFILE || why == ENFILE ? DOS_ERROR_TOO_MANY_FILES : DOS_ERROR_PATH_NOT_FOUND;
    };
    if (plainName) allowed |= DOS_ATTR_HIDDEN;
    auto admit = [&](DirEntry& entry) {
        DescribeEntry(hostDir, entry);
        if (Admitted(entry.attributes, allowed, required)) found.push_back(entry);
    };
    if (plainName && (last == "." || last == "..")) {
        // The dot entries of a directory that can be read, below the root.
        int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return unreadable(errno);
        struct stat self {};
        bool known = fstat(fd, &self) == 0;
        close(fd);
        if (path.parts.empty()) return DOS_ERROR_FILE_NOT_FOUND;
        DirEntry dot;
        dot.longName = dot.shortName = last;
        dot.attributes = DOS_ATTR_DIRECTORY;
        dot.modified = known ? self.st_mtime : 0;
        dot.described = true;
        admit(dot);
    } else if (!shortFamily && plainName) {
        // A plain name stands for one entry, as it would in an open.
        DirEntry named;
        int error = FindEntry(hostDir, last, named);
        if (error && error != ENOENT) return unreadable(error);
        if (!error) admit(named);
    } else {
        std::vector<DirEntry> entries;
        if (!ListDirectory(hostDir, !path.parts.empty(), entries)) return unreadable(errno);
        const int dirFd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (DirEntry& entry : entries) {
            bool matches = shortFamily ? MatchShortPattern(last, entry.shortName)
                                       : MatchLongPattern(last, entry.longName) ||
                                             MatchLongPattern(last, entry.shortName);
            if (!matches) continue;
            if (dirFd >= 0) DescribeEntryAt(dirFd, entry);
            else DescribeEntry(hostDir, entry);
            if (Admitted(entry.attributes, allowed, required)) found.push_back(std::move(entry));
        }
        if (dirFd >= 0) close(dirFd);
    }
    // A name that holds '?' or '*' itself comes first, so that looking it up
    // finds that very entry rather than another one the pattern also matches.
    auto exact = std::find_if(found.begin(), found.end(), [&](const DirEntry& entry) {
        return entry.longName == last || (shortFamily && entry.shortName == last);
    });
    if (exact != found.end()) std::rotate(found.begin(), exact, exact + 1);
    return found.empty() ? DOS_ERROR_FILE_NOT_FOUND : 0;
}

// Counts 100-nanosecond units from 1601 instead of seconds from 1970: time 0 becomes
// 116444736000000000.
uint64_t FileTime(time_t when) { return (uint64_t(when) + 11644473600ull) * 10000000ull; }

// Packs local time, with years counted from 1980 and seconds halved. 15 March 2024, 13:45:30 gives
// date 44<<9 | 3<<5 | 15 = 22639 and time 13<<11 | 45<<5 | 15 = 28079. Earlier years leave both at
// zero.
void DosDateTime(time_t when, uint16_t& date, uint16_t& time) {
    struct tm local {};
    date = time = 0;
    if (!localtime_r(&when, &local) || local.tm_year < 80) return;
    date = uint16_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    time = uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

// Cuts text to capacity - 1 bytes and always ends it with a zero; capacity must be at least 1.
void CopyText(uint8_t* to, size_t capacity, const std::string& text) {
    size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(to, text.data(), n);
    to[n] = 0;
}

// Copies bytes because some fields, such as the one at offset 5 of the short record, are not
// aligned for their type.
template <typename T>
void Put(uint8_t* at, T value) { std::memcpy(at, &value, sizeof value); }

// The 318-byte long-name find data.
void WriteFindData(void* record, const DirEntry& entry) {
    auto* out = static_cast<uint8_t*>(record);
    std::memset(out, 0, 318);
    Put<uint32_t>(out + 0, entry.attributes);
    uint64_t when = FileTime(entry.modified);
    Put<uint64_t>(out + 4, when);    // created
    Put<uint64_t>(out + 12, when);   // last access
    Put<uint64_t>(out + 20, when);   // last write
    Put<uint32_t>(out + 28, uint32_t(entry.size >> 32));
    Put<uint32_t>(out + 32, uint32_t(entry.size));
    CopyText(out + 44, 260, LongFormOf(entry));
    CopyText(out + 304, 14, entry.hasAlias ? entry.shortName : std::string());
}

// The 43-byte DOS find record: search state in bytes 0-20.
void WriteShortRecord(uint8_t* out, const Search& search, const DirEntry& entry) {
    std::memset(out, 0, 43);
    out[0] = 'Q';
    Put<uint32_t>(out + 1, search.id);
    // The caller must set search.next to the following index first, since the next call resumes
    // from this stored value.
    Put<uint32_t>(out + 5, uint32_t(search.next));
    out[21] = entry.attributes;
    uint16_t date, time;
    DosDateTime(entry.modified, date, time);
    Put<uint16_t>(out + 22, time);
    Put<uint16_t>(out + 24, date);
    // A size beyond 32 bits is reported as the largest value the field holds.
    Put<uint32_t>(out + 26, entry.size > UINT32_MAX ? UINT32_MAX : uint32_t(entry.size));
    CopyText(out + 30, 13, entry.shortName);
}

}  // namespace

void LongFindFirstFile(DosRegisters& regs) {
    if (!regs.esdi) return Fail(regs, DOS_ERROR_INVALID_FUNCTION);
    auto& searches = LongSearches();
    if (searches.size() >= kMaxLongSearches) return Fail(regs, DOS_ERROR_TOO_MANY_FILES);
    Search search;
    int error = Collect(regs.dsdx, regs.cx & 0xFF, regs.cx >> 8, false, search.entries);
    if (error) return Fail(regs, uint16_t(error));
    uint16_t handle = 1;
    while (searches.count(handle)) ++handle;
    // Must come before the move below, which takes the entries out of `search`.
    WriteFindData(regs.esdi, search.entries[0]);
    search.next = 1;
    searches[handle] = std::move(search);
    regs.ax = handle;
    Succeed(regs);
}

void LongFindNextFile(DosRegisters& regs) {
    auto found = LongSearches().find(regs.bx);
    if (found == LongSearches().end()) return Fail(regs, DOS_ERROR_INVALID_HANDLE);
    Search& search = found->second;
    if (!regs.esdi) return Fail(regs, DOS_ERROR_INVALID_FUNCTION);
    // An exhausted search keeps its handle, and its place among the 64, until it is closed.
    if (search.next >= search.entries.size()) return Fail(regs, DOS_ERROR_NO_MORE_FILES);
    WriteFindData(regs.esdi, search.entries[search.next++]);
    Succeed(regs);
}

void LongFindCloseFile(DosRegisters& regs) {
    if (LongSearches().erase(regs.bx) == 0) return Fail(regs, DOS_ERROR_INVALID_HANDLE);
    Succeed(regs);
}

void FindFirstMatch(DosRegisters& regs) {
    auto* record = static_cast<uint8_t*>(TransferAddress());
    if (!record) return Fail(regs, DOS_ERROR_INVALID_FUNCTION);
    static uint32_t lastId = 0;
    Search search;
    search.id = ++lastId;
    int error = Collect(regs.dsdx, regs.cx & 0xFF, 0, true, search.entries);
    if (error) return Fail(regs, uint16_t(error));
    search.next = 1;
    WriteShortRecord(record, search, search.entries[0]);
    auto& searches = ShortSearches();
    // A search pushed out here ends early: its next call finds no such id and reports no more
    // files.
    if (searches.size() == kKeptShortSearches) searches.pop_front();
    searches.push_back(std::move(search));
    Succeed(regs);
}

void FindNextMatch(DosRegisters& regs) {
    auto* record = static_cast<uint8_t*>(TransferAddress());
    if (!record) return Fail(regs, DOS_ERROR_INVALID_FUNCTION);
    uint32_t id, next;
    std::memcpy(&id, record + 1, 4);
    std::memcpy(&next, record + 5, 4);
    auto& searches = ShortSearches();
    auto search = std::find_if(searches.begin(), searches.end(), [&](const Search& s) { return s.id == id; });
    if (record[0] != 'Q' || search == searches.end()) return Fail(regs, DOS_ERROR_NO_MORE_FILES);
    if (next >= search->entries.size()) {
        searches.erase(search);   // the short family has no close call: a search ends here
        return Fail(regs, DOS_ERROR_NO_MORE_FILES);
    }
    search->next = next + 1;
    WriteShortRecord(record, *search, search->entries[next]);
    Succeed(regs);
}

void SetTransferAddress(DosRegisters& regs) {
    // Only the pointer is kept, so the buffer must outlive the short searches that write to it; a
    // null one makes them fail.
    TransferAddress() = regs.dta;
    Succeed(regs);
}

void GetTransferAddress(DosRegisters& regs) {
    regs.dta = TransferAddress();
    Succeed(regs);
}

}  // namespace qsys::dos
