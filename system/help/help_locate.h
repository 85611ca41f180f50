// Finding and reading a help file.  Programs name their help file without a
// path; it is looked for in the data directory of an installed program
// (<prefix>/share/quillon beside <prefix>/bin), then beside the executable as
// in a build tree, matching the name without regard to case.  No install
// path is built in, so an installed tree may be moved anywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qsys::help {

// The directories searched, in order, for a program in programDirectory.
std::vector<std::string> HelpSearchDirectories(const std::string& programDirectory);

// The host path of the first regular file called `name` (its last path
// component, case-insensitively) in one of the directories, or "".
std::string LocateHelpFile(std::string_view name, const std::vector<std::string>& directories);

// The file's text, at most kMaxHelpFileBytes of it; nothing when it cannot
// be read.
constexpr size_t kMaxHelpFileBytes = 4 << 20;
std::optional<std::string> ReadHelpFile(const std::string& path);

}  // namespace qsys::help
