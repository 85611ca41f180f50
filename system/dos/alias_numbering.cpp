// Which entry of a directory gets which NAME~N.EXT.  Aliases are numbered in
// sorted order of the long names, so they stay the same while the directory
// does not change; an alias once given stays with its long name for the rest
// of the run, so a file added later never takes over the alias of a file the
// program already looked up.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "dos_internal.h"

namespace qsys::dos {

namespace {

struct GivenAliases {
    std::unordered_map<std::string, std::string> byLongName;
    std::unordered_set<std::string> aliases;   // the values of byLongName
};

std::unordered_map<std::string, GivenAliases>& GivenByDirectory() {
    static std::unordered_map<std::string, GivenAliases> given;
    return given;
}

std::string ExtensionOf(const std::string& shortName) {
    size_t dot = shortName.find('.');
    return dot == std::string::npos ? std::string() : shortName.substr(dot + 1);
}

}  // namespace

void AssignShortNames(const std::string& hostPath, std::span<DirEntry> entries,
                      const std::vector<std::string>& otherShortNames) {
    // Valid 8.3 names keep their capital form, the first of equal forms in
    // sorted order; every other entry gets NAME~N.EXT not taken by anyone,
    // the one it was given before if it has one.
    GivenAliases& given = GivenByDirectory()[hostPath];
    std::unordered_set<std::string> taken;
    taken.reserve(entries.size() + otherShortNames.size());
    std::vector<DirEntry*> needAlias;
    for (DirEntry& entry : entries) {
        if (IsValidShortName(entry.longName)) {
            std::string upper = Capitals(entry.longName);
            if (taken.insert(upper).second) {
                entry.shortName = std::move(upper);
                entry.hasAlias = false;
                continue;
            }
        }
        needAlias.push_back(&entry);
    }
    for (const std::string& name : otherShortNames) taken.insert(Capitals(name));
    std::vector<DirEntry*> fresh;
    for (DirEntry* entry : needAlias) {
        auto before = given.byLongName.find(entry->longName);
        if (before != given.byLongName.end() && taken.insert(before->second).second) {
            entry->shortName = before->second;
            entry->hasAlias = true;
        } else {
            fresh.push_back(entry);
        }
    }
    // Every alias given so far stays taken through this numbering, also one
    // whose long name takes a new alias below.
    std::vector<std::string> replaced;
    auto isFree = [&](const std::string& alias) { return !given.aliases.count(alias) && taken.insert(alias).second; };
    // Names that share their first characters number on from the last one
    // given, so a directory of many such names costs no more than one pass.
    std::unordered_map<std::string, unsigned> nextNumber;
    for (DirEntry* entry : fresh) {
        std::string base, ext;
        AliasParts(entry->longName, base, ext);
        unsigned& next = nextNumber[base + "." + ext];
        for (unsigned n = std::max(next, 1u);; ++n) {
            std::string tail = "~" + std::to_string(n);
            std::string alias = base.substr(0, 8 - std::min<size_t>(8, tail.size())) + tail;
            if (!ext.empty()) alias += "." + ext;
            if (isFree(alias)) {
                entry->shortName = alias;
                entry->hasAlias = true;
                std::string& record = given.byLongName[entry->longName];
                if (!record.empty()) replaced.push_back(record);
                record = alias;
                next = n + 1;
                break;
            }
        }
    }
    for (const DirEntry* entry : fresh) given.aliases.insert(entry->shortName);
    for (const std::string& alias : replaced) given.aliases.erase(alias);
}

size_t GivenAliasCount(const std::string& hostPath, char first, const std::string& extension) {
    auto found = GivenByDirectory().find(hostPath);
    if (found == GivenByDirectory().end()) return 0;
    return size_t(std::count_if(found->second.aliases.begin(), found->second.aliases.end(),
                                [&](const std::string& alias) {
                                    return (alias[0] == first || alias[0] == '~') && ExtensionOf(alias) == extension;
                                }));
}

}  // namespace qsys::dos
