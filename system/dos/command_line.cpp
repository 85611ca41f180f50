// The program's command line from the process's arguments: host paths in
// DOS form, each short enough to be a DOS name and without a blank, so the
// first blank-delimited word names the whole file.
#include <sys/stat.h>

#include <utility>

#include "dos_internal.h"
#include "host_dos.h"

namespace qsys::dos {

namespace {

std::vector<std::string> SplitOnSlash(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path + '/') {
        if (c != '/') part += c;
        else if (!part.empty()) parts.push_back(std::exchange(part, std::string()));
    }
    return parts;
}

constexpr size_t kLongestName = 255;

// The 8.3 alias of a host directory's entry, or empty when it has none there
// (a valid 8.3 name is its own short form and is passed as it is).
std::string AliasIn(const std::string& hostDir, const std::string& name) {
    std::vector<DirEntry> entries;
    if (ListDirectory(hostDir, false, entries))
        for (const DirEntry& entry : entries)
            if (entry.longName == name && entry.hasAlias) return entry.shortName;
    return std::string();
}

std::string Joined(const std::string& start, const std::vector<std::string>& parts) {
    std::string dos = start;
    for (size_t i = 0; i < parts.size(); ++i) dos += (i ? "\\" : "") + parts[i];
    return dos;
}

// Components the program could not take as one name (a blank ends its word,
// a backslash or colon would split it) go as their aliases.  A form longer
// than a DOS name may be is shortened by passing directories, outermost
// first, as their aliases; one that still does not fit is passed whole, and
// the program, which never cuts a name, opens nothing.
std::string DosFormOf(const std::string& argument) {
    bool absolute = !argument.empty() && argument[0] == '/';
    std::vector<std::string> parts = SplitOnSlash(argument);
    struct stat st {};
    bool exists = lstat(argument.c_str(), &st) == 0;
    // The host directory each component lies in, to find its alias there
    // only when it is needed.
    std::vector<std::string> hostDirs;
    std::string hostSoFar = absolute ? "/" : ".";
    for (const std::string& part : parts) {
        hostDirs.push_back(hostSoFar);
        hostSoFar += (hostSoFar == "/" ? "" : "/") + part;
    }
    std::vector<std::string> shown = parts;
    for (size_t i = 0; i < parts.size(); ++i) {
        bool awkward = parts[i].find(' ') != std::string::npos || HoldsPathSyntax(parts[i]);
        if (exists && awkward) {
            std::string alias = AliasIn(hostDirs[i], parts[i]);
            if (!alias.empty()) shown[i] = alias;
        }
    }
    std::string start = absolute ? "C:\\" : "";
    for (size_t i = 0; i + 1 < parts.size() && Joined(start, shown).size() > kLongestName; ++i) {
        std::string alias = AliasIn(hostDirs[i], parts[i]);
        if (!alias.empty()) shown[i] = alias;
    }
    return Joined(start, shown);
}

}  // namespace

std::string BuildCommandLine(int argc, const char* const* argv) {
    std::lock_guard guard(DosLock());
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += DosFormOf(argv[i] ? argv[i] : "");
    }
    return line;
}

}  // namespace qsys::dos
