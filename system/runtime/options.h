// A program's options, read from its arguments before anything else runs.
// The options are a table: each entry has its spellings, whether it takes a
// file name, a line for the usage text and what it does; the parser only
// decides which entry runs, or which file the program opens, or what is
// wrong with the words.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qsys {

struct CommandOption {
    const char* shortName;      // "-h", or nullptr
    const char* longName;       // "--help"
    const char* argumentName;   // "FILE" when the next word (or "=FILE") is its argument, else nullptr
    const char* description;    // its line in the usage text
    int (*run)(const char* argument);   // does the option's work; returns the exit code
};

struct ParsedArguments {
    enum class Outcome { OpenFile, RunOption, Error };
    Outcome outcome = Outcome::OpenFile;
    std::optional<std::string> file;     // OpenFile: the file to open, if one was named
    const CommandOption* option = nullptr;   // RunOption: the option to run
    std::string argument;                // RunOption: its argument ("" when it takes none)
    std::string error;                   // Error: what is wrong, without the program's name
};

// Reads the words after the program's name.  Options are read in order,
// before and after the file name, until "--"; every word after "--" is a
// file name.  The first option that runs ends the reading; an unknown word
// starting with '-' or a second file name is an error.  Words quoted in an
// error are shown with control bytes escaped.
ParsedArguments ParseArguments(std::span<const char* const> words, std::span<const CommandOption> options);

// The word as it may be shown on a terminal: printable UTF-8 stays, every
// other byte (a control, C1 ones included, or a byte of no character) is
// written as \xHH.
std::string Escaped(std::string_view word);

// The options' lines of a usage text ("  -h, --help   show this help ...").
void PrintOptionLines(std::FILE* out, std::span<const CommandOption> options);

}  // namespace qsys
