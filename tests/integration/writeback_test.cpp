// Saving into a file that another program changes, deletes or replaces
// while it is shown; a save cut short by a crash; and Backspace taking back
// typed bytes.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <functional>

#include "dos/range_write.h"
#include "session.h"

namespace quillon_test {
namespace {

constexpr int kStatusRow = 2;
constexpr int kFirstHexRow = 3;

// Keeps offset and hex digits: 8 + 2 + 16 * 3 - 1 = 57 columns. Cutting before the text column
// keeps characters of several bytes out of the comparisons. A shorter row is returned whole.
std::string HexOf(const std::string& row) { return row.size() >= 57 ? row.substr(0, 57) : row; }

class Saving : public ProgramSession {
protected:
    // Edit mode, "41" typed over the first byte, then leaves edit mode,
    // which brings up the save question.
    void TypeAndLeave(const std::function<void()>& meanwhile) {
        ToggleMode();
        ASSERT_EQ(editor.editMode, 1);
        Type("41");
        meanwhile();
        ToggleMode();
        ASSERT_TRUE(OnScreen("Do you want to save the changes?")) << ScreenText();
    }
    void TearASave(const std::string& name);
    void Quit() {
        AltF4();
        if (OnScreen("Are you sure you want to quit?")) Enter();
        int code = -1;
        ASSERT_TRUE(WaitExit(&code));
    }
};

TEST_F(Saving, NothingIsWrittenIntoAFileThatChangedLengthOrWent) {
    const std::vector<uint8_t> original = Pattern(4000);
    std::vector<uint8_t> grown = original;
    // The first 4000 bytes stay the same, so nothing but the length gives this change away.
    grown.resize(6000, 0x55);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<uint8_t> onDiskAfter;
    } cases[] = {
        {"truncated", [&] { truncate(Host("a.bin").c_str(), 1000); },
         std::vector<uint8_t>(original.begin(), original.begin() + 1000)},
        {"grown", [&] { qtest::WriteHostFile(Host("a.bin"), grown); }, grown},
        {"deleted", [&] { unlink(Host("a.bin").c_str()); }, {}},
        {"replaced by a rename", [&] {
             // The new file has the old length of 4000, so comparing sizes would not notice it.
             // What differs is the file the name now leads to.
             qtest::WriteHostFile(Host("new.bin"), std::vector<uint8_t>(4000, 0x66));
             rename(Host("new.bin").c_str(), Host("a.bin").c_str());
         }, std::vector<uint8_t>(4000, 0x66)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // MakeFile puts the original back for each case, whatever the case before did to the name.
        Start({MakeFile("a.bin", original)});
        TypeAndLeave(c.change);
        Enter();
        ASSERT_TRUE(OnScreen("Write error")) << ScreenText();
        Enter();
        EXPECT_FALSE(OnScreen("Write error"));
        // The typed 0x41 must not show up in what the other program left; for the deleted file an
        // empty result is expected.
        EXPECT_EQ(ReadHost("a.bin"), c.onDiskAfter);
        Quit();
    }
}

TEST_F(Saving, AFileSizeLimitIsAWriteErrorLikeAnyOther) {
    const std::string name = MakeFile("a.bin", Pattern(4000));
    session.reset();
    // The size limit holds for a whole process and is inherited, so a child takes it on and the
    // parent can still write. The file is made before the fork, as the child could not fill it.
    pid_t child = fork();
    if (child == 0) {
        // By default this signal ends the process. Ignored, it lets the write fail with an error
        // that the program can report.
        signal(SIGXFSZ, SIG_IGN);   // as the terminal driver has it
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        Start({name});
        TypeAndLeave([] {});
        Enter();
        const bool told = OnScreen("Write error");
        Enter();
        Quit();
        // Assertion failures in the child do not reach the parent's test result, so the exit code
        // carries them together with told. _exit also skips TearDown, which would remove the
        // directory the parent still reads from.
        _exit(told && !HasFailure() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadHost("a.bin"), Pattern(4000));
}

// A full small disk of this test process's own, over the empty /media in a
// mount namespace that ends with the process, holding a file with a hole.
class FullDisk : public Saving {
protected:
    // Lies outside root, so the clean-up in TearDown does not reach it; it goes with the mount.
    const std::string file = "/media/a.bin";

    // The order matters: mounting needs root, and the base SetUp called last gives root up. Called
    // first, it would make the mount fail.
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
        // The new namespace still shares mount events with the old one until its mounts are made
        // private; without that step the tmpfs could appear outside this process.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/media", "tmpfs", 0, "size=256k,mode=0777") != 0)
            GTEST_SKIP() << "no tmpfs could be mounted here: " << strerror(errno);
        int fd = open(file.c_str(), O_CREAT | O_RDWR, 0666);
        ASSERT_GE(fd, 0);
        // Gives the file a length of 64 KiB without taking up blocks. It reads as zeros, and the
        // first write into it needs space that the filler will have used up.
        ASSERT_EQ(ftruncate(fd, 64 * 1024), 0);
        // The mode given to open is reduced by the umask, and the ordinary user the test turns
        // into must be able to write here.
        fchmod(fd, 0666);
        close(fd);
        int filler = open("/media/filler", O_CREAT | O_WRONLY, 0644);
        std::vector<uint8_t> chunk(4096, 1);
        // Writes until the disk refuses more; with 256 KiB that is at most 64 chunks of 4096
        // bytes.
        while (write(filler, chunk.data(), chunk.size()) > 0) {}
        close(filler);
        Saving::SetUp();
    }
};

TEST_F(FullDisk, ASaveIsAWriteErrorAndLeavesTheFileAsItWas) {
    Start({file});
    TypeAndLeave([] {});
    Enter();
    ASSERT_TRUE(OnScreen("Write error")) << ScreenText();
    Enter();
    EXPECT_EQ(qtest::ReadHostFile(file), std::vector<uint8_t>(64 * 1024, 0));
    Quit();
    // What was typed is not lost: the next opening offers it back.
    Start({file});
    ASSERT_TRUE(OnScreen("Unsaved changes to 1 byte from")) << ScreenText();
    Enter();
    EXPECT_EQ(editor.modified, 1);
    EXPECT_EQ(HexOf(Row(kFirstHexRow)).substr(0, 15), "00000000  41 00") << ScreenText();
    EXPECT_EQ(qtest::ReadHostFile(file), std::vector<uint8_t>(64 * 1024, 0));
    ToggleMode();
    Esc();   // given up: the draft goes
    Quit();
    Start({file});
    EXPECT_FALSE(OnScreen("Unsaved changes")) << ScreenText();
    Quit();
}

// The length stays at 100, so this save goes through, unlike one after a change of length. Byte 0
// comes from the typing, bytes 5 and 20 from the other program: a save that wrote back whole rows
// would undo theirs.
TEST_F(Saving, AnotherProgramsChangesToOtherBytesStay) {
    const std::string name = MakeFile("a.bin", Pattern(100));
    Start({name});
    TypeAndLeave([&] {
        std::vector<uint8_t> theirs = Pattern(100);
        theirs[5] = 0xB5;
        theirs[20] = 0xB6;
        qtest::WriteHostFile(name, theirs);
    });
    Enter();
    std::vector<uint8_t> expected = Pattern(100);
    expected[0] = 0x41;
    expected[5] = 0xB5;
    expected[20] = 0xB6;
    EXPECT_EQ(ReadHost("a.bin"), expected);
    // The window shows the file as it is now.
    EXPECT_EQ(HexOf(Row(kFirstHexRow)).substr(0, 27), "00000000  41 01 02 03 04 b5") << ScreenText();
    // Byte 20 is position 4 of the second row, ending at column 10 + 3 * 4 + 2 = 24. It was never
    // edited here, so it shows b6 only if the window was read again.
    EXPECT_EQ(HexOf(Row(kFirstHexRow + 1)).substr(0, 24), "00000010  10 11 12 13 b6");
    Quit();
}

TEST_F(Saving, AFileCutShortWhileShownShowsNoStaleBytes) {
    const std::string name = MakeFile("a.bin", Pattern(40000));
    Start({name});
    ASSERT_EQ(truncate(name.c_str(), 100), 0);
    Key(VK_END);    // the window moves to the end, where nothing is left
    Key(VK_HOME);   // and back: read again
    // Row 6 starts at byte 96, so bytes 96 to 99 are the last ones left. Position 4 would show 64
    // if the old contents were still in use.
    EXPECT_EQ(HexOf(Row(kFirstHexRow + 6)), "00000060  60 61 62 63 00 00 00 00 00 00 00 00 00 00 00 00")
        << ScreenText();
    // Rows past the new end are still drawn, with zeros in place of bytes.
    EXPECT_EQ(HexOf(Row(kFirstHexRow + 7)).substr(0, 18), "00000070  00 00 00");
    Quit();
}

TEST_F(Saving, WithoutAJournalTheSaveIsMadeAndSaysSo) {
    setenv("XDG_STATE_HOME", "/proc/no-journal-here", 1);
    Start({MakeFile("a.bin", Pattern(100))});
    TypeAndLeave([] {});
    Enter();
    std::vector<uint8_t> expected = Pattern(100);
    expected[0] = 0x41;
    EXPECT_EQ(ReadHost("a.bin"), expected);
    // Why, once: a directory that cannot be made.
    ASSERT_TRUE(OnScreen("Saved without undo: /proc/no-journal-here")) << ScreenText();
    Enter();
    EXPECT_NE(Row(kStatusRow).find("Saved without undo"), std::string::npos) << ScreenText();
    ToggleMode();
    Type("42");
    ToggleMode();
    Enter();
    EXPECT_FALSE(OnScreen("Saved without undo: ")) << "told once a run";
    EXPECT_NE(Row(kStatusRow).find("Saved without undo"), std::string::npos) << ScreenText();
    Quit();
}

// A FIFO where the file's journal goes is refused at once: the file opens,
// and a save goes without undo and says why.
TEST_F(Saving, AFifoAtTheJournalsPlaceHangsNothing) {
    const std::string name = MakeFile("a.bin", Pattern(100));
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    char journal[64];
    snprintf(journal, sizeof journal, "/%llx-%llx.journal", (unsigned long long)st.st_dev,
             (unsigned long long)st.st_ino);
    ASSERT_EQ(mkdir(Host("state").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Host("state/quillon").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((Host("state/quillon") + journal).c_str(), 0600), 0);
    Start({name});
    ASSERT_TRUE(OnScreen("00000000  00 01 02")) << ScreenText();
    TypeAndLeave([] {});
    Enter();
    EXPECT_TRUE(OnScreen("is not a regular file.")) << ScreenText();
    Enter();
    EXPECT_NE(Row(kStatusRow).find("Saved without undo"), std::string::npos) << ScreenText();
    Quit();
    EXPECT_EQ(ReadHost("a.bin")[0], 0x41);
}

// A crash after the file was written and before the journal's mark: the
// save went through, and the next opening keeps it without a word.
TEST_F(Saving, ACrashBeforeTheMarkKeepsTheSaveWithoutAsking) {
    const std::vector<uint8_t> original = Pattern(3000);
    const std::string name = MakeFile("a.bin", original);
    session.reset();   // the child must not inherit a session's thread
    pid_t child = fork();
    if (child == 0) {
        qsys::dos::beforeCommitMark = [] { raise(SIGKILL); };
        Start({name});
        TypeAndLeave([] {});
        Enter();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    std::vector<uint8_t> saved = original;
    saved[0] = 0x41;
    ASSERT_EQ(ReadHost("a.bin"), saved);

    Start({name});
    EXPECT_FALSE(OnScreen("Restore")) << ScreenText();
    EXPECT_EQ(HexOf(Row(kFirstHexRow)).substr(0, 13), "00000000  41 ") << ScreenText();
    Quit();
    EXPECT_EQ(ReadHost("a.bin"), saved);
}

// The second run of a save fails and so does putting the first back: the
// file is torn, and the next opening asks over its page, under its name.
int FailSecondRunAndRepair(bool) {
    static int calls = 0;
    return ++calls == 4 || calls == 5 ? EIO : 0;
}

// A run that types over byte 0 and byte 0x14 and saves them, its save torn
// that way: "Write error", and only byte 0 in the file.
void Saving::TearASave(const std::string& name) {
    session.reset();   // the child must not inherit a session's thread
    pid_t child = fork();
    if (child == 0) {
        qsys::dos::ioFault = FailSecondRunAndRepair;
        Start({name});
        ToggleMode();
        Type("41");
        ClickCell(10 + 3 * 4, kFirstHexRow + 1);   // byte 0x14: a second run
        Type("42");
        ToggleMode();
        Enter();
        const bool told = OnScreen("Write error");
        Enter();
        _exit(told ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(Saving, ATornSaveIsOfferedForRestoringOnceOverItsPage) {
    const std::vector<uint8_t> original = Pattern(3000);
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "OK" : "Cancel");
        const std::string name = MakeFile("a.bin", original);
        TearASave(name);
        std::vector<uint8_t> torn = original;
        torn[0] = 0x41;
        ASSERT_EQ(ReadHost("a.bin"), torn);

        Start({name});
        ASSERT_TRUE(OnScreen("The last save did not finish")) << ScreenText();
        EXPECT_TRUE(OnScreen("00000000 to 00000014")) << ScreenText();
        EXPECT_TRUE(OnScreen("Restore the bytes it changed?")) << ScreenText();
        EXPECT_NE(Row(0).find("a.bin (3,000 bytes)"), std::string::npos) << "the caption names the file: " << Row(0);
        EXPECT_TRUE(OnScreen("00000010  10 11 12 13 14")) << "the page stands behind the box: " << ScreenText();
        if (restore) Enter();
        else Esc();
        EXPECT_EQ(ReadHost("a.bin"), restore ? original : torn);
        EXPECT_EQ(HexOf(Row(kFirstHexRow)).substr(0, 13), restore ? "00000000  00 " : "00000000  41 ")
            << ScreenText();
        // The typed bytes the file does not hold now are offered back.
        EXPECT_TRUE(OnScreen(restore ? "Unsaved changes to 2 bytes" : "Unsaved changes to 1 byte ")) << ScreenText();
        Esc();
        Quit();
        Start({name});
        EXPECT_FALSE(OnScreen("The last save did not finish")) << "asked once";
        EXPECT_FALSE(OnScreen("Unsaved changes")) << ScreenText();
        Quit();
    }
}

TEST_F(Saving, ATornSaveOverBytesChangedSinceIsNeverWritten) {
    const std::vector<uint8_t> original = Pattern(3000);
    const std::string name = MakeFile("a.bin", original);
    TearASave(name);
    std::vector<uint8_t> theirs = ReadHost("a.bin");
    theirs[0x14] = 0x99;   // another program writes into the range
    qtest::WriteHostFile(Host("a.bin"), theirs);

    Start({name});
    ASSERT_TRUE(OnScreen("A save of C:\\")) << ScreenText();
    EXPECT_TRUE(OnScreen("a.bin was cut short")) << ScreenText();
    EXPECT_TRUE(OnScreen("nothing was restored")) << ScreenText();
    EXPECT_FALSE(OnScreen("Cancel"));
    Enter();
    EXPECT_EQ(ReadHost("a.bin"), theirs);
    Quit();
    Start({name});
    EXPECT_FALSE(OnScreen("was cut short")) << "told once";
    Quit();
    EXPECT_EQ(ReadHost("a.bin"), theirs);
}

// ---------------------------------------------------------------- Backspace
using Backspace = Saving;

TEST_F(Backspace, TakesBackTypedBytesInBothColumnsOneAtATime) {
    const std::string name = MakeFile("a.bin", Pattern(100));
    Start({name});
    ToggleMode();
    Type("4142");                                  // bytes 0 and 1 in the hex column
    ClickCell(59 + 2, kFirstHexRow);               // byte 2 in the text column
    Type("xy");
    // Two bytes typed as digits and two as characters leave the cursor behind byte 3.
    EXPECT_EQ(editor.cursor, 4);
    EXPECT_EQ(HexOf(Row(kFirstHexRow)).substr(0, 24), "00000000  41 42 78 79 04");

    // One press restores the byte before the cursor and moves onto it: byte 3 goes from 79 back to
    // 03.
    Key(VK_BACK, 8);
    EXPECT_EQ(editor.cursor, 3);
    EXPECT_EQ(HexOf(Row(kFirstHexRow)).substr(0, 24), "00000000  41 42 78 03 04");
    Key(VK_BACK, 8);
    Key(VK_BACK, 8);
    EXPECT_EQ(editor.cursor, 1);
    // Byte 0 still holds 41 after three presses, so the file counts as changed until the fourth.
    EXPECT_EQ(editor.modified, 1);
    Key(VK_BACK, 8);
    EXPECT_EQ(editor.cursor, 0);
    EXPECT_EQ(editor.modified, 0) << "every typed byte is taken back";
    EXPECT_EQ(HexOf(Row(kFirstHexRow)).substr(0, 24), "00000000  00 01 02 03 04");
    Key(VK_BACK, 8);   // nothing left
    EXPECT_EQ(editor.cursor, 0);

    // With the edits gone, leaving edit mode has nothing to ask about.
    ToggleMode();
    EXPECT_FALSE(OnScreen("Do you want to save the changes?")) << ScreenText();
    EXPECT_EQ(ReadHost("a.bin"), Pattern(100));
    Quit();
}

// Each Backspace takes back one keystroke: a pending high digit alone,
// else the newest whole byte, to its value just before that keystroke.
TEST_F(Backspace, TakesBackOneKeystrokeToTheValueBeforeIt) {
    auto type = [this](const char* text) { return [this, text] { Type(text); }; };
    auto back = [this] { Key(VK_BACK, 8); };
    auto clickByte0 = [this] { ClickCell(10, kFirstHexRow); };
    auto clickText0 = [this] { ClickCell(59, kFirstHexRow); };
    struct Case {
        const char* what;
        std::vector<std::function<void()>> steps;
        const char* row;   // the first bytes of the first line after them
        FileOffset cursor;
        int nibble, modified;
    } cases[] = {
        {"a pending high digit alone", {type("414"), back}, "00000000  41 01 02", 1, 0, 1},
        {"then the byte before it", {type("414"), back, back}, "00000000  00 01 02", 0, 0, 0},
        {"a byte typed twice goes back to its first typing", {type("12"), clickByte0, type("34"), back},
         "00000000  12 01 02", 0, 0, 1},
        {"and then to the byte as read", {type("12"), clickByte0, type("34"), back, back}, "00000000  00 01 02", 0, 0,
         0},
        {"a digit alone", {type("9"), back}, "00000000  00 01 02", 0, 0, 0},
        {"typing a byte back to its value leaves it unmodified", {type("41"), clickByte0, type("00"), back},
         "00000000  41 01 02", 0, 0, 1},
        {"characters, one at a time", {clickText0, type("ab"), back}, "00000000  61 01 02", 1, 0, 1},
        {"nothing left: nothing changes", {type("41"), back, back}, "00000000  00 01 02", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start({MakeFile("a.bin", Pattern(100))});
        ToggleMode();
        for (const auto& step : c.steps) step();
        EXPECT_EQ(HexOf(Row(kFirstHexRow)).substr(0, 18), c.row) << ScreenText();
        EXPECT_EQ(editor.cursor, c.cursor);
        EXPECT_EQ(editor.nibble, c.nibble);
        EXPECT_EQ(editor.modified, c.modified);
        ToggleMode();
        if (OnScreen("Do you want to save the changes?")) Esc();
        Quit();
        EXPECT_EQ(ReadHost("a.bin"), Pattern(100));
    }
}

TEST_F(Backspace, WalksBackAcrossALineAndStopsAtTheLastSave) {
    const std::string name = MakeFile("a.bin", Pattern(100));
    Start({name});
    ToggleMode();
    ClickCell(10 + 3 * 15, kFirstHexRow);   // the last byte of the first line
    // The second byte falls on the next line, so this run crosses the line boundary.
    Type("aabb");                           // bytes 15 and 16
    ToggleMode();
    Enter();                                // saved
    ToggleMode();
    ClickCell(10 + 3 * 14, kFirstHexRow);
    Type("ccddee");                         // bytes 14, 15, 16
    EXPECT_EQ(editor.cursor, 17);
    // The first press restores byte 16 to bb and the second byte 15 to aa, the values from the
    // save and not the pattern's 10 and 0f.
    Key(VK_BACK, 8);
    Key(VK_BACK, 8);
    EXPECT_EQ(editor.cursor, 15);
    EXPECT_EQ(HexOf(Row(kFirstHexRow)).substr(52, 5), "cc aa") << "back to the byte as saved";
    EXPECT_EQ(HexOf(Row(kFirstHexRow + 1)).substr(0, 13), "00000010  bb ");
    Key(VK_BACK, 8);
    // The third press has restored byte 14 to 0e. This fourth one finds nothing typed since the
    // save, so the cursor stays at 14 and aa remains.
    Key(VK_BACK, 8);   // the bytes saved before are not taken back
    EXPECT_EQ(editor.cursor, 14);
    EXPECT_EQ(editor.modified, 0);
    EXPECT_EQ(HexOf(Row(kFirstHexRow)).substr(49, 8), "0d 0e aa");
    Quit();
    std::vector<uint8_t> expected = Pattern(100);
    expected[15] = 0xAA;
    expected[16] = 0xBB;
    EXPECT_EQ(ReadHost("a.bin"), expected);
}

TEST_F(Backspace, TheViewFollowsTheCursorBack) {
    Start({MakeFile("a.bin", Pattern(2000))}, 100, 10);
    ToggleMode();
    // 256 digits make 128 bytes, which is more lines than a window 10 rows high can show below its
    // three top rows.
    Type(std::string(2 * 16 * 8, '7'));   // eight lines of bytes: the view scrolls down
    ASSERT_GT(editor.topLine, 0);
    // One press for each of the 128 bytes. They are queued together and worked off in a single
    // Idle, so the view has to follow the cursor through the whole run.
    for (int i = 0; i < 16 * 8; ++i) driver().pushKey(VK_BACK, 8);
    Idle();
    EXPECT_EQ(editor.cursor, 0);
    EXPECT_EQ(editor.topLine, 0);
    EXPECT_EQ(editor.modified, 0);
    EXPECT_EQ(HexOf(Row(kFirstHexRow)).substr(0, 15), "00000000  00 01") << ScreenText();
    Quit();
}

}  // namespace
}  // namespace quillon_test
