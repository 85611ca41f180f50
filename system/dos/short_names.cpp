// 8.3 names: validity, the parts of an alias, and DOS wildcard matching.
#include <algorithm>
#include <array>
#include <string_view>

#include "dos_internal.h"
#include "qpath.h"

namespace qsys::dos {

namespace {

// The bytes an 8.3 name may hold.
constexpr std::array<bool, 256> kShortNameChars = [] {
    std::array<bool, 256> chars{};
    for (int c = 0; c < 256; ++c)
        chars[size_t(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    for (unsigned char c : std::string_view("!#$%&'()-@^_`{}~")) chars[c] = true;
    return chars;
}();

bool IsShortNameChar(unsigned char c) { return kShortNameChars[c]; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool ValidPart(std::string_view part, size_t maxLength) {
    return !part.empty() && part.size() <= maxLength &&
           std::all_of(part.begin(), part.end(), [](char c) { return IsShortNameChar(c); });
}

// Hands `take` the 8.3 characters of `text` until it returns false: blanks
// and dots are left out, and one '_' stands for each character that an 8.3
// name cannot hold (a UTF-8 sequence is one character, a stray byte one of
// its own).
template <typename Take>
void ForEachShortChar(std::string_view text, Take take) {
    int continuations = 0;   // bytes still to come of the current UTF-8 character
    for (char c : text) {
        if (c == '.') continue;   // as if the dots had been taken out first
        unsigned char byte = static_cast<unsigned char>(c);
        if (continuations > 0 && (byte & 0xC0) == 0x80) {
            --continuations;
            continue;
        }
        continuations = byte >= 0xF0 && byte <= 0xF4 ? 3 : byte >= 0xE0 && byte < 0xF0 ? 2 : byte >= 0xC2 && byte < 0xE0 ? 1 : 0;
        if (c == ' ') continue;
        if (!take(ShortCharOf(c))) return;
    }
}

// An 8.3 part of at most maxLength (up to 8) characters.
std::string ShortPartOf(std::string_view text, size_t maxLength) {
    char part[8];
    size_t length = 0;
    ForEachShortChar(text, [&](char c) {
        part[length++] = c;
        return length < std::min<size_t>(maxLength, sizeof part);
    });
    return std::string(part, length);
}

// The 11-character blank-padded form of a name or pattern, '*' filling its
// part with '?'.
std::string FcbForm(const std::string& text) {
    size_t dot = text.find('.');
    std::string name = text.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    auto fill = [](const std::string& part, size_t width) {
        std::string out;
        for (char c : part) {
            if (out.size() == width) break;
            if (c == '*') {
                // Whatever follows '*' in the same part is ignored: "A*B" becomes 'A' and seven
                // '?'.
                out.append(width - out.size(), '?');
                break;
            }
            out += Upper(c);
        }
        out.append(width - out.size(), ' ');
        return out;
    };
    return fill(name, 8) + fill(ext, 3);
}

}  // namespace

char ShortCharOf(char c) { return IsShortNameChar(static_cast<unsigned char>(c)) ? Upper(c) : '_'; }

std::string Capitals(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = Upper(c);
    return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

bool IsValidShortName(std::string_view name) {
    if (name == "." || name == "..") return false;
    size_t dot = name.find('.');
    if (dot == std::string_view::npos) return ValidPart(name, 8);
    return ValidPart(name.substr(0, dot), 8) && ValidPart(name.substr(dot + 1), 3);
}

void AliasParts(std::string_view longName, std::string& base, std::string& extension) {
    size_t start = 0;   // leading dots do not start an extension
    while (start < longName.size() && longName[start] == '.') ++start;
    longName.remove_prefix(start);
    size_t dot = longName.rfind('.');
    base = ShortPartOf(longName.substr(0, dot), 6);   // the dots of the stem left out
    if (base.empty()) base = "_";
    extension = dot == std::string_view::npos ? std::string() : ShortPartOf(longName.substr(dot + 1), 3);
}

AliasStem AliasStemOf(std::string_view longName) {
    size_t start = 0;
    while (start < longName.size() && longName[start] == '.') ++start;
    longName.remove_prefix(start);
    size_t dot = longName.rfind('.');
    AliasStem stem;
    for (size_t i = 0; i < longName.size() && i < dot; ++i) {
        char c = longName[i];
        if (c == ' ' || c == '.') continue;
        stem.first = ShortCharOf(c);
        break;
    }
    if (dot == std::string_view::npos) return stem;
    size_t length = 0;
    ForEachShortChar(longName.substr(dot + 1), [&](char c) {
        stem.extension[length++] = c;
        return length < 3;
    });
    return stem;
}

bool HasWildcards(const std::string& pattern) {
    return pattern.find_first_of("*?") != std::string::npos;
}

bool HoldsPathSyntax(const std::string& name) {
    return std::any_of(name.begin(), name.end(), [](char c) { return IsDosPathSeparator(c) || c == ':'; });
}

bool MatchShortPattern(const std::string& pattern, const std::string& shortName) {
    std::string want = FcbForm(pattern);
    // The dot entries have no useful padded form, so they match only "*.*"-like patterns that are
    // all '?', or themselves.
    if (shortName == "." || shortName == "..")
        return want == std::string(11, '?') || pattern == shortName;
    std::string have = FcbForm(shortName);
    // '?' also matches the padding, so "A?" matches "A".
    for (size_t i = 0; i < 11; ++i)
        if (want[i] != '?' && want[i] != have[i]) return false;
    return true;
}

bool MatchLongPattern(const std::string& pattern, const std::string& name) {
    // As a plain glob "*.*" would demand a dot and miss "README".
    if (pattern == "*" || pattern == "*.*") return true;
    std::string p = Capitals(pattern), n = Capitals(name);
    // Iterative glob with one backtrack point for the last '*'.
    size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (starP != std::string::npos) {
            // The last '*' takes one more character and the rest is tried again: "*AB" on "AAB"
            // fails at the second 'A', then matches from there.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

}  // namespace qsys::dos
