// Word wrapping of a label to a width in cells, shared by static texts and
// the message box layout so that both agree on the number of rows.
#pragma once

#include <string_view>
#include <vector>

namespace qsys::dialog {

// Lines of at most `cols` cells: breaks at blanks (which are dropped at the
// break), at line feeds, and inside a word longer than a line.  With
// `prefix`, '&' marks a mnemonic and takes no cell.
std::vector<std::string_view> WrapText(std::string_view text, int cols, bool prefix);

}  // namespace qsys::dialog
