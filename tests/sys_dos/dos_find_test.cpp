// Directory searches: attributes of each kind of entry, the attribute
// filter, "." and "..", the transfer address, and both families agreeing.
#include <sys/socket.h>
#include <sys/un.h>

#include "dos_fixture.h"

namespace {

// Reading the result with [] gives 0 for a name that was not listed. Since the values compared
// below are nonzero, a missing entry fails its check instead of passing unseen.
std::map<std::string, uint32_t> AttributesByName(const std::vector<LongEntry>& entries) {
    std::map<std::string, uint32_t> out;
    for (auto& e : entries) out[e.longName] = e.attributes;
    return out;
}

// toupper takes an int that must fit an unsigned char, so the cast keeps bytes from 0x80 up from
// arriving as negative numbers where char is signed.
std::string Capitals(std::string text) {
    for (char& c : text) c = char(toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

TEST_F(DosTest, EachKindOfEntryHasItsAttributes) {
    MakeFile("plain.bin");
    MakeFile(".hidden");
    MakeDir("dir");
    MakeDir(".hiddendir");
    ASSERT_EQ(mkfifo(Host("fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("nowhere", Host("dangling").c_str()), 0);
    ASSERT_EQ(symlink("plain.bin", Host("link").c_str()), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = Host("socket");
    // The address was zeroed and the copy stops one byte short of the array, so the path stays
    // terminated at any length.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // bind is what creates the socket's node in the directory. The node outlives the descriptor,
    // so closing the socket still leaves an entry to list.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(sock);

    std::vector<LongEntry> entries;
    // 0x16 is hidden (0x02), system (0x04) and directory (0x10) together, so none of the kinds
    // made above is filtered out.
    ASSERT_EQ(LongList("D:\\*.*", 0x16, entries), 0);
    auto attributes = AttributesByName(entries);
    EXPECT_EQ(attributes["plain.bin"], uint32_t(DOS_ATTR_ARCHIVE));
    EXPECT_EQ(attributes["link"], uint32_t(DOS_ATTR_ARCHIVE));   // a link is what it points at
    EXPECT_EQ(attributes[".hidden"], uint32_t(DOS_ATTR_ARCHIVE | DOS_ATTR_HIDDEN));
    EXPECT_EQ(attributes["dir"], uint32_t(DOS_ATTR_DIRECTORY));
    EXPECT_EQ(attributes[".hiddendir"], uint32_t(DOS_ATTR_DIRECTORY | DOS_ATTR_HIDDEN));
    for (const char* special : {"fifo", "socket"}) EXPECT_EQ(attributes[special], uint32_t(DOS_ATTR_SYSTEM)) << special;
    EXPECT_TRUE(attributes["dangling"] & DOS_ATTR_SYSTEM);
    // Two files, two directories, the fifo, two links and the socket make 8. With "." and ".." it
    // would be 10.
    EXPECT_EQ(entries.size(), 8u);   // the drive's root has no "." or ".."

    // Read-only means this user may not write it: checked as an ordinary user.
    MakeFile("locked.bin", "x", 0444);
    // Root may write a file whatever its mode, so mode 0444 shows as read-only just in the child
    // that has given up root. Failures inside the child do not reach the parent's test result,
    // hence one combined bool.
    EXPECT_TRUE(RunUnprivileged([] {
        std::vector<LongEntry> list;
        return LongList("D:\\locked.bin", 0, list) == 0 && list.size() == 1 &&
               list[0].attributes == (DOS_ATTR_ARCHIVE | DOS_ATTR_READONLY) &&
               LongList("D:\\plain.bin", 0, list) == 0 &&   // not ours, so read-only too
               list[0].attributes == (DOS_ATTR_ARCHIVE | DOS_ATTR_READONLY);
    }));
}

// The low byte lets special entries in besides the normal ones. An entry needs each of its special
// bits admitted: .hlink is hidden and system, so 0x02 and 0x04 alone both leave it out and 0x06
// lists it. Read-only and archive (0x01, 0x20) filter nothing. In 0x1012 the high byte 0x10
// demands a directory, which drops "normal" and ".hidden" from what 0x12 would list.
TEST_F(DosTest, SearchAttributesAdmitOnlyAllowedSpecialBits) {
    MakeFile("normal");
    MakeFile(".hidden");
    MakeDir("dir");
    MakeDir(".hdir");
    ASSERT_EQ(mkfifo(Host("fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("nowhere", Host(".hlink").c_str()), 0);   // hidden and system
    struct Case {
        uint16_t attributes;
        std::set<std::string> names;
    } cases[] = {
        {0x00, {"normal"}},
        {0x01 | 0x20, {"normal"}},
        {0x02, {"normal", ".hidden"}},
        {0x04, {"normal", "fifo"}},
        {0x06, {"normal", ".hidden", "fifo", ".hlink"}},
        {0x10, {"normal", "dir"}},
        {0x12, {"normal", ".hidden", "dir", ".hdir"}},
        {0x16, {"normal", ".hidden", "dir", ".hdir", "fifo", ".hlink"}},
        {0x1012, {"dir", ".hdir"}},   // the high byte: attributes an entry must have
    };
    for (const Case& c : cases) {
        std::vector<LongEntry> entries;
        ASSERT_EQ(LongList("D:\\*.*", c.attributes, entries), 0);
        EXPECT_EQ(LongNames(entries), c.names) << "attributes " << c.attributes;
        // The short search is given one byte of attributes. 0x1012 would be cut to 0x12 and list
        // four names where two are expected.
        if (c.attributes > 0xFF) continue;
        std::vector<ShortEntry> shortEntries;
        ASSERT_EQ(ShortList("D:\\*.*", uint8_t(c.attributes), shortEntries), 0);
        // Just the counts are compared, because the short family reports names in 8.3 form and not
        // as the host spells them.
        EXPECT_EQ(shortEntries.size(), c.names.size()) << "attributes " << c.attributes;
    }
}

TEST_F(DosTest, DotEntriesBelowTheRootOnlyAndEmptyRootFails) {
    std::vector<LongEntry> entries;
    // This has to run before the first MakeDir, while the scratch directory is still empty. The
    // search fails on its first call instead of succeeding with an empty list.
    EXPECT_NE(LongList("D:\\*.*", 0x16, entries), 0);   // empty root: nothing at all
    std::vector<ShortEntry> shortEntries;
    EXPECT_NE(ShortList("D:\\*.*", 0x16, shortEntries), 0);

    MakeDir("sub");
    ASSERT_EQ(LongList("D:\\sub\\*.*", 0x10, entries), 0);
    ASSERT_EQ(entries.size(), 2u);
    // The order is part of the check: "." comes first, then "..".
    EXPECT_EQ(entries[0].longName, ".");
    EXPECT_EQ(entries[1].longName, "..");
    for (auto& e : entries) EXPECT_EQ(e.attributes, uint32_t(DOS_ATTR_DIRECTORY));
    ASSERT_EQ(ShortList("D:\\SUB\\*.*", 0x10, shortEntries), 0);
    ASSERT_EQ(shortEntries.size(), 2u);
    EXPECT_EQ(shortEntries[1].name, "..");
    // The dot entries are directories themselves, so without 0x10 they are filtered too and the
    // first call has nothing to return.
    EXPECT_NE(LongList("D:\\sub\\*.*", 0, entries), 0);   // without the directory bit: empty

    EXPECT_EQ(LongList("D:\\nowhere\\*.*", 0x10, entries), DOS_ERROR_PATH_NOT_FOUND);
    // LongList closes its handles, so the find-next call is made by hand here with a number that
    // no search in this test returned.
    DosRegisters regs{};
    regs.ax = 0x714F;
    regs.bx = 999;
    regs.esdi = FindData();
    DosCall(regs);
    EXPECT_TRUE(regs.carry);
    EXPECT_EQ(regs.ax, DOS_ERROR_INVALID_HANDLE);
}

// The long family matches a pattern against the long name and the alias, the short family against
// the 8.3 form alone. So "long name.BIN" finds its file in the first and nothing in the second.
// For "*" the short form has an empty extension, which leaves just "noext", while "?.*" takes the
// names with a single character before the dot.
TEST_F(DosTest, PatternsMatchLongNamesAliasesAndShortForms) {
    for (const char* name : {"noext", "a.bin", "b.BIN", "Long Name.bin", "c.txt"}) MakeFile(name);
    struct Case {
        std::string pattern;
        std::set<std::string> longFamily;
        size_t shortCount;
    } cases[] = {
        {"*.*", {"noext", "a.bin", "b.BIN", "Long Name.bin", "c.txt"}, 5},
        {"*", {"noext", "a.bin", "b.BIN", "Long Name.bin", "c.txt"}, 1},   // 8.3: no extension
        {"*.bin", {"a.bin", "b.BIN", "Long Name.bin"}, 3},
        {"?.*", {"a.bin", "b.BIN", "c.txt"}, 3},
        {"LONGNA~1.BIN", {"Long Name.bin"}, 1},
        {"long name.BIN", {"Long Name.bin"}, 0},
        {"NOEXT", {"noext"}, 1},
    };
    for (const Case& c : cases) {
        std::vector<LongEntry> entries;
        // The return code is not checked, since a pattern without a match is reported as an error.
        // Both helpers clear their output first, so an empty list then really means no match.
        LongList("D:\\" + c.pattern, 0, entries);
        EXPECT_EQ(LongNames(entries), c.longFamily) << c.pattern;
        std::vector<ShortEntry> shortEntries;
        ShortList("D:\\" + c.pattern, 0, shortEntries);
        EXPECT_EQ(shortEntries.size(), c.shortCount) << c.pattern;
    }
}

// In plain byte order "what1.bin" precedes "what?.bin" ('1' is 0x31, '?' is 0x3F). Finding the
// literal name in front therefore shows that it is preferred and not just sorted there.
TEST_F(DosTest, ANameWithWildcardCharactersFindsItselfFirst) {
    MakeFile("what1.bin");
    MakeFile("what?.bin");
    std::vector<LongEntry> entries;
    ASSERT_EQ(LongList("D:\\what?.bin", 0, entries), 0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].longName, "what?.bin");
}

TEST_F(DosTest, BothFamiliesListTheSameEntries) {
    MakeDir("sub");
    for (const char* name : {"sub/Long Name.bin", "sub/SHORT.BIN", "sub/lower.txt", "sub/.dot"}) MakeFile(name);
    MakeDir("sub/inner dir");
    std::vector<LongEntry> entries;
    std::vector<ShortEntry> shortEntries;
    ASSERT_EQ(LongList("D:\\sub\\*.*", 0x16, entries), 0);
    ASSERT_EQ(ShortList("D:\\SUB\\*.*", 0x16, shortEntries), 0);
    // The loop indexes both lists with one counter, so a difference in length must end the test
    // here. Pairing by index also requires both families to list in the same order.
    ASSERT_EQ(entries.size(), shortEntries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // An empty alternate name means the long name already fits 8.3 apart from case:
        // "lower.txt" is expected as "LOWER.TXT", while "Long Name.bin" is expected under its
        // alias.
        std::string expected = entries[i].alternateName.empty() ? Capitals(entries[i].longName)
                                                                : entries[i].alternateName;
        EXPECT_EQ(shortEntries[i].name, expected);
        EXPECT_EQ(shortEntries[i].attribute, entries[i].attributes);
    }
}

TEST_F(DosTest, TransferAddressIsKeptAndShortFindsWriteThere) {
    // 43 bytes is the size of a DOS find record. The name sits at offset 30 as 8.3 text with its
    // terminator, 13 bytes that end exactly at 43.
    uint8_t first[43] = {}, second[43] = {};
    SetDta(first);
    DosRegisters regs{};
    regs.ax = 0x2F00;
    DosCall(regs);
    EXPECT_EQ(regs.dta, first);

    MakeFile("one.bin");
    MakeFile("two.bin");
    // cx stays 0 after the reset, so this search admits no hidden, system or directory entries.
    regs = DosRegisters{};
    regs.ax = 0x4E00;
    regs.dsdx = "D:\\*.BIN";
    DosCall(regs);
    ASSERT_FALSE(regs.carry);
    EXPECT_STREQ(reinterpret_cast<char*>(first + 30), "ONE.BIN");
    // A second search in another record does not disturb the first one.
    SetDta(second);
    regs = DosRegisters{};
    regs.ax = 0x4E00;
    regs.dsdx = "D:\\T*.*";
    DosCall(regs);
    ASSERT_FALSE(regs.carry);
    EXPECT_STREQ(reinterpret_cast<char*>(second + 30), "TWO.BIN");
    // Find-next takes no handle; it continues the search whose record is at the transfer address.
    // Had the "T*.*" search replaced the first one's state, its single match would be used up and
    // this call would fail instead of giving TWO.BIN.
    SetDta(first);
    regs = DosRegisters{};
    regs.ax = 0x4F00;
    DosCall(regs);
    ASSERT_FALSE(regs.carry);
    EXPECT_STREQ(reinterpret_cast<char*>(first + 30), "TWO.BIN");
    regs.ax = 0x4F00;
    DosCall(regs);
    EXPECT_TRUE(regs.carry);
    EXPECT_EQ(regs.ax, DOS_ERROR_NO_MORE_FILES);
}
