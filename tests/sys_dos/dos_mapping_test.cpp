// DOS names onto host files: drives, current directories, case, aliases,
// and the command line.
#include <algorithm>

#include "dos_fixture.h"

namespace {

// Host root "/tmp/t" becomes "C:\tmp\t": every '/' turns into '\' behind "C:", which holds because
// drive C's root is the host's "/". The path must be absolute, since the text after the colon
// would otherwise be relative to C's current directory.
std::string DosFormOfRoot(const std::string& hostRoot) {
    std::string dos = "C:";
    for (char c : hostRoot) dos += c == '/' ? '\\' : c;
    return dos;
}

}  // namespace

TEST_F(DosTest, NamesResolveFromDrivesAndCurrentDirectories) {
    MakeDir("Data");
    MakeDir("Data/Sub");
    MakeFile("Data/Sub/file.bin", "target");
    // The link's target is the absolute host path of Data/Sub, so "\Link\.." has to come out as
    // Data. Dropping the two components as mere text would leave "\Sub\file.bin", which does not
    // exist.
    ASSERT_EQ(symlink(Host("Data/Sub").c_str(), Host("Link").c_str()), 0);
    // The relative cases need both steps: the names without a drive take D from here, and all of
    // them, "D:Sub\file.bin" included, start from the Data directory set next.
    SelectDisk('D');
    ASSERT_EQ(ChangeDir("D:\\Data"), 0);
    struct Case {
        std::string name, content;
    } cases[] = {
        {"D:\\Data\\Sub\\file.bin", "target"},
        {"Sub\\file.bin", "target"},
        {"D:Sub\\file.bin", "target"},
        {"..\\Data\\Sub\\file.bin", "target"},
        {"\\DATA\\SUB\\FILE.BIN", "target"},
        {"d:\\data\\.\\sub\\..\\Sub\\File.Bin", "target"},
        {"\\Link\\..\\Sub\\file.bin", "target"},   // the parent of where the link leads
        {"Sub\\file.bin\\", "(none)"},   // a file is no directory
        {DosFormOfRoot(root) + "\\Data\\Sub\\file.bin", "target"},
        {"\\..\\Data\\Sub\\file.bin", "(none)"},   // never above a drive's root
        {"Sub\\missing.bin", "(none)"},
        {"Nowhere\\file.bin", "(none)"},
        {"E:\\file.bin", "(none)"},
        {"", "(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ContentOf(c.name), c.content) << c.name;
}

// Sorted order is by byte, so 'C' (0x43) puts Case.bin before case.bin. That decides both which
// file a third spelling opens and which one keeps the plain CASE.BIN as its short form.
TEST_F(DosTest, ExactNameWinsOverOneDifferingInCase) {
    MakeFile("Case.bin", "upper");
    MakeFile("case.bin", "lower");
    EXPECT_EQ(ContentOf("D:\\case.bin"), "lower");
    EXPECT_EQ(ContentOf("D:\\Case.bin"), "upper");
    EXPECT_EQ(ContentOf("D:\\CASE.BIN"), "upper");   // first in sorted order
    // The second of two names with one 8.3 form has an alias of its own.
    std::vector<LongEntry> entries;
    ASSERT_EQ(LongList("D:\\case.bin", 0, entries), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].alternateName, "CASE~1.BIN");
    EXPECT_EQ(ContentOf("D:\\CASE~1.BIN"), "lower");
}

// An alias is the upper-cased name without blanks and extra dots, its stem cut to make room for
// "~N" and its extension cut to three characters. "x.tar.gz" splits at the last dot and gives
// XTAR~1.GZ. An empty alternate name means the name is already a valid 8.3 name.
TEST_F(DosTest, AliasesAreUniqueStableAndOpenTheirFile) {
    const char* names[] = {"Long File Name.txt", "Long File Other.txt", "longfi~1.txt", ".bashrc",
                           "a b", "r\xC3\xA9sum\xC3\xA9.doc", "x.tar.gz", "README", "readme.md",
                           "abc.defg", "bad\x01name", "\xFF\xFE", "\xE2\x82\xAC\xF0\x9F\x98\x80.txt"};
    for (const char* name : names) MakeFile(name, name);
    std::vector<LongEntry> first, second;
    // 0x16 adds hidden (0x02), system (0x04) and directory (0x10) entries to the search; without
    // the hidden bit, .bashrc would be missing from the map compared below.
    ASSERT_EQ(LongList("D:\\*.*", 0x16, first), 0);
    ASSERT_EQ(LongList("D:\\*.*", 0x16, second), 0);
    std::map<std::string, std::string> alias;
    for (auto& e : first) alias[e.longName] = e.alternateName;
    // Numbers are counted per stem and extension together: "__~1.TXT" and "__~1" can both be 1.
    // Among the long names the sorted order decides, so "Name" gets 2 and "Other" gets 3.
    std::map<std::string, std::string> expected = {
        {"Long File Name.txt", "LONGFI~2.TXT"},   // ~1 belongs to the real longfi~1.txt
        {"Long File Other.txt", "LONGFI~3.TXT"},
        {"longfi~1.txt", ""},
        {".bashrc", "BASHRC~1"},
        {"a b", "AB~1"},
        {"r\xC3\xA9sum\xC3\xA9.doc", "R_SUM_~1.DOC"},   // one '_' a character
        {"\xE2\x82\xAC\xF0\x9F\x98\x80.txt", "__~1.TXT"},
        {"x.tar.gz", "XTAR~1.GZ"},
        {"README", ""},
        {"readme.md", ""},   // its own 8.3 name: README.MD is not README
        {"abc.defg", "ABC~1.DEF"},
        {"bad\x01name", "BAD_NA~1"},
        {"\xFF\xFE", "__~1"},
    };
    EXPECT_EQ(alias, expected);
    ASSERT_EQ(first.size(), second.size());
    // Entries are compared by position, so the second listing must repeat the order as well as the
    // numbers.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].alternateName, second[i].alternateName);
    for (const char* name : names) {
        // A name with no alias serves as its own short form, so each file is opened by short and
        // by long name.
        std::string shortName = alias[name].empty() ? name : alias[name];
        EXPECT_EQ(ContentOf("D:\\" + shortName), name) << shortName;
        EXPECT_EQ(ContentOf(std::string("D:\\") + name), name) << name;
    }
}

TEST_F(DosTest, DirectoriesAnswerToTheirAliasesAndCurrentDirectoryTexts) {
    MakeDir("My Documents");
    MakeDir("My Documents/Deeper Level");
    MakeFile("My Documents/Deeper Level/a.bin", "deep");
    EXPECT_EQ(ContentOf("D:\\MYDOCU~1\\DEEPER~1\\A.BIN"), "deep");
    // The directory is entered by lower-case aliases, yet its text comes back below in the long
    // names' own case: the text is built from the entries found, not from what was typed.
    ASSERT_EQ(ChangeDir("D:\\mydocu~1\\deeper~1", 0x3B00), 0);
    EXPECT_EQ(CurrentDir(4), "My Documents\\Deeper Level");
    EXPECT_EQ(CurrentDir(4, 0x4700), "MYDOCU~1\\DEEPER~1");
    EXPECT_EQ(ChangeDir("D:\\"), 0);
    EXPECT_EQ(CurrentDir(4), "");
    // The refused changes here and on the next line must leave the current directory at the root,
    // which the empty text after them confirms.
    EXPECT_EQ(ChangeDir("D:\\My Documents\\a.bin"), DOS_ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(ChangeDir("D:\\..") , DOS_ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(CurrentDir(4), "");
    // Drives are numbered from 1 for A, so 5 is E, which is not installed here; 15 is the DOS
    // error for an invalid drive.
    EXPECT_EQ(CurrentDir(5), "!15");
}

TEST_F(DosTest, DriveCStartsAtTheHostWorkingDirectory) {
    MakeDir("Work Dir");
    // The working directory must be changed before InitializeFromHost, which takes drive C's
    // current directory from it. That call also replaces the drive table, so D is gone afterwards.
    ASSERT_EQ(chdir(Host("Work Dir").c_str()), 0);
    qsys::dos::InitializeFromHost();
    EXPECT_EQ(CurrentDisk(), 'C');
    EXPECT_EQ(qsys::dos::DriveLetters(), "C");
    // Current-directory texts carry neither drive nor leading backslash, hence the dropped first
    // '/': "/tmp/t" gives "tmp\t\Work Dir".
    std::string expected = root.substr(1) + "\\Work Dir";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(CurrentDir(0), expected);
    // Only the last component is compared, because the aliases of the directories above depend on
    // where the test root lies.
    std::string shortText = CurrentDir(3, 0x4700);
    EXPECT_EQ(shortText.substr(shortText.rfind('\\') + 1), "WORKDI~1");
}

TEST_F(DosTest, RemovedDriveFailsAndCannotBeSelected) {
    MakeFile("a.bin", "a");
    // F shares its host directory with D, so the later checks show that removing one drive leaves
    // the other's files reachable.
    qsys::dos::InstallDrive('F', root);
    EXPECT_EQ(qsys::dos::DriveLetters(), "CDF");
    SelectDisk('F');
    EXPECT_EQ(CurrentDisk(), 'F');
    SelectDisk('C');
    qsys::dos::RemoveDrive('F');
    // Selecting a drive that is gone changes nothing: C, selected before the removal, stays
    // current.
    SelectDisk('F');
    EXPECT_EQ(CurrentDisk(), 'C');
    EXPECT_EQ(ContentOf("F:\\a.bin"), "(none)");
    EXPECT_EQ(ContentOf("D:\\a.bin"), "a");
    std::vector<LongEntry> entries;
    EXPECT_EQ(LongList("F:\\*.*", 0, entries), DOS_ERROR_INVALID_DRIVE);
    EXPECT_EQ(qsys::dos::DriveLetters(), "CD");
}

TEST_F(DosTest, CommandLineHandsOverDosFormsWithoutBlanks) {
    MakeDir("My Dir");
    MakeFile("My Dir/a file.bin");
    MakeFile("plain.bin");
    MakeFile("x:y.bin");
    MakeFile("back\\slash");
    // The relative arguments name the files made above only from this working directory, and a
    // component must be found before it can go as its alias.
    ASSERT_EQ(chdir(root.c_str()), 0);
    std::string dosRoot = DosFormOfRoot(root);
    // With long names a form holding a blank is quoted; with 8.3 names only,
    // the components that exist go as their aliases.
    struct Case {
        std::vector<const char*> args;
        std::string longLine, shortLine;
    } cases[] = {
        {{"/tmp/a.bin"}, "C:\\tmp\\a.bin", "C:\\tmp\\a.bin"},
        {{"sub/a.bin"}, "sub\\a.bin", "sub\\a.bin"},
        {{"/"}, "C:\\", "C:\\"},
        {{"plain.bin", "/x//y/"}, "plain.bin C:\\x\\y\\", "plain.bin C:\\x\\y\\"},
        {{"My Dir/a file.bin"}, "\"My Dir\\a file.bin\"", "MYDIR~1\\AFILE~1.BIN"},
        {{"./My Dir/../plain.bin"}, "\".\\My Dir\\..\\plain.bin\"", ".\\MYDIR~1\\..\\plain.bin"},
        {{"My Dir/no such file"}, "\"My Dir\\no such file\"", "\"MYDIR~1\\no such file\""},
        {{"x:y.bin", "back\\slash"}, "X_Y~1.BIN BACK_S~1", "X_Y~1.BIN BACK_S~1"},   // no drive, no split
        {{}, "", ""},
    };
    // In 8.3 mode a missing component has no alias and keeps its blanks, so "My Dir/no such file"
    // still needs quotes there. Names holding ':' or '\' go as aliases in both modes.
    for (bool longNames : {true, false})
        for (const Case& c : cases) {
            // The program name comes first and never appears in the result, so a case without
            // arguments expects an empty line.
            std::vector<const char*> argv = {"quillon"};
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            EXPECT_EQ(qsys::dos::BuildCommandLine(int(argv.size()), argv.data(), longNames),
                      longNames ? c.longLine : c.shortLine);
        }
    // Each form opens the file it came from.
    std::string absolute = root + "/My Dir/a file.bin";
    const char* argv[] = {"quillon", absolute.c_str()};
    std::string shortLine = qsys::dos::BuildCommandLine(2, argv, false);
    EXPECT_EQ(shortLine, dosRoot + "\\MYDIR~1\\AFILE~1.BIN");
    EXPECT_EQ(ContentOf(shortLine), "x");
    std::string longLine = qsys::dos::BuildCommandLine(2, argv, true);
    EXPECT_EQ(longLine, "\"" + dosRoot + "\\My Dir\\a file.bin\"");
    // The quotes belong to the command line, not to the name, so the first and last characters are
    // taken off before opening.
    EXPECT_EQ(ContentOf(longLine.substr(1, longLine.size() - 2)), "x");
}

TEST_F(DosTest, AnAliasStaysWithItsFileWhenANewNameSortsBeforeIt) {
    MakeFile("Long File B.bin", "b");
    // This look-up is what hands out ~1, and it has to come before the second file is made.
    // Without it, the first numbering would see both names and give ~1 to "Long File A.bin".
    EXPECT_EQ(ContentOf("D:\\LONGFI~1.BIN"), "b");
    // A file added later that would take ~1 in sorted order gets a new alias:
    // the name already handed out still opens the same file.
    MakeFile("Long File A.bin", "a");
    EXPECT_EQ(ContentOf("D:\\LONGFI~1.BIN"), "b");
    EXPECT_EQ(ContentOf("D:\\LONGFI~2.BIN"), "a");
}
