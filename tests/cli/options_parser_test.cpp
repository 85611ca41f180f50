// The option parser alone, on a table of its own: words in, what runs or
// which file opens or what is wrong.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/options.h"

namespace {

using Outcome = qsys::ParsedArguments::Outcome;

// Checks the option parser with rows of command-line words. Each row goes through ParseArguments
// with the small table below, and Describe turns the result into one string, so that files,
// options and errors can be compared in the same way. The handler here only fills the table's
// function field; the test looks at which option was chosen and never runs it.
int Nothing(const char*) { return 0; }

// One option takes no argument and has both a short and a long name; the other takes a FILE and
// has only a long name. Error texts quote these names, so changing them changes the expected
// strings.
constexpr qsys::CommandOption kTable[] = {
    {"-h", "--help", nullptr, "help", Nothing},
    {nullptr, "--load", "FILE", "an option that takes a file", Nothing},
};

struct Case {
    std::vector<const char*> words;
    Outcome outcome;
    const char* expected;   // the file, the option's long name and argument, or the error
};

// The option form always puts a space after the long name, so "--help " with an empty argument
// ends in one.
std::string Describe(const qsys::ParsedArguments& parsed) {
    switch (parsed.outcome) {
    // "(none)" keeps a missing file apart from an empty file name, which the row with one empty
    // word expects as "".
    case Outcome::OpenFile: return parsed.file ? *parsed.file : "(none)";
    case Outcome::RunOption: return std::string(parsed.option->longName) + " " + parsed.argument;
    case Outcome::Error: return parsed.error;
    }
    return "";
}

TEST(OptionParser, WordsInOutcomeOut) {
    // Order matters in several rows: "--help" before "--bogus" runs help, while "--bogus" before
    // "--help" is an error. After "--" each word is a file name, so "-h" there opens a file.
    const std::vector<Case> cases = {
        {{}, Outcome::OpenFile, "(none)"},
        {{"a.bin"}, Outcome::OpenFile, "a.bin"},
        {{""}, Outcome::OpenFile, ""},
        {{"--", "-x"}, Outcome::OpenFile, "-x"},
        {{"--", "--"}, Outcome::OpenFile, "--"},
        {{"a.bin", "--"}, Outcome::OpenFile, "a.bin"},
        {{"-h"}, Outcome::RunOption, "--help "},
        {{"a.bin", "--help"}, Outcome::RunOption, "--help "},
        {{"--help", "--bogus"}, Outcome::RunOption, "--help "},       // the first option that runs wins
        {{"--load", "j.bin"}, Outcome::RunOption, "--load j.bin"},
        {{"--load", "-j"}, Outcome::RunOption, "--load -j"},           // the argument may start with '-'
        {{"--load=j.bin"}, Outcome::RunOption, "--load j.bin"},
        {{"--load", "a", "b"}, Outcome::Error, "one file at a time: 'b' is a second file name"},
        {{"--load=a", "--", "-b"}, Outcome::Error, "one file at a time: '-b' is a second file name"},
        {{"a", "--load", "b"}, Outcome::Error, "one file at a time: 'b' is a second file name"},
        {{"--load"}, Outcome::Error, "option '--load' needs a FILE"},
        {{"--", "-h"}, Outcome::OpenFile, "-h"},
        {{"--bogus", "--help"}, Outcome::Error, "unknown option '--bogus'"},
        {{"-"}, Outcome::Error, "unknown option '-'"},
        {{"-hV"}, Outcome::Error, "unknown option '-hV'"},
        {{"--help=x"}, Outcome::Error, "unknown option '--help=x'"},
        {{"--HELP"}, Outcome::Error, "unknown option '--HELP'"},
        {{"a", "b"}, Outcome::Error, "one file at a time: 'b' is a second file name"},
        {{"a", "--", "b"}, Outcome::Error, "one file at a time: 'b' is a second file name"},
        // A quoted word never carries a control byte to the terminal.
        {{"-\x1b]2;x\x07\xc2\x9b\xff\xc3\xa9"}, Outcome::Error, "unknown option '-\\x1b]2;x\\x07\\xc2\\x9b\\xff\xc3\xa9'"},
    };
    for (const Case& c : cases) {
        const qsys::ParsedArguments parsed = qsys::ParseArguments(c.words, kTable);
        std::string words;
        // Brackets show where words begin and end: one empty word prints as [], no words as
        // nothing.
        for (const char* w : c.words) words += std::string("[") + w + "]";
        // The outcome is compared as well as the text, since a file name could read the same as an
        // error or option.
        EXPECT_EQ(parsed.outcome, c.outcome) << words;
        EXPECT_EQ(Describe(parsed), c.expected) << words;
    }
}

}  // namespace
