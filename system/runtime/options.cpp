/*
 * Turns the argument words into one decision: run an option, open a file, or report an error.
 * ParseArguments reads left to right against the caller's table and runs nothing itself, leaving
 * that to the caller. Words that go into an error pass through Escaped, so control bytes in an
 * argument cannot act on the terminal. PrintOptionLines lays out the same table for the usage
 * text.
 */
#include "runtime/options.h"

#include <cstring>
#include <string_view>

#include "display/utf8.h"

namespace qsys {
namespace {

// The word as an error shows it.
std::string Quoted(std::string_view word) { return "'" + Escaped(word) + "'"; }

// An option without a short form has a null name, which must not be compared as a string.
bool Is(const char* name, std::string_view word) { return name && word == name; }

// Starts from a fresh result, so a file or option read before the mistake is not passed on.
ParsedArguments Error(std::string text) {
    ParsedArguments parsed;
    parsed.outcome = ParsedArguments::Outcome::Error;
    parsed.error = std::move(text);
    return parsed;
}

}  // namespace

std::string Escaped(std::string_view word) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < word.size();) {
        const display::Utf8Step step = display::decodeUtf8(word.substr(i));
        // U+007F to U+009F decode as valid characters but are controls. U+009B, stored as C2 9B,
        // therefore comes out as \xc2\x9b.
        const bool printable = step.kind == display::Utf8Step::Kind::Char && step.ch >= 0x20 &&
                               !(step.ch >= 0x7F && step.ch <= 0x9F);
        if (printable) {
            out.append(word.substr(i, step.length));
            i += step.length;
        } else {
            const auto byte = static_cast<unsigned char>(word[i]);
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
            // Moves on by a single byte, so a good character right after a bad byte is still
            // found.
            ++i;
        }
    }
    return out;
}

ParsedArguments ParseArguments(std::span<const char* const> words, std::span<const CommandOption> options) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i] ? words[i] : "";
        // An empty word counts as a file name, while a lone "-" goes on to be looked up as an
        // option.
        if (optionsEnded || !word.starts_with('-')) {
            if (parsed.file) return Error("one file at a time: " + Quoted(word) + " is a second file name");
            parsed.file = std::string(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=VALUE" gives a long option its argument in the same word.
        const size_t equals = word.starts_with("--") ? word.find('=') : std::string_view::npos;
        // Cuts at the first '=' only: "--undo=a=b" gives the name --undo and the argument a=b.
        // Without one, npos keeps the whole word, so "-h=x" matches nothing.
        const std::string_view name = word.substr(0, equals);
        const CommandOption* option = nullptr;
        for (const CommandOption& candidate : options)
            if (Is(candidate.shortName, name) || Is(candidate.longName, name)) option = &candidate;
        if (!option || (equals != std::string_view::npos && !option->argumentName))
            return Error("unknown option " + Quoted(word));
        parsed.outcome = ParsedArguments::Outcome::RunOption;
        parsed.option = option;
        // Later words are not looked at, so "-h a b" shows the help although it names two files.
        if (!option->argumentName) return parsed;
        // The next word is taken even if it starts with '-': "--undo --help" names a file called
        // --help.
        if (equals != std::string_view::npos) parsed.argument = std::string(word.substr(equals + 1));
        else if (i + 1 < words.size() && words[i + 1]) parsed.argument = words[++i];
        else return Error("option " + Quoted(name) + " needs a " + option->argumentName);
        // The option's argument is its one file: a name before or after it
        // is a second.
        if (parsed.file) return Error("one file at a time: " + Quoted(parsed.argument) + " is a second file name");
        // Only a further file name is an error here; other options after the argument are passed
        // over unread.
        for (size_t j = i + 1; j < words.size(); ++j) {
            const std::string_view rest = words[j] ? words[j] : "";
            if (rest == "--") optionsEnded = true;
            else if (optionsEnded || !rest.starts_with('-'))
                return Error("one file at a time: " + Quoted(rest) + " is a second file name");
        }
        return parsed;
    }
    return parsed;
}

void PrintOptionLines(std::FILE* out, std::span<const CommandOption> options) {
    for (const CommandOption& option : options) {
        // Four spaces stand in for "-h, ", so the long names line up.
        std::string spelling = option.shortName ? std::string(option.shortName) + ", " : "    ";
        spelling += option.longName;
        if (option.argumentName) spelling += std::string(" ") + option.argumentName;
        std::fprintf(out, "  %-20s %s\n", spelling.c_str(), option.description);
    }
}

}  // namespace qsys
