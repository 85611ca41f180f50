// Looking up one name gives it the 8.3 form a listing of its whole
// directory gives it, in a directory of names whose aliases collide: many
// names sharing a stem (numbers past 9 and past 99 cut the stem shorter and
// meet other stems), real files named like aliases, case variants, blanks,
// dots and long extensions.
#include <algorithm>
#include <cstdio>
#include <map>

#include "dos_fixture.h"

namespace {

std::vector<std::string> CollidingNames() {
    std::vector<std::string> names;
    char name[64];
    for (int i = 0; i < 120; ++i) {   // LONGFI~1 .. LONG~120: the stem is cut to 5, then 4
        std::snprintf(name, sizeof name, "Long File %03d.txt", i);
        names.push_back(name);
    }
    for (int i = 0; i < 15; ++i) {    // LONGFX~1 .. LONGF~15: meets the LONGF~NN above
        std::snprintf(name, sizeof name, "LongFX %02d.txt", i);
        names.push_back(name);
    }
    const char* others[] = {
        "LONGFI~3.TXT", "longf~12.txt", "LONG~105.TXT",   // real files that hold aliases
        "long file 000.TXT", "LONG FILE 001.txt",          // case variants of long names
        "case.bin", "Case.bin", "CASE.BIN", "cAse.bin",     // case variants of an 8.3 name
        "Case File.bin", "a b", "a  b", " ab", "ab ", "ab~2",   // AB~1, AB~3 ...
        "a.b.c.txt", ".hidden", "..double", "x.", "abc.def", "abc.defg", "abc.defgh",
        "Other name.txt", "lower.TXT", "~tilde start.txt", "r\xC3\xA9sum\xC3\xA9.doc", "a:b.bin", "back\\slash",
        "Accent name.\xC3\xA9", "Accent nb._",   // one extension character, two bytes against one
    };
    names.insert(names.end(), std::begin(others), std::end(others));
    return names;
}

class LookupTest : public DosTest {
protected:
    // The same names in each directory, each file holding its own name.
    void MakeTwin(const std::string& dir) {
        MakeDir(dir);
        for (const std::string& name : CollidingNames()) MakeFile(dir + "/" + name, name);
    }

    // Long name -> alternate name, from a search of every entry.
    std::map<std::string, std::string> Listed(const std::string& dir) {
        std::vector<LongEntry> entries;
        EXPECT_EQ(LongList("D:\\" + dir + "\\*.*", 0x16, entries), 0);
        std::map<std::string, std::string> aliases;
        for (const LongEntry& entry : entries)
            if (entry.longName != "." && entry.longName != "..") aliases[entry.longName] = entry.alternateName;
        return aliases;
    }
};

// The DOS form of a host name: names with path syntax go as their alias.
std::string Named(const std::map<std::string, std::string>& listed, const std::string& name) {
    bool pathSyntax = name.find_first_of("\\:") != std::string::npos;
    return pathSyntax ? listed.at(name) : name;
}

TEST_F(LookupTest, OneNameLookedUpHasTheAliasTheWholeListingGivesIt) {
    MakeTwin("listed");
    MakeTwin("looked");
    std::map<std::string, std::string> listed = Listed("listed");
    ASSERT_EQ(listed.size(), CollidingNames().size());
    // Looked up one at a time, last in sorted order first, so that each
    // look-up numbers its group with the aliases of later names already given.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        std::vector<LongEntry> found;
        ASSERT_EQ(LongList("D:\\looked\\" + Named(listed, it->first), 0x16, found), 0) << it->first;
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].alternateName, it->second) << it->first;
    }
    // What the look-ups gave out leaves the listing as it would have been.
    EXPECT_EQ(Listed("looked"), listed);
}

TEST_F(LookupTest, AnAliasLookedUpFirstOpensTheFileTheListingGivesItTo) {
    MakeTwin("listed");
    MakeTwin("fresh");
    std::map<std::string, std::string> listed = Listed("listed");
    for (const auto& [name, alias] : listed) {
        std::string shortName = alias.empty() ? name : alias;
        std::string content = ContentOf("D:\\fresh\\" + shortName);
        if (name == alias)   // a host name with path syntax, listed by its alias
            EXPECT_TRUE(content == "a:b.bin" || content == "back\\slash") << shortName;
        else
            EXPECT_EQ(content, name) << shortName;
    }
    EXPECT_EQ(Listed("fresh"), listed);
}

TEST_F(LookupTest, TypedNamesFindTheirEntryCaseAside) {
    MakeTwin("dir");
    struct Case {
        std::string typed, opens;
    } cases[] = {
        {"case.bin", "case.bin"},                   // the exact name first
        {"CASE.bin", "CASE.BIN"},                   // else the first variant in sorted order
        {"LONG FILE 000.TXT", "Long File 000.txt"},
        {"long file 001.txt", "LONG FILE 001.txt"},
        {"OTHER NAME.TXT", "Other name.txt"},
        {"LOWER.txt", "lower.TXT"},
        {"nothere.bin", "(none)"},
        {"NOTHER~1.TXT", "(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ContentOf("D:\\dir\\" + c.typed), c.opens) << c.typed;
}

}  // namespace
