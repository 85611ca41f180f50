#include "help/help_locate.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>

#include "qpath.h"

namespace qsys::help {
namespace {

// The name's last component, whether written as a DOS or a host path.
std::string_view BaseName(std::string_view name) {
    // A trailing separator leaves an empty name, which LocateHelpFile rejects.
    size_t cut = name.size();
    while (cut > 0 && !IsDosPathSeparator(name[cut - 1]) && name[cut - 1] != ':') --cut;
    return name.substr(cut);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // tolower is undefined for negative values, hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Host paths joined with one slash between them.
std::string Joined(const std::string& directory, std::string_view name) {
    if (directory.empty()) return std::string(name);
    std::string path = directory;
    if (path.back() != '/') path += '/';
    return path.append(name);
}

// The directory that holds the path's last component ("" for a bare name,
// "/" for a name at the root).
std::string ParentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> HelpSearchDirectories(const std::string& programDirectory) {
    if (programDirectory.empty()) return {};
    return {Joined(ParentOf(programDirectory), "share/quillon"), programDirectory};
}

std::string LocateHelpFile(std::string_view name, const std::vector<std::string>& directories) {
    const std::string_view base = BaseName(name);
    if (base.empty() || base == "." || base == "..") return "";
    for (const std::string& directory : directories) {
        const std::string exact = Joined(directory, base);
        if (IsRegularFile(exact)) return exact;
        DIR* listing = opendir(directory.c_str());
        if (!listing) continue;
        std::string found;
        while (const dirent* entry = readdir(listing)) {
            if (EqualNoCase(entry->d_name, base) && IsRegularFile(Joined(directory, entry->d_name))) {
                found = Joined(directory, entry->d_name);
                break;
            }
        }
        closedir(listing);
        if (!found.empty()) return found;
    }
    return "";
}

std::optional<std::string> ReadHelpFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    // Read a piece at a time: the text takes the memory it needs, not the
    // most a help file may have.
    std::string text;
    char piece[16384];
    while (text.size() < kMaxHelpFileBytes) {
        ssize_t n = read(fd, piece, std::min(sizeof piece, kMaxHelpFileBytes - text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(piece, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

}  // namespace qsys::help
