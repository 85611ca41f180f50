// Which entry a name reaches: '/' and '\' as separators, plain names and
// hidden entries, host names that hold path syntax, directories that cannot
// be entered, the reason a failed open gives, and command-line names that
// are too long to pass as they are.
#include <sys/socket.h>
#include <sys/un.h>

#include "dos_fixture.h"

namespace {

std::string CommandLineOf(const std::string& argument) {
    const char* argv[] = {"quillon", argument.c_str()};
    return qsys::dos::BuildCommandLine(2, argv, true);
}

}  // namespace

TEST_F(DosTest, SlashAndBackslashBothSeparateInOpensFindsAndDirectoryChanges) {
    MakeDir("sub");
    MakeFile("sub/inner.bin", "inner");
    MakeFile("inner.bin", "outer");
    for (const char* name : {"D:/sub/inner.bin", "D:\\sub/inner.bin", "D:/sub\\inner.bin"}) {
        EXPECT_EQ(ContentOf(name), "inner") << name;
        std::vector<LongEntry> entries;
        ASSERT_EQ(LongList(name, 0, entries), 0) << name;
        EXPECT_EQ(entries[0].longName, "inner.bin");
    }
    std::vector<LongEntry> entries;
    ASSERT_EQ(LongList("D:/sub/*.*", 0, entries), 0);
    EXPECT_EQ(LongNames(entries), std::set<std::string>{"inner.bin"});
    EXPECT_EQ(ChangeDir("D:/sub/"), 0);
    EXPECT_EQ(CurrentDir(4), "sub");
}

TEST_F(DosTest, APlainNameFindsItsEntryWhateverItsHiddenAttribute) {
    MakeFile(".profile", "dot");
    MakeDir(".config");
    ASSERT_EQ(mkfifo(Host(".pipe").c_str(), 0644), 0);
    std::vector<LongEntry> entries;
    ASSERT_EQ(LongList("D:\\.profile", 0, entries), 0);
    EXPECT_EQ(entries[0].attributes, uint32_t(DOS_ATTR_ARCHIVE | DOS_ATTR_HIDDEN));
    std::vector<ShortEntry> shortEntries;
    ASSERT_EQ(ShortList("D:\\PROFIL~1", 0, shortEntries), 0);
    EXPECT_EQ(shortEntries[0].name, "PROFIL~1");
    // The other special bits still count: a directory or a pipe is not a file.
    EXPECT_NE(LongList("D:\\.config", 0, entries), 0);
    EXPECT_NE(LongList("D:\\.pipe", 0, entries), 0);
    EXPECT_EQ(LongList("D:\\.pipe", 0x04, entries), 0);
    // Patterns keep honouring the search attributes.
    EXPECT_NE(LongList("D:\\.prof*", 0, entries), 0);
    EXPECT_NE(ShortList("D:\\*.*", 0, shortEntries), 0);
    EXPECT_EQ(LongList("D:\\.prof*", 0x02, entries), 0);
}

TEST_F(DosTest, AHostNameWithPathSyntaxIsHandedOutAsItsAlias) {
    MakeFile("a\\b.bin", "named");
    MakeDir("a");
    MakeFile("a/b.bin", "decoy");
    MakeDir("c:d");
    std::vector<LongEntry> entries;
    ASSERT_EQ(LongList("D:\\*.*", 0x10, entries), 0);
    std::set<std::string> names = LongNames(entries);
    EXPECT_EQ(names, (std::set<std::string>{"A_B~1.BIN", "a", "C_D~1"}));
    EXPECT_EQ(ContentOf("D:\\A_B~1.BIN"), "named");
    EXPECT_EQ(ContentOf("D:\\a\\b.bin"), "decoy");
    // Inside such a directory, the current-directory text names it by alias
    // too, so it can be read back as a path.
    ASSERT_EQ(ChangeDir("D:\\C_D~1"), 0);
    EXPECT_EQ(CurrentDir(4), "C_D~1");
}

TEST_F(DosTest, ADirectoryThatMayNotBeSearchedOrListedIsNotEntered) {
    MakeDir("open");
    for (const char* name : {"closed", "unlistable", "unsearchable"}) MakeDir(name);
    chmod(Host("closed").c_str(), 0000);
    chmod(Host("unlistable").c_str(), 0311);
    chmod(Host("unsearchable").c_str(), 0644);
    EXPECT_TRUE(RunUnprivileged([] {
        bool ok = ChangeDir("D:\\open") == 0 && CurrentDir(4) == "open";
        for (const char* name : {"D:\\closed", "D:\\unlistable", "D:\\unsearchable"})
            ok = ok && ChangeDir(name) == DOS_ERROR_ACCESS_DENIED && CurrentDir(4) == "open";
        return ok && ChangeDir("D:\\nowhere") == DOS_ERROR_PATH_NOT_FOUND;
    }));
}

TEST_F(DosTest, AFailedOpenSaysWhy) {
    MakeDir("dir");
    MakeDir("closed");
    MakeFile("closed/in.bin");
    MakeFile("secret.bin", "s", 0000);
    MakeFile("plain.bin");
    ASSERT_EQ(mkfifo(Host("fifo").c_str(), 0644), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", Host("socket").c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    chmod(Host("closed").c_str(), 0000);
    EXPECT_TRUE(RunUnprivileged([] {
        struct Case {
            const char* name;
            int error;
        } cases[] = {
            {"D:\\missing.bin", DOS_ERROR_FILE_NOT_FOUND},
            {"D:\\nodir\\a.bin", DOS_ERROR_PATH_NOT_FOUND},
            {"", DOS_ERROR_FILE_NOT_FOUND},
            {"Q:\\a.bin", DOS_ERROR_INVALID_DRIVE},
            {"D:\\dir", DOS_ERROR_IS_DIRECTORY},
            {"D:\\fifo", DOS_ERROR_NOT_REGULAR_FILE},
            {"D:\\socket", DOS_ERROR_NOT_REGULAR_FILE},
            {"C:\\dev\\null", DOS_ERROR_NOT_REGULAR_FILE},   // a character device
            {"D:\\secret.bin", DOS_ERROR_ACCESS_DENIED},
            {"D:\\closed\\in.bin", DOS_ERROR_ACCESS_DENIED},
        };
        bool ok = true;
        for (const Case& c : cases) {
            int handle = dos_open("D:\\plain.bin", DOS_OPEN_READ);   // a success between keeps no reason
            dos_close(handle);
            if (dos_open(c.name, DOS_OPEN_READ) != -1 || dos_last_error() != c.error) {
                fprintf(stderr, "%s: error %d, expected %d\n", c.name, dos_last_error(), c.error);
                ok = false;
            }
        }
        return ok && dos_access("D:\\missing.bin", DOS_ACCESS_EXISTS) == -1 &&
               dos_last_error() == DOS_ERROR_FILE_NOT_FOUND;
    }));
    close(listener);
}

TEST_F(DosTest, ALongCommandLineNameIsShortenedByAliasesNeverCut) {
    const std::string d1(100, 'p'), d2(100, 'q'), file = "target" + std::string(60, 'x') + ".bin";
    MakeDir(d1);
    MakeDir(d1 + "/" + d2);
    MakeFile(d1 + "/" + d2 + "/" + file, "target");
    // The long form cut at 255 characters would name this file.
    const std::string longForm = d1 + "\\" + d2 + "\\" + file;
    ASSERT_GT(longForm.size(), 255u);
    const std::string twin = longForm.substr(d1.size() + d2.size() + 2, 255 - d1.size() - d2.size() - 2);
    MakeFile(d1 + "/" + d2 + "/" + twin, "twin");
    const std::string d3(100, 'r');
    MakeDir("tmp");
    MakeDir("tmp/" + d2);
    MakeDir("tmp/" + d2 + "/" + d3);
    ASSERT_EQ(chdir(root.c_str()), 0);
    qsys::dos::InitializeFromHost();

    // The outermost directory goes as its alias; the rest keeps its long form.
    std::string line = CommandLineOf(d1 + "/" + d2 + "/" + file);
    EXPECT_EQ(line, "PPPPPP~1\\" + d2 + "\\" + file);
    EXPECT_EQ(ContentOf(line), "target");
    // A valid 8.3 name is its own short form and stays; so does what fits.
    EXPECT_EQ(CommandLineOf("tmp/" + d2 + "/" + d3 + "/" + file), "tmp\\QQQQQQ~1\\" + d3 + "\\" + file);
    EXPECT_EQ(CommandLineOf(d1 + "/" + file), d1 + "\\" + file);

    // The file goes as its alias too when its directories are not enough.
    const std::string longFile(250, 'f');
    MakeDir("dddddddddd");
    MakeFile("dddddddddd/" + longFile, "f");
    line = CommandLineOf("dddddddddd/" + longFile);
    EXPECT_EQ(line, "DDDDDD~1\\FFFFFF~1");
    EXPECT_EQ(ContentOf(line), "f");
    // Still too long: passed whole, not cut.
    line = CommandLineOf("tmp/" + std::string(260, 'm'));
    EXPECT_EQ(line, "tmp\\" + std::string(260, 'm'));
    // An absolute path of 254 and 255 characters in 8.3 names only, which
    // no alias can shorten: it goes without its drive.
    std::string deep = "tmp";
    while (root.size() + 1 + deep.size() + 9 < 240) deep += "/dddddddd", MakeDir(deep);
    for (size_t length : {254u, 255u}) {
        std::string host = root + "/" + deep + "/";
        host += std::string(length - host.size(), 'e');
        MakeFile(host.substr(root.size() + 1), "deep");
        std::string dos = CommandLineOf(host);
        EXPECT_EQ(dos.size(), length);
        EXPECT_EQ(dos[0], '\\');
        EXPECT_EQ(ContentOf(dos), "deep");
    }
    // A missing file's directories still shorten.
    EXPECT_EQ(CommandLineOf(d1 + "/" + d2 + "/no" + file), "PPPPPP~1\\" + d2 + "\\no" + file);
    if (chdir("/") != 0) ADD_FAILURE();
}
