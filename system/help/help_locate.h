// Finding and reading a help file.  Programs name their help file without a
// path; it is looked for beside the executable, then in the installed data
// directories, then in the current directory, matching the name without
// regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qsys::help {

// The directories searched, in order.
std::vector<std::string> HelpSearchDirectories();

// The host path of the first regular file called `name` (its last path
// component, case-insensitively) in one of the directories, or "".
std::string LocateHelpFile(std::string_view name, const std::vector<std::string>& directories);

// The file's text, at most kMaxHelpFileBytes of it; nothing when it cannot
// be read.
constexpr size_t kMaxHelpFileBytes = 4 << 20;
std::optional<std::string> ReadHelpFile(const std::string& path);

}  // namespace qsys::help
