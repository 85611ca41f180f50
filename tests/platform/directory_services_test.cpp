// The program's directory services over the DOS services, on a scratch
// directory installed as drive D:.
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "dos/host_dos.h"
#include "platform/directory_services.h"
#include "qdos.h"

namespace {

// Each test starts in the root of an empty scratch directory, with D: as the current drive. The
// find records used by the tests are globals, so one search overwrites the results of the one
// before.
class DirectoryServices : public ::testing::Test {
protected:
    std::string root;

    void SetUp() override {
        char name[] = "/tmp/qplat-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        qsys::dos::InitializeFromHost();
        qsys::dos::InstallDrive('D', root);
        // Drives count from 1 for A:, so 4 is D: and 3 is C:.
        ASSERT_EQ(SelectDrive(4), 0);
    }
    void TearDown() override {
        // FTW_DEPTH visits the contents before their directory, which remove can only delete once
        // it is empty. FTW_PHYS keeps the walk from following symbolic links out of the scratch
        // directory.
        nftw(root.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); },
             16, FTW_DEPTH | FTW_PHYS);
    }
    void MakeFile(const std::string& relative) {
        int fd = open((root + "/" + relative).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << relative;
        close(fd);
    }
    void MakeDir(const std::string& relative) { ASSERT_EQ(mkdir((root + "/" + relative).c_str(), 0755), 0); }
};

std::string LongCurrent() {
    char buffer[256];
    // With no NUL in the buffer beforehand, the end of the text has to come from the call itself.
    std::memset(buffer, '#', sizeof buffer);
    return LongGetCurrentDirectory(buffer) == 0 ? std::string(buffer) : "(failed)";
}

std::string ShortCurrent() {
    char buffer[256] = "untouched";
    // Success is reported by returning the caller's own buffer, failure by a null pointer.
    return ShortGetCurrentDirectory(buffer, sizeof buffer) == buffer ? std::string(buffer) : "(failed)";
}

// Collects long names into a set, so the order of the listing does not matter. An empty set means
// that the first find failed, and in that case there is no search to close; after a successful one
// the search is closed exactly once.
std::set<std::string> LongListing(const char* pattern, uint16_t attributes) {
    std::set<std::string> names;
    if (LongFindFirst(pattern, attributes, &findRecord) != 0) return names;
    do names.insert(findRecord.longName);
    while (LongFindNext(&findRecord) == 0);
    EXPECT_EQ(LongFindClose(&findRecord), 0);
    return names;
}

// The short family's counterpart: it ends when the next find fails and has no closing call.
std::set<std::string> ShortListing(const char* pattern, uint8_t attributes) {
    std::set<std::string> names;
    if (ShortFindFirst(pattern, attributes, &shortFindRecord) != 0) return names;
    do names.insert(shortFindRecord.name);
    while (ShortFindNext(&shortFindRecord) == 0);
    return names;
}

}  // namespace

TEST_F(DirectoryServices, CurrentDirectoryTextsAtTheRootAndBelow) {
    MakeDir("Long Directory");
    EXPECT_EQ(LongChangeDirectory("D:\\"), 0);
    EXPECT_EQ(LongCurrent(), "D:\\");
    EXPECT_EQ(ShortCurrent(), "D:\\");
    EXPECT_EQ(LongChangeDirectory("Long Directory"), 0);
    EXPECT_EQ(LongCurrent(), "D:\\Long Directory");
    EXPECT_EQ(ShortCurrent(), "D:\\LONGDI~1");
    EXPECT_EQ(ShortChangeDirectory(".."), 0);
    EXPECT_EQ(ShortCurrent(), "D:\\");
    EXPECT_EQ(ShortChangeDirectory("LONGDI~1"), 0);
    EXPECT_EQ(LongCurrent(), "D:\\Long Directory");
    // Both families refuse a missing directory, and the current one stays as it was.
    EXPECT_EQ(ShortChangeDirectory("nowhere"), -1);
    EXPECT_NE(LongChangeDirectory("nowhere"), 0);
    EXPECT_EQ(LongCurrent(), "D:\\Long Directory");

    // Too small a buffer for the text and its NUL: no result, buffer as it was.
    char small[12] = "untouched";
    EXPECT_EQ(ShortGetCurrentDirectory(small, 11), nullptr);
    EXPECT_STREQ(small, "untouched");
    // The text has 3 + 8 = 11 characters, so 12 bytes with the NUL is the smallest size that
    // works.
    EXPECT_EQ(ShortGetCurrentDirectory(small, 12), small);
    EXPECT_STREQ(small, "D:\\LONGDI~1");
}

TEST_F(DirectoryServices, FailedCurrentDirectoryWritesOnlyTheDrivePrefix) {
    qsys::dos::RemoveDrive('D');   // D: stays current but is gone
    char buffer[256] = "XXXXXXXXXX";
    EXPECT_NE(LongGetCurrentDirectory(buffer), 0);
    // The three prefix characters replace three of the ten X's and no NUL follows them. After a
    // failure the buffer therefore holds no usable path, and callers must look at the result
    // first.
    EXPECT_STREQ(buffer, "D:\\XXXXXXX");
    char shortBuffer[256] = "unchanged";
    EXPECT_EQ(ShortGetCurrentDirectory(shortBuffer, sizeof shortBuffer), nullptr);
    EXPECT_STREQ(shortBuffer, "unchanged");
}

TEST_F(DirectoryServices, SelectDriveOfAMissingDriveKeepsTheCurrentOne) {
    EXPECT_EQ(GetCurrentDrive(), 4);
    // 5 and 26 are the letters E: and Z: with no drive behind them; 27, 0 and -3 lie outside the
    // alphabet.
    for (int missing : {5, 26, 27, 0, -3}) {
        EXPECT_EQ(SelectDrive(missing), -1) << missing;
        EXPECT_EQ(GetCurrentDrive(), 4);
    }
    EXPECT_EQ(SelectDrive(3), 0);
    EXPECT_EQ(GetCurrentDrive(), 3);
}

TEST_F(DirectoryServices, AlternateNamesOnlyForNamesThatAreNot83) {
    MakeFile("Long File.bin");
    MakeFile("a.bin");
    MakeFile("noext");
    struct Case {
        const char* pattern;
        const char* longName;
        const char* alternate;
    } cases[] = {
        {"Long File.bin", "Long File.bin", "LONGFI~1.BIN"},
        {"LONGFI~1.BIN", "Long File.bin", "LONGFI~1.BIN"},
        {"a.bin", "a.bin", ""},
        {"A.BIN", "a.bin", ""},
        {"noext", "noext", ""},
    };
    // A file is found by its long or its short name in either case, and the record reports the
    // name as stored. An empty alternate name means the long name already fits 8.3 apart from its
    // case, so callers must fall back to longName.
    for (const Case& c : cases) {
        ASSERT_EQ(LongFindFirst(c.pattern, 0, &findRecord), 0) << c.pattern;
        EXPECT_STREQ(findRecord.longName, c.longName);
        EXPECT_STREQ(findRecord.alternateName, c.alternate);
        EXPECT_EQ(LongFindClose(&findRecord), 0);
    }
    // The pattern *.* also matches a name without a dot.
    EXPECT_EQ(LongListing("*.*", 0), (std::set<std::string>{"Long File.bin", "a.bin", "noext"}));
}

TEST_F(DirectoryServices, DotEntriesAreListedBelowTheRootOnly) {
    MakeDir("sub");
    MakeDir("sub/inner");
    MakeFile("sub/file.bin");
    // Attribute 0x10 adds directories to the ordinary files instead of selecting directories
    // alone, which is why file.bin turns up in the listings of sub below.
    EXPECT_EQ(LongListing("*.*", 0x10), (std::set<std::string>{"sub"}));
    EXPECT_EQ(ShortListing("*.*", 0x10), (std::set<std::string>{"SUB"}));
    ASSERT_EQ(LongChangeDirectory("sub"), 0);
    EXPECT_EQ(LongListing("*.*", 0x10), (std::set<std::string>{".", "..", "inner", "file.bin"}));
    EXPECT_EQ(ShortListing("*.*", 0x10), (std::set<std::string>{".", "..", "INNER", "FILE.BIN"}));
    ASSERT_EQ(LongFindFirst("*.*", 0x10, &findRecord), 0);
    EXPECT_EQ(findRecord.attributes, uint32_t(DOS_ATTR_DIRECTORY));
    LongFindClose(&findRecord);
}

TEST_F(DirectoryServices, CloseAfterAFailedFindChangesNothing) {
    ASSERT_NE(LongFindFirst("*.*", 0, &findRecord), 0);   // the root is empty
    // The copy is compared bytewise after the close, so a write to any part of the record would
    // show.
    FindRecord before = findRecord;
    EXPECT_NE(LongFindClose(&findRecord), 0);
    EXPECT_EQ(std::memcmp(&before, &findRecord, sizeof before), 0);
    EXPECT_NE(LongFindFirst("D:\\nowhere\\*.*", 0x10, &findRecord), 0);
    EXPECT_NE(LongFindClose(&findRecord), 0);
}

TEST_F(DirectoryServices, BothFamiliesListTheSameFilesAndKeepTheTransferAddress) {
    for (const char* name : {"Long Name One.bin", "Long Name Two.bin", "SHORT.TXT", "lower.dat", ".hidden"})
        MakeFile(name);
    std::string pattern = "D:\\*.*";
    std::set<std::string> expectedShort;
    if (LongFindFirst(pattern.c_str(), 6, &findRecord) == 0) {
        do {
            // Builds the name the short family should report: the alternate name if there is one,
            // otherwise the long name in upper case. For example, lower.dat has no alternate and
            // becomes LOWER.DAT.
            std::string shortName = findRecord.alternateName[0] ? findRecord.alternateName : findRecord.longName;
            for (char& c : shortName) c = char(toupper(static_cast<unsigned char>(c)));
            expectedShort.insert(shortName);
        } while (LongFindNext(&findRecord) == 0);
        LongFindClose(&findRecord);
    }
    // The two names beginning with "Long Name" need different short names; if they shared one, the
    // set would shrink to 4.
    EXPECT_EQ(expectedShort.size(), 5u);

    uint8_t callersArea[43];
    std::memset(callersArea, 0x5A, sizeof callersArea);
    DosRegisters regs{};
    // DOS function 1Ah sets the disk transfer address, the area where the classic find calls put
    // their results. Function 2Fh, used below, reads it back.
    regs.ax = 0x1A00;
    regs.dta = callersArea;
    DosCall(regs);
    EXPECT_EQ(ShortListing(pattern.c_str(), 6), expectedShort);
    EXPECT_EQ(ShortListing(pattern.c_str(), 0).size(), 4u);   // without .hidden
    // Cleared so that the pointer compared below comes from the call and is not left over from
    // setting it.
    regs = DosRegisters{};
    regs.ax = 0x2F00;
    DosCall(regs);
    EXPECT_EQ(regs.dta, callersArea);
    // An intact fill pattern shows that the short searches put their results elsewhere and not in
    // the caller's area.
    for (uint8_t byte : callersArea) ASSERT_EQ(byte, 0x5A);
}

// The way file opening uses the services: to the file's drive and directory,
// look the name up, open its short name there, and back again.
TEST_F(DirectoryServices, OpeningByShortNameFromInsideTheDirectory) {
    MakeDir("Data Dir");
    {
        int fd = open((root + "/Data Dir/Long Name.bin").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_EQ(write(fd, "payload", 7), 7);
        close(fd);
    }
    ASSERT_EQ(SelectDrive(3), 0);
    // Each drive has a current directory of its own, so C:'s is noted here only to check at the
    // end that the work on D: left it alone.
    char savedC[256];
    ASSERT_EQ(LongGetCurrentDirectory(savedC), 0);

    ASSERT_EQ(SelectDrive(4), 0);
    char savedD[256];
    ASSERT_EQ(LongGetCurrentDirectory(savedD), 0);
    ASSERT_EQ(LongChangeDirectory("\\Data Dir\\"), 0);
    ASSERT_EQ(LongFindFirst("LONG NAME.BIN", 0, &findRecord), 0);
    // Copied into a string because findRecord is reused by later searches. The name carries no
    // path, so it must be opened before the directory is changed back.
    std::string openName = findRecord.alternateName[0] ? findRecord.alternateName : findRecord.longName;
    LongFindClose(&findRecord);
    EXPECT_EQ(openName, "LONGNA~1.BIN");
    EXPECT_EQ(dos_access(openName.c_str(), DOS_ACCESS_WRITE), 0);
    int handle = dos_open(openName.c_str(), DOS_OPEN_READWRITE);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(LongChangeDirectory(savedD), 0);
    EXPECT_EQ(SelectDrive(3), 0);

    // The handle stays good after the way back.
    char buffer[8] = {};
    EXPECT_EQ(dos_filelength(handle), 7);
    // Seven bytes go into a zeroed buffer of eight, so the last zero ends the string for the
    // comparison.
    EXPECT_EQ(dos_read(handle, buffer, 7), 7);
    EXPECT_STREQ(buffer, "payload");
    dos_close(handle);
    EXPECT_EQ(LongCurrent(), savedC);
    ASSERT_EQ(SelectDrive(4), 0);
    EXPECT_EQ(LongCurrent(), "D:\\");
}
