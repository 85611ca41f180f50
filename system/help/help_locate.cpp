/*
 * Resolves a help file name to a host path and reads the file. The name is cut to its last
 * component and tried in each directory in turn, first as spelled, then against the directory's
 * entries without regard to case. Failures come back as empty results.
 */
#include "help/help_locate.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "qpath.h"

namespace qsys::help {
namespace fs = std::filesystem;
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

bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

std::vector<std::string> HelpSearchDirectories(const std::string& programDirectory) {
    if (programDirectory.empty()) return {};
    const fs::path directory(programDirectory);
    // The directory must not end in a slash: "/opt/q/bin" gives "/opt/q/share/quillon", but
    // "/opt/q/bin/" would give "/opt/q/bin/share/quillon".
    return {(directory.parent_path() / "share" / "quillon").string(), directory.string()};
}

std::string LocateHelpFile(std::string_view name, const std::vector<std::string>& directories) {
    const std::string_view base = BaseName(name);
    if (base.empty() || base == "." || base == "..") return "";
    for (const std::string& directory : directories) {
        const fs::path exact = fs::path(directory) / std::string(base);
        if (IsRegularFile(exact)) return exact.string();
        std::error_code error;
        // A directory that cannot be opened ends the loop at once, and the search moves on to the
        // next.
        for (fs::directory_iterator it(directory, error), end; !error && it != end;
             it.increment(error)) {
            if (EqualNoCase(it->path().filename().string(), base) && IsRegularFile(it->path())) {
                return it->path().string();
            }
        }
    }
    return "";
}

std::optional<std::string> ReadHelpFile(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string text(kMaxHelpFileBytes, '\0');
    size_t got = 0;
    // A read may return less than asked, so it repeats until end of file or a full buffer; longer
    // files are cut there.
    while (got < text.size()) {
        ssize_t n = read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    text.resize(got);
    return text;
}

}  // namespace qsys::help
