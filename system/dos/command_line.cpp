// The program's command line from the process's arguments: host paths in
// DOS form, each short enough to be a DOS name, quoted when it holds a
// blank, so the program's first word names the whole file.
#include "dos_internal.h"
#include "host_dos.h"

namespace qsys::dos {

namespace {

constexpr size_t kLongestName = 255;

// The 8.3 alias of a host directory's entry, or empty when it has none there
// (a valid 8.3 name is its own short form and is passed as it is).
std::string AliasIn(const std::string& hostDir, const std::string& name) {
    DirEntry entry;
    if (FindEntry(hostDir, name, entry) == 0 && entry.longName == name && entry.hasAlias) return entry.shortName;
    return std::string();
}

std::string Joined(const std::string& start, const std::vector<std::string>& parts) {
    std::string dos = start;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) dos += '\\';
        dos += parts[i];
    }
    return dos;
}

// A component the program could not take as part of one name (a backslash
// or colon would split it, a quote would end it) goes as its alias; so does
// one with a blank where only 8.3 names are known.  What still holds a blank
// is quoted, so that the program's first word is the whole name, and a name
// that does not exist names nothing rather than its first word.  A form
// longer than a DOS name may be is shortened: an absolute one loses its
// drive (C: is current at the start), then directories, outermost first,
// and at last the file go as their aliases; one that still does not fit is
// passed whole, and the program, which never cuts a name, opens nothing.
std::string DosFormOf(const std::string& argument, bool longNames) {
    bool absolute = !argument.empty() && argument[0] == '/';
    std::vector<std::string> parts = SplitHostPath(argument);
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
        bool blank = parts[i].find(' ') != std::string::npos;
        bool awkward = HoldsPathSyntax(parts[i]) || parts[i].find('"') != std::string::npos;
        if (awkward || (blank && !longNames)) {
            std::string alias = AliasIn(hostDirs[i], parts[i]);
            if (!alias.empty()) shown[i] = alias;
        }
    }
    const char* start = "";
    if (absolute)
        start = Joined("C:\\", shown).size() > kLongestName && CurrentDriveLetter() == 'C' ? "\\" : "C:\\";
    for (size_t i = 0; i < parts.size() && Joined(start, shown).size() > kLongestName; ++i) {
        std::string alias = AliasIn(hostDirs[i], parts[i]);
        if (!alias.empty()) shown[i] = alias;
    }
    std::string dos = Joined(start, shown);
    // "plain.bin/" asks for a directory, and must not open plain.bin.
    if (!parts.empty() && argument.back() == '/') dos += '\\';
    if (dos.find(' ') == std::string::npos) return dos;
    return std::string(1, '"').append(dos).append(1, '"');
}

}  // namespace

std::string BuildCommandLine(int argc, const char* const* argv, bool longNames) {
    std::lock_guard guard(DosLock());
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += DosFormOf(argv[i] ? argv[i] : "", longNames);
    }
    return line;
}

}  // namespace qsys::dos
