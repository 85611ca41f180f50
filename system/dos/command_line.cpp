// The program's command line from the process's arguments: host paths in
// DOS form, and components with a blank in their 8.3 form, so the first
// blank-delimited word names the file.  So are components with a backslash
// (DOS would split them) or a colon (DOS would read a drive).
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

std::string DosFormOf(const std::string& argument) {
    bool absolute = !argument.empty() && argument[0] == '/';
    std::vector<std::string> parts = SplitOnSlash(argument);
    struct stat st {};
    bool exists = lstat(argument.c_str(), &st) == 0;
    std::string hostSoFar = absolute ? "/" : ".";
    std::string dos = absolute ? "C:\\" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string shown = parts[i];
        if (exists && shown.find_first_of(" \\:") != std::string::npos) {
            std::vector<DirEntry> entries;
            if (ListDirectory(hostSoFar, false, entries))
                for (const DirEntry& entry : entries)
                    if (entry.longName == parts[i]) shown = entry.shortName;
        }
        if (i) dos += '\\';
        dos += shown;
        hostSoFar += (hostSoFar == "/" ? "" : "/") + parts[i];
    }
    return dos;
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
