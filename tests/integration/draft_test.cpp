// Edits pending when the program ends without a save are kept in a draft
// and offered back at the next opening, never written into the file
// without the save question; a save or an explicit discard drops them.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "session.h"

namespace quillon_test {
namespace {

constexpr int kFirstHexRow = 3;

std::string HexOf(const std::string& row) { return row.size() >= 57 ? row.substr(0, 57) : row; }

class Drafts : public ProgramSession {
protected:
    const std::vector<uint8_t> original = Pattern(3000);
    std::string name;

    void SetUp() override {
        ProgramSession::SetUp();
        name = MakeFile("a.bin", original);
    }
    // A run that types 41 over byte 0x21 and 'z' over byte 0x22, waits
    // for the draft to be written, then dies without a word.
    void TypeAndDie() {
        session.reset();   // the child must not inherit a session's thread
        pid_t child = fork();
        if (child == 0) {
            Start({name});
            ToggleMode();
            ClickCell(10 + 3 * 1, kFirstHexRow + 2);
            Type("41");
            ClickCell(59 + 2, kFirstHexRow + 2);
            Type("z");
            Idle();   // a second passes on the program's clock
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        ASSERT_EQ(ReadHost("a.bin"), original) << "nothing typed reaches the file unsaved";
    }
    std::vector<std::string> Drafted() {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& e : std::filesystem::directory_iterator(Host("state/quillon"), error))
            if (e.path().extension() == ".draft") found.push_back(e.path());
        return found;
    }
    void Quit() {
        AltF4();
        if (OnScreen("Are you sure you want to quit?")) Enter();
        if (OnScreen("Do you want to save the changes?")) Esc();
        int code = -1;
        ASSERT_TRUE(WaitExit(&code));
    }
};

TEST_F(Drafts, TheNextOpeningPutsThemBackAsPendingEdits) {
    TypeAndDie();
    Start({name});
    ASSERT_TRUE(OnScreen("Unsaved changes to 2 bytes from 20")) << ScreenText();
    EXPECT_TRUE(OnScreen("Put them back?")) << ScreenText();
    EXPECT_NE(Row(0).find("a.bin (3,000 bytes)"), std::string::npos) << Row(0);
    EXPECT_TRUE(OnScreen("00000000  00 01 02")) << "the page stands behind the question: " << ScreenText();
    Enter();
    EXPECT_EQ(editor.editMode, 1) << ScreenText();
    EXPECT_EQ(editor.cursor, 0x21);
    EXPECT_EQ(editor.modified, 1);
    EXPECT_EQ(HexOf(Row(kFirstHexRow + 2)).substr(0, 18), "00000020  20 41 7a") << ScreenText();
    EXPECT_EQ(ReadHost("a.bin"), original) << "put back, not written";

    Key(VK_BACK, 8);   // each kept byte is a keystroke to take back
    EXPECT_EQ(HexOf(Row(kFirstHexRow + 2)).substr(0, 18), "00000020  20 41 22") << ScreenText();
    ToggleMode();
    ASSERT_TRUE(OnScreen("Do you want to save the changes?")) << ScreenText();
    Enter();
    std::vector<uint8_t> saved = original;
    saved[0x21] = 0x41;
    EXPECT_EQ(ReadHost("a.bin"), saved);
    EXPECT_TRUE(Drafted().empty()) << "a save drops the draft";
    Quit();
    Start({name});
    EXPECT_FALSE(OnScreen("Unsaved changes")) << ScreenText();
    Quit();
}

TEST_F(Drafts, CancelDropsThem) {
    TypeAndDie();
    Start({name});
    ASSERT_TRUE(OnScreen("Put them back?")) << ScreenText();
    Esc();
    EXPECT_EQ(editor.editMode, 0);
    EXPECT_EQ(editor.modified, 0);
    EXPECT_TRUE(Drafted().empty());
    Quit();
    Start({name});
    EXPECT_FALSE(OnScreen("Unsaved changes")) << ScreenText();
    Quit();
    EXPECT_EQ(ReadHost("a.bin"), original);
}

TEST_F(Drafts, ADraftTheFileNoLongerFitsIsNotOffered) {
    TypeAndDie();
    std::vector<uint8_t> theirs = original;
    theirs[0x22] = 0x99;   // another program wrote over a kept byte
    qtest::WriteHostFile(Host("a.bin"), theirs);
    Start({name});
    EXPECT_FALSE(OnScreen("Unsaved changes")) << ScreenText();
    EXPECT_TRUE(Drafted().empty());
    Quit();
    EXPECT_EQ(ReadHost("a.bin"), theirs);
}

TEST_F(Drafts, DiscardingOnTheSaveQuestionDropsThem) {
    Start({name});
    ToggleMode();
    Type("41");
    Idle();
    ASSERT_EQ(Drafted().size(), 1u) << "written within a second";
    ToggleMode();
    ASSERT_TRUE(OnScreen("Do you want to save the changes?"));
    Esc();
    EXPECT_TRUE(Drafted().empty());
    // Changes all taken back leave nothing to keep either.
    ToggleMode();
    Type("41");
    Idle();
    ASSERT_EQ(Drafted().size(), 1u);
    Key(VK_BACK, 8);
    Idle();
    EXPECT_TRUE(Drafted().empty());
    Quit();
    EXPECT_EQ(ReadHost("a.bin"), original);
}

// A second run on the file while the first still keeps its draft: what it
// types is kept as soon as the first run has gone, not lost.
TEST_F(Drafts, ARunThatCouldNotKeepItsDraftKeepsItOnceItCan) {
    TypeAndDie();   // the draft is on disk; a run holding it stands for one still editing
    const std::vector<std::string> drafted = Drafted();
    ASSERT_EQ(drafted.size(), 1u);
    session.reset();
    pid_t child = fork();
    if (child == 0) {
        int held = open(drafted[0].c_str(), O_RDWR);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (held < 0 || fcntl(held, F_OFD_SETLK, &whole) != 0) _exit(2);
        Start({name});
        if (OnScreen("Unsaved changes")) _exit(3);   // still that run's own
        ToggleMode();
        ClickCell(10 + 3 * 5, kFirstHexRow + 4);   // byte 0x45
        driver().setAutoClock(false);
        Type("ee");
        driver().advanceClock(1000);   // the draft's write finds it kept
        Idle();
        close(held);   // the first run ends
        driver().advanceClock(1000);
        Idle();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    Start({name});
    ASSERT_TRUE(OnScreen("Unsaved changes to 1 byte from")) << ScreenText();
    Enter();
    EXPECT_EQ(editor.cursor, 0x45);
    EXPECT_EQ(HexOf(Row(kFirstHexRow + 4)).substr(0, 27), "00000040  40 41 42 43 44 ee") << ScreenText();
    Quit();
    EXPECT_EQ(ReadHost("a.bin"), original);
}

}  // namespace
}  // namespace quillon_test
