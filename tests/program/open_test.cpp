// Opening files by name: the two end states, the read-only fallback, long
// names through their aliases, and the reset of the view and edit state.
#include "document/open_document.h"

#include <qdos.h>
#include <sys/stat.h>

#include "document/window_buffer.h"
#include "platform/directory_services.h"
#include "program_fixture.h"

namespace {

using Opening = ProgramTest;

// The closed state: a negative handle, and the name, size, read-only flag, window base and top
// line all back at zero. Checking them together shows that a failed opening left nothing half set.
void ExpectNoFile() {
    EXPECT_LT(editor.fileHandle, 0);
    EXPECT_STREQ(editor.fileName, "");
    EXPECT_EQ(editor.fileSize, 0);
    EXPECT_EQ(editor.readOnly, 0);
    EXPECT_EQ(editor.windowBase, 0);
    EXPECT_EQ(editor.topLine, 0);
}

// Both separators count, and the last of either kind makes the cut: "/srv/data\sub/a.bin" gives
// the 14 characters up to and including "sub/". With no separator, as in "A.BIN" or the empty
// path, neither the directory nor the index is touched.
TEST(SplitDirectory, CutsAfterTheLastSeparator) {
    struct Case {
        const char* path;
        const char* directory;
        uint16_t added;
    } cases[] = {
        {"\\TOOLS\\A.BIN", "\\TOOLS\\", 7},
        {"SUB\\A.BIN", "SUB\\", 4},
        {"\\A.BIN", "\\", 1},
        {"A.BIN", "untouched", 0},
        {"DIR\\", "DIR\\", 4},
        {"", "untouched", 0},
        {"sub/a.bin", "sub/", 4},
        {"/srv/data\\sub/a.bin", "/srv/data\\sub/", 14},
        {"sub\\x/", "sub\\x/", 6},
    };
    for (const Case& c : cases) {
        char directory[kNameCapacity] = "untouched";
        // Starting at 3 instead of 0 tells adding from assigning: "\TOOLS\A.BIN" must give 3 + 7 =
        // 10, and "A.BIN" must leave 3.
        uint16_t index = 3;
        SplitDirectory(c.path, directory, &index);
        EXPECT_STREQ(directory, c.directory) << c.path;
        EXPECT_EQ(index, 3 + c.added) << c.path;
    }
}

TEST_F(Opening, AWritableFileOpensForWritingAtItsStart) {
    const std::string name = MakeFile("a.bin", Pattern(5000));
    OpenDocument(name.c_str());
    EXPECT_GT(editor.fileHandle, 0);
    EXPECT_EQ(std::string(editor.fileName), name);
    EXPECT_EQ(editor.fileSize, 5000);
    EXPECT_EQ(editor.readOnly, 0);
    EXPECT_EQ(editor.windowBase, 0);
    // Opening also loads the first window. The file's last byte, 4999 % 251 = 230, differs from
    // the 0xEE that the fixture fills the buffer with.
    EXPECT_EQ(buffer[4999], 4999 % 251);
}

// A failed opening must not disturb the file already open: handle, name, size and view stay, and
// only openFailure tells the reason. A trailing separator makes the name a directory, so it is
// refused on the root as a directory and on a.bin as not being one.
TEST_F(Opening, ANameThatCannotBeOpenedKeepsTheOpenFileAndSaysWhy) {
    mkdir(Host("dir").c_str(), 0755);
    const std::string good = MakeFile("a.bin", Pattern(100));
    const std::string other = MakeFile("b.bin", Pattern(20000));
    struct Case {
        std::string name;
        int why;
    } cases[] = {
        {Dos(Host("missing.bin")), DOS_ERROR_FILE_NOT_FOUND},
        {Dos(Host("dir")), DOS_ERROR_IS_DIRECTORY},
        {Dos(root) + "\\", DOS_ERROR_IS_DIRECTORY},
        {good + "\\", DOS_ERROR_NOT_DIRECTORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDocument(other.c_str());
        LoadWindowAt(16384);
        editor.topLine = 1100;
        int handle = editor.fileHandle;
        OpenDocument(c.name.c_str());
        EXPECT_EQ(editor.openFailure, c.why);
        EXPECT_EQ(editor.fileHandle, handle);
        EXPECT_EQ(std::string(editor.fileName), other);
        EXPECT_EQ(editor.fileSize, 20000);
        EXPECT_EQ(editor.windowBase, 16384);
        EXPECT_EQ(editor.topLine, 1100);
        // 16384 % 251 is 69, while a window read again from the start of the file would begin with
        // 0.
        EXPECT_EQ(buffer[0], 16384 % 251);
    }
    // The empty name leaves no file open.
    OpenDocument("");
    ExpectNoFile();
}

TEST_F(Opening, ReopeningTheOpenFileStartsAgainAtOffsetZero) {
    OpenFile("a.bin", Pattern(100000));
    LoadWindowAt(50000);
    editor.topLine = 3000;
    editor.hScroll = 7;
    editor.percent = 48;
    // The argument is the editor's own name buffer, so the opening must not clear or overwrite
    // that name before it has finished using it.
    OpenDocument(editor.fileName);
    EXPECT_GT(editor.fileHandle, 0);
    EXPECT_EQ(editor.windowBase, 0);
    EXPECT_EQ(editor.topLine, 0);
    EXPECT_EQ(editor.hScroll, 0);
    EXPECT_EQ(editor.percent, 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(Opening, AnEmptyFileOpensWithSizeZero) {
    OpenFile("empty.bin", {});
    EXPECT_EQ(editor.fileSize, 0);
    // Size 0 is also what the closed state shows. The name that is still there, with the positive
    // handle checked in OpenFile, tells an empty file from no file.
    EXPECT_STRNE(editor.fileName, "");
}

TEST_F(Opening, ALongNameOpensThroughItsAliasAndKeepsItsLongForm) {
    mkdir(Host("long dir").c_str(), 0755);
    const std::string name = MakeFile("long dir/Long Name.binary", Pattern(300));
    OpenDocument(name.c_str());
    EXPECT_GT(editor.fileHandle, 0);
    EXPECT_EQ(std::string(editor.fileName), name);
    EXPECT_EQ(editor.fileSize, 300);

    // The drive and directory that were current are current again.
    char current[kNameCapacity] = {};
    ASSERT_EQ(LongGetCurrentDirectory(current), 0);
    // Read after one opening and compared after a second, so a change of directory on the way to
    // the alias would show here if it were not undone.
    const std::string before = current;
    OpenDocument(name.c_str());
    ASSERT_EQ(LongGetCurrentDirectory(current), 0);
    EXPECT_EQ(std::string(current), before);
}

TEST_F(Opening, ADirectoryOrDriveThatCannotBeEnteredOpensNoOtherFile) {
    MakeFile("a.bin", Pattern(10));
    const std::string path = Dos(root).substr(2);   // without its drive
    // Drive 3 is C:, the drive that Dos() puts in front of each path. The scratch directory is
    // made current so that a.bin could be found by its bare name.
    ASSERT_EQ(SelectDrive(3), 0);
    ASSERT_EQ(LongChangeDirectory(path.c_str()), 0);
    // Each name fails to reach its directory, which must not leave a.bin of
    // the current directory to be found in its place.
    for (const std::string& name : {std::string("nosuch\\a.bin"), "C:" + path + "\\nosuch\\a.bin",
                                    "Q:" + path + "\\a.bin"}) {
        OpenDocument(name.c_str());
        SCOPED_TRACE(name);
        ExpectNoFile();
        // The failed attempt to reach drive Q: must also end with the drive from before the call.
        EXPECT_EQ(GetCurrentDrive(), 3);
    }
}

TEST_F(Opening, AHiddenFileNamedOpensWhetherOrNotHiddenFilesAreShown) {
    const std::string name = MakeFile(".hidden.bin", Pattern(10));
    ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0644), 0);
    for (uint8_t shown : {0, 1}) {
        editor.showHidden = shown;
        OpenDocument(name.c_str());
        EXPECT_GT(editor.fileHandle, 0) << int(shown);
        EXPECT_EQ(editor.fileSize, 10);
        // A pipe (the system attribute) still opens nothing.
        OpenDocument(Dos(Host("pipe")).c_str());
        EXPECT_EQ(editor.openFailure, DOS_ERROR_NOT_REGULAR_FILE);
        // The refused pipe leaves the hidden file of the step before open, so the size is still
        // its 10 bytes.
        EXPECT_EQ(editor.fileSize, 10);
    }
    // The fixture does not reset this setting, and the editor state is shared by the tests that
    // follow.
    editor.showHidden = 0;
}

// A search by pattern would match a.bin. The name must be taken literally, so that a pattern fails
// with "not found" unless a file really bears that name.
TEST_F(Opening, ANameWithWildcardsOpensOnlyTheFileOfThatName) {
    MakeFile("a.bin", Pattern(10));
    for (const char* pattern : {"*.bin", "?.bin", "*"}) {
        OpenDocument((Dos(root) + "\\" + pattern).c_str());
        SCOPED_TRACE(pattern);
        ExpectNoFile();
        EXPECT_EQ(editor.openFailure, DOS_ERROR_FILE_NOT_FOUND);
    }
    // The two files differ in size so that the size tells which one was opened: 20 bytes for the
    // starred name, 10 for a.bin.
    const std::string starred = MakeFile("*.bin", Pattern(20));
    OpenDocument(starred.c_str());
    EXPECT_EQ(editor.fileSize, 20);
}

TEST_F(Opening, WithoutLongNamesTheNameGoesToTheOpenCallUnchanged) {
    editor.longNames = 0;
    const std::string name = MakeFile("a.bin", Pattern(10));
    OpenDocument(name.c_str());
    EXPECT_GT(editor.fileHandle, 0);
    EXPECT_EQ(editor.fileSize, 10);
}

// Being refused write access is not a failure: the file opens for reading and the flag records it.
// The mode 0444 refuses only because the fixture has given up root's rights.
TEST_F(Opening, AFileRefusingWritesOpensReadOnly) {
    const std::string name = MakeFile("locked.bin", Pattern(10), 0444);
    OpenDocument(name.c_str());
    EXPECT_GT(editor.fileHandle, 0);
    EXPECT_EQ(editor.readOnly, 1);
}

TEST_F(Opening, OpeningLeavesEditModeAndOffersPendingEdits) {
    OpenFile("a.bin", Pattern(100));
    editor.editMode = 2;
    editor.cursor = 40;
    editor.markStart = 40;
    editor.markLength = 1;
    // Comes before the byte is changed, as in each test that sets modified; the order is keep the
    // window, change the buffer, set the flag.
    KeepLoadedWindow();
    buffer[40] = 'Z';
    editor.modified = 1;

    const std::string other = MakeFile("b.bin", Pattern(50));
    AnswerCancel();   // the edits of a.bin are discarded; b.bin opens all the same
    OpenDocument(other.c_str());
    EXPECT_EQ(editor.editMode, 0);
    // The cursor is a file offset and 0 is a valid one, so -1 stands for no cursor.
    EXPECT_EQ(editor.cursor, -1);
    EXPECT_EQ(editor.markLength, 0);
    EXPECT_EQ(editor.modified, 0);
    EXPECT_EQ(editor.fileSize, 50);
    EXPECT_EQ(ReadHost("a.bin"), Pattern(100));
}

}  // namespace
