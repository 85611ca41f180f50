// Inside the DOS services: the drive table, host directory listings with
// their 8.3 names, and the resolution of DOS names onto host paths.  Every
// entry point takes DosLock() first; the program runs on one thread but tests
// set up drives from another.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qsys::dos {

std::recursive_mutex& DosLock();

// The host descriptor and the host path behind a run-time file handle;
// false when the handle is not open.
bool HandleFile(int handle, int& fd, std::string& hostPath);

// ---------------------------------------------------------------- drives
struct Drive {
    std::string hostRoot;               // "/" for C:, never with a trailing '/' otherwise
    std::vector<std::string> current;   // current directory: host names below the root
    bool currentKnown = true;           // false when the process started in a removed directory
};

// The names of a host path, without empty ones ("/a//b/" -> a, b).
std::vector<std::string> SplitHostPath(const std::string& path);

// The drive of that letter (either case), or null when it does not exist.
Drive* FindDrive(char letter);
char CurrentDriveLetter();              // capital letter; the drive may have been removed
void SetCurrentDriveLetter(char letter);
int DriveCount();

// ---------------------------------------------------------------- 8.3 names
// True when the name is a valid 8.3 name, case aside ("." and ".." are not).
bool IsValidShortName(std::string_view name);
// What a character of a long name becomes in an 8.3 name: '_' where it
// cannot stand, else its capital.
char ShortCharOf(char c);
// The NAME and EXT parts an alias of this long name is built from.
void AliasParts(std::string_view longName, std::string& base, std::string& extension);
// What AliasParts makes of a long name's first NAME character and its EXT,
// without building the parts: only names alike in both can share an alias.
struct AliasStem {
    char first = '_';
    char extension[4] = {};   // at most 3 characters, the rest NUL
};
AliasStem AliasStemOf(std::string_view longName);
// DOS wildcard match of a pattern against an 8.3 name, both case aside.
bool MatchShortPattern(const std::string& pattern, const std::string& shortName);
// '*' and '?' match of a pattern against a long name, case aside.
bool MatchLongPattern(const std::string& pattern, const std::string& name);
bool HasWildcards(const std::string& pattern);
// True when a host name holds a character that a DOS path reads as a
// separator or as a drive letter's colon: such a name is passed as its alias.
bool HoldsPathSyntax(const std::string& name);
bool SameIgnoringCase(std::string_view a, std::string_view b);
std::string Capitals(const std::string& text);

// ---------------------------------------------------------------- listings
struct DirEntry {
    std::string longName;     // the host's name
    std::string shortName;    // the 8.3 form in capitals (the alias, or the name)
    bool hasAlias = false;    // the long name is not itself the 8.3 form
    uint8_t attributes = 0;   // with size and modified: valid once `described`
    uint64_t size = 0;
    time_t modified = 0;
    bool described = false;
};

// Gives each entry of a host directory, sorted by long name, its 8.3 form
// as the listing of the whole directory would: otherShortNames are the
// valid 8.3 names of the directory that are not among the entries but may
// hold an alias the entries would otherwise take.
void AssignShortNames(const std::string& hostPath, std::span<DirEntry> entries,
                      const std::vector<std::string>& otherShortNames = {});
// How many aliases given out in that host directory begin with `first` (or
// with '~') and end in that extension.
size_t GivenAliasCount(const std::string& hostPath, char first, const std::string& extension);

// The entries of a host directory, sorted by long name, with their aliases;
// "." and ".." lead when withDots is set.  False when the directory cannot
// be read.  Attributes are not filled in: see DescribeEntry.
bool ListDirectory(const std::string& hostPath, bool withDots, std::vector<DirEntry>& entries);
// Appends entries of the names (moved from) to `entries`, sorted by name,
// with nothing but their long names filled in.
void AppendSortedEntries(std::vector<std::string>& names, std::vector<DirEntry>& entries);
// The name of an entry in the long family: the host's name, or its alias
// when the host's name holds path syntax, so that every name handed out
// opens the entry it came from.
const std::string& LongFormOf(const DirEntry& entry);
// Fills in the attributes, size and time of an entry of that host directory.
void DescribeEntry(const std::string& hostPath, DirEntry& entry);
// The same for an entry of the directory open as dirFd: each look-up walks
// one name, not the whole path (a listing of 100,000 entries describes them
// all).
void DescribeEntryAt(int dirFd, DirEntry& entry);
// The entry a DOS name component stands for: the exact name, else the name
// without regard to case, else the 8.3 form.  Null when none.
const DirEntry* LookUp(const std::vector<DirEntry>& entries, const std::string& component);
// The entry a name component stands for in a host directory, as LookUp
// would find it in the directory's listing, with the same 8.3 form, found
// without listing the directory.  0, ENOENT when there is none, or the
// errno of a directory that cannot be read.
int FindEntry(const std::string& hostPath, const std::string& component, DirEntry& entry);

// ---------------------------------------------------------------- DOS names
struct ResolvedPath {
    char drive = 'C';
    std::vector<std::string> parts;   // host names below the drive's root
};

std::string HostPath(const Drive& drive, const std::vector<std::string>& parts);
std::string HostPath(const ResolvedPath& path);

// Splits "X:\DIR\NAME" into the directory text ("X:\DIR\") and the last
// component ("NAME").
void SplitLast(const std::string& dosName, std::string& directory, std::string& last);

// Resolves a directory name (every component must be a directory).  0 or a
// DOS error code (3 path not found, 15 invalid drive).
int ResolveDirectory(const std::string& dosName, ResolvedPath& out);
// Resolves the name of an existing entry of any kind.  0 or 2, 3, 15, or
// not-a-directory when a component used as a directory is a file (as in
// "plain.bin\", whose ending separator asks for a directory).
int ResolveName(const std::string& dosName, ResolvedPath& out);

// The DOS form of a host directory's current path: long names, or 8.3 forms.
// False when a component can no longer be found (short form only).
bool CurrentDirectoryText(const Drive& drive, bool shortNames, std::string& text);

}  // namespace qsys::dos
