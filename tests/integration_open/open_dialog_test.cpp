// The open-file dialog on the whole program: browsing by mouse and keys,
// hidden files, drives, both name families, and what gets opened.
#include "integration_search/ui_driver.h"

#include <sys/stat.h>

#include <cstring>

#include "integration_open/child_process.h"
#include "platform/directory_services.h"
#include "system/dos/host_dos.h"

namespace {

// Gives the program's own idea of the current directory, in DOS form with its drive letter, so it
// can be compared with DosPath() or with a text such as D:\. The buffer starts zeroed, so a call
// that writes nothing yields an empty string.
std::string CurrentDirectory() {
    char text[256] = {};
    LongGetCurrentDirectory(text);
    return text;
}

// Maps a host path to the C: path the program reports for it, with the host's root as the root of
// C:. For example /tmp/t/subdir1 becomes C:\tmp\t\subdir1.
std::string DosPath(const std::string& host) {
    std::string dos = "C:" + host;
    for (char& c : dos)
        if (c == '/') c = '\\';
    return dos;
}

// Counts matches row by row, so a text broken across two rows is not found. A selected file gives
// 2, once in the list and once in the name field, which is how the tests see that a click filled
// the field.
int Count(const ui::HeadlessDriver& driver, const std::string& text) {
    int count = 0;
    for (int y = 0; y < driver.screen().height(); ++y)
        for (size_t at = driver.row(y).find(text); at != std::string::npos;
             at = driver.row(y).find(text, at + 1))
            ++count;
    return count;
}

// Fixture with a tree holding one of each kind of entry the dialog treats differently. SetUp makes
// the tree current but starts no session: a test first installs drives or sets the environment,
// then calls Start(), and only then may use driver() and the helpers built on it.
class OpenDialog : public testing::Test {
protected:
    void SetUp() override {
        dir_.Write("alpha.bin", "alpha");
        dir_.Write("beta.bin", "beta!");
        dir_.Write(".secret", "s");
        // A FIFO is neither a regular file nor a directory; the list shows it only together with
        // the hidden files.
        mkfifo((dir_.path() + "/pipe1").c_str(), 0644);
        dir_.Mkdir("subdir1");
        dir_.Write("subdir1/inner.bin", "inner");
        dir_.Mkdir(".hiddendir");
        dir_.Mkdir("x&y");
        dir_.Write("Long File Name.data", "long");
        dir_.Mkdir("Long Directory");
        // The dialog lists the process's current directory, so this has to happen before Start().
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override {
        // The members outlive TearDown, so the process leaves the test directory before dir_ is
        // destroyed.
        if (chdir("/") != 0) ADD_FAILURE();
        // The environment belongs to the whole process: left set, the variable would give the
        // tests that follow 8.3 names.
        unsetenv("QUILLON_WINVER");
    }
    // Started without a file: the dialog comes up at once.
    void Start() {
        ui_ = std::make_unique<ui::Session>(std::vector<std::string>{"quillon"});
        ASSERT_TRUE(DialogUp()) << ui::Screen(driver());
    }
    ui::HeadlessDriver& driver() { return ui_->driver(); }
    bool DialogUp() { return ui::OnScreen(driver(), "Open file"); }
    // Rows below the dialog's caption hold no highlighted cell.
    bool NothingSelected() {
        // The result is used unchecked, so the dialog must be up when this is called.
        auto caption = ui::Find(driver(), "Open file");
        auto screen = driver().screen();
        for (int y = caption->y + 1; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (screen.at(x, y).bg == editor.highlightBackColor) return false;
        return true;
    }
    // A click that cannot be taken for the second half of a double click.
    bool ClickAlone(const std::string& text) {
        // Moves the driver's clock, so no real time passes. It matters where two clicks in a row
        // may hit the same spot, as when going up twice through "..".
        driver().advanceClock(1000);
        return ui_->Click(text);
    }
    // Makes D:, rooted at the test directory, current through the drive box.
    void EnterDriveD() {
        // The first click drops the list down from the box showing the current drive, the second
        // picks from it. C: must therefore be current, and D: installed before the session
        // started.
        ASSERT_TRUE(ui_->Click("[-c-]"));
        ASSERT_TRUE(ui_->Click("[-d-]"));
        // Drives are numbered from A: as 1, so C: is 3 and D: is 4.
        ASSERT_EQ(GetCurrentDrive(), 4);
    }

    // Runs the body as an ordinary user, for whom permissions apply.
    void AsOrdinaryUser(const std::function<void()>& body) {
        // The other user must be able to enter and list the directory, and to write to it, since
        // removing a subdirectory needs write permission on its parent.
        chmod(dir_.path().c_str(), 0777);
        // The body works on the child's copy of the fixture: its session, environment and
        // directory changes are gone when it ends, and ui_ stays null in the parent.
        bool passed = PassesInChild(body, true);
        EXPECT_TRUE(passed);
    }

    ui::TempDir dir_;
    // Declared after dir_ and so destroyed first: the session ends while its directory still
    // exists.
    std::unique_ptr<ui::Session> ui_;
};

TEST_F(OpenDialog, AClickOrAnArrowOnADirectoryEntersIt) {
    Start();
    EXPECT_FALSE(ui::OnScreen(driver(), "inner.bin"));
    ASSERT_TRUE(ui_->Click("subdir1"));
    EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path() + "/subdir1"));
    EXPECT_TRUE(ui::OnScreen(driver(), "inner.bin"));
    EXPECT_FALSE(ui::OnScreen(driver(), "alpha.bin"));
    // Nothing may stay selected after entering, so that one Down reaches the first entry and not
    // the one after it.
    EXPECT_TRUE(NothingSelected());
    // The directory list keeps the focus; Down selects its first entry, "..".
    ui_->Key(VK_DOWN);
    EXPECT_TRUE(ui::OnScreen(driver(), "alpha.bin"));
    EXPECT_FALSE(ui::OnScreen(driver(), "inner.bin"));
    EXPECT_TRUE(NothingSelected());
}

TEST_F(OpenDialog, DotDotGoesUpAndTheRootHasNone) {
    // With the test directory as the root of a drive, the test can stand in a root whose contents
    // it knows.
    qsys::dos::InstallDrive('D', dir_.path());
    Start();
    EnterDriveD();
    EXPECT_EQ(CurrentDirectory(), "D:\\");
    EXPECT_TRUE(ui::OnScreen(driver(), "D:\\"));
    EXPECT_FALSE(ui::OnScreen(driver(), ".."));
    ASSERT_TRUE(ui_->Click("subdir1"));
    EXPECT_TRUE(ui::OnScreen(driver(), "D:\\subdir1\\"));
    ASSERT_TRUE(ui_->Click(".."));
    EXPECT_EQ(CurrentDirectory(), "D:\\");
}

TEST_F(OpenDialog, ClicksOnAFileOnlyFillTheNameAndEnterOpensIt) {
    Start();
    ASSERT_TRUE(ui_->Click("beta.bin"));
    EXPECT_EQ(Count(driver(), "beta.bin"), 2);   // the list and the name field
    // Looked up while the name stands on the screen once, so the spot is surely the one in the
    // list.
    auto inList = ui::Find(driver(), "alpha.bin");
    ASSERT_TRUE(inList);
    driver().pushDoubleClick(inList->x, inList->y);
    ui_->Idle();
    EXPECT_TRUE(DialogUp());
    EXPECT_EQ(Count(driver(), "alpha.bin"), 2);
    EXPECT_LE(editor.fileHandle, 0);   // no file open
    EXPECT_EQ(editor.fileName[0], '\0');
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_FALSE(DialogUp());
    EXPECT_STREQ(editor.fileName, "alpha.bin");
    EXPECT_EQ(editor.fileSize, 5);
}

TEST_F(OpenDialog, EscCopiesTheSelectedNameOrDoesNothing) {
    Start();
    ui_->Key(VK_ESCAPE);
    EXPECT_TRUE(DialogUp());
    ASSERT_TRUE(ui_->Click("beta.bin"));
    ui_->Alt('n');   // back to the name field
    // One for each of the 8 characters of beta.bin, enough to empty the field.
    for (int i = 0; i < 8; ++i) ui_->Key(VK_BACK);
    ui_->Type("zzz");
    ASSERT_TRUE(ui::OnScreen(driver(), "zzz"));
    ui_->Key(VK_ESCAPE);
    EXPECT_TRUE(DialogUp());
    EXPECT_FALSE(ui::OnScreen(driver(), "zzz"));
    EXPECT_EQ(Count(driver(), "beta.bin"), 2);
}

TEST_F(OpenDialog, TheHiddenBoxChangesOnlyTheFileList) {
    Start();
    auto hiddenShown = [&] { return ui::OnScreen(driver(), ".secret") && ui::OnScreen(driver(), "pipe1"); };
    EXPECT_FALSE(ui::OnScreen(driver(), ".secret"));
    EXPECT_FALSE(ui::OnScreen(driver(), "pipe1"));
    ui_->Alt('h');
    EXPECT_TRUE(hiddenShown()) << ui::Screen(driver());
    EXPECT_EQ(editor.showHidden, 1);
    // The directory list ignores the box, so a hidden directory stays out even now.
    EXPECT_FALSE(ui::OnScreen(driver(), ".hiddendir"));
    EXPECT_TRUE(ui::OnScreen(driver(), "subdir1"));
    ui_->Alt('h');
    // Each name is checked by itself: hiddenShown() is already false when just one of the two has
    // gone.
    EXPECT_FALSE(ui::OnScreen(driver(), ".secret"));
    EXPECT_FALSE(ui::OnScreen(driver(), "pipe1"));
    EXPECT_EQ(editor.showHidden, 0);
}

TEST_F(OpenDialog, AVanishedDriveIsNotChosen) {
    qsys::dos::InstallDrive('D', dir_.path());
    Start();
    ASSERT_TRUE(ui::OnScreen(driver(), "[-c-]"));
    // Removed after the dialog filled its drive box, so [-d-] can still be picked although no
    // drive is behind it.
    qsys::dos::RemoveDrive('D');
    ASSERT_TRUE(ui_->Click("[-c-]"));
    ASSERT_TRUE(ui_->Click("[-d-]"));
    EXPECT_EQ(GetCurrentDrive(), 3);
    EXPECT_TRUE(ui::OnScreen(driver(), "[-c-]"));
    EXPECT_TRUE(ui::OnScreen(driver(), "alpha.bin"));
}

TEST_F(OpenDialog, TheNextDialogStartsWhereTheUserLeft) {
    Start();
    ASSERT_TRUE(ui_->Click("subdir1"));
    ASSERT_TRUE(ui_->Click("Cancel"));
    EXPECT_FALSE(DialogUp());
    EXPECT_EQ(editor.chosenFileName[0], '\0');
    EXPECT_LE(editor.fileHandle, 0);   // no file open
    EXPECT_EQ(editor.fileName[0], '\0');
    // Cancel discards the name but not the change of directory, so the new dialog lists subdir1.
    ui_->Menu('f', 'o');
    ASSERT_TRUE(DialogUp());
    EXPECT_TRUE(ui::OnScreen(driver(), "inner.bin"));
}

TEST_F(OpenDialog, APathWithAnAmpersandShowsIt) {
    qsys::dos::InstallDrive('D', dir_.path());
    Start();
    EnterDriveD();
    ASSERT_TRUE(ui_->Click("x&y"));
    // In a Windows label an ampersand marks the mnemonic and is not drawn; taken that way, the
    // path would read D:\xy\.
    EXPECT_TRUE(ui::OnScreen(driver(), "D:\\x&y\\")) << ui::Screen(driver());
}

TEST_F(OpenDialog, LongNamesShowTheLongNamesAndPath) {
    qsys::dos::InstallDrive('D', dir_.path());
    Start();
    EnterDriveD();
    EXPECT_TRUE(ui::OnScreen(driver(), "Long File Name.data"));
    EXPECT_TRUE(ui::OnScreen(driver(), "alpha.bin"));
    ASSERT_TRUE(ui_->Click("Long Directory"));
    EXPECT_TRUE(ui::OnScreen(driver(), "D:\\Long Directory\\"));
}

TEST_F(OpenDialog, ShortNamesOnTheOldSystem) {
    // Set before the session starts, which then comes up with editor.longNames at 0.
    setenv("QUILLON_WINVER", "3.10", 1);
    qsys::dos::InstallDrive('D', dir_.path());
    Start();
    ASSERT_EQ(editor.longNames, 0);
    EnterDriveD();
    EXPECT_TRUE(ui::OnScreen(driver(), "ALPHA.BIN"));
    // The spaces go, the base is cut to six letters plus ~1 and the extension to three: Long File
    // Name.data becomes LONGFI~1.DAT. Names that already fit, such as alpha.bin, are just put in
    // upper case.
    EXPECT_TRUE(ui::OnScreen(driver(), "LONGFI~1.DAT")) << ui::Screen(driver());
    EXPECT_FALSE(ui::OnScreen(driver(), "alpha.bin"));
    ASSERT_TRUE(ui_->Click("LONGDI~1"));
    EXPECT_TRUE(ui::OnScreen(driver(), "D:\\LONGDI~1\\")) << ui::Screen(driver());
}

TEST_F(OpenDialog, ATypedNameIsCutAt255Characters) {
    // 251 letters and .bin make exactly 255. With "tail" 259 characters are typed, and the file is
    // found only if the last four are dropped.
    const std::string name255 = std::string(251, 'n') + ".bin";
    dir_.Write(name255, "x");
    Start();
    ui_->Type(name255 + "tail");
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_EQ(strlen(editor.chosenFileName), 255u);
    EXPECT_EQ(std::string(editor.fileName), name255);
    EXPECT_EQ(editor.fileSize, 1);
}

TEST_F(OpenDialog, FilesAreListedOnlyWhileTheDirectoryAndPatternFit) {
    // Current-directory texts of 251 (D:\ and a), 252 (b), 203 (c) and 304
    // characters (c\d): only a text of at most 251 leaves room for the
    // backslash, *.* and the NUL.
    const std::string a(248, 'a'), b(249, 'b'), c(200, 'c'), d(100, 'd');
    // The order matters: c has to exist before c/d can be made in it.
    for (const std::string& sub : {a, b, c, c + "/" + d}) {
        dir_.Mkdir(sub);
        dir_.Write(sub + "/in.bin", "in");
    }
    qsys::dos::InstallDrive('D', dir_.path());
    // Done before Start(), so that the dialog already opens in the 304-character directory.
    ASSERT_EQ(SelectDrive(4), 0);
    ASSERT_EQ(LongChangeDirectory(c.c_str()), 0);
    ASSERT_EQ(LongChangeDirectory(d.c_str()), 0);
    Start();
    // Too deep to be read: no files at all, not those of another directory.
    EXPECT_FALSE(ui::OnScreen(driver(), "in.bin"));
    EXPECT_FALSE(ui::OnScreen(driver(), "alpha.bin"));
    ASSERT_TRUE(ui_->Click(".."));
    EXPECT_TRUE(ui::OnScreen(driver(), "in.bin"));
    ASSERT_TRUE(ClickAlone(".."));
    // The list shows just the beginning of so long a name, so the click looks for its first ten
    // letters.
    ASSERT_TRUE(ClickAlone(a.substr(0, 10)));
    // 251 characters, a backslash, *.* and the NUL fill 256 exactly; b below needs 257.
    EXPECT_TRUE(ui::OnScreen(driver(), "in.bin"));
    ASSERT_TRUE(ClickAlone(".."));
    ASSERT_TRUE(ClickAlone(b.substr(0, 10)));
    EXPECT_FALSE(ui::OnScreen(driver(), "in.bin"));
    // The root of D: has no "..", so this proves that b was entered and merely its files are
    // missing.
    EXPECT_TRUE(ui::OnScreen(driver(), ".."));
}

TEST_F(OpenDialog, AnEmptyNameOpensNothing) {
    Start();
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_FALSE(DialogUp());
    EXPECT_LE(editor.fileHandle, 0);   // no file open
    EXPECT_EQ(editor.fileName[0], '\0');

    // With a file open, an empty result keeps it.
    ui_->Menu('f', 'o');
    ui_->Type("alpha.bin");
    ui_->Key(VK_RETURN, U'\r');
    ASSERT_STREQ(editor.fileName, "alpha.bin");
    ui_->Menu('f', 'o');
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_STREQ(editor.fileName, "alpha.bin");
    EXPECT_GT(editor.fileHandle, 0);
}

TEST_F(OpenDialog, ADirectoryThatCannotBeListedIsNotEnteredAndTrapsNothing) {
    // Mode 0000 does not stop root, hence the ordinary user below.
    chmod(dir_.Mkdir("closed").c_str(), 0000);
    AsOrdinaryUser([&] {
        Start();
        ASSERT_TRUE(ClickAlone("closed"));
        EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path()));
        EXPECT_TRUE(ui::OnScreen(driver(), "alpha.bin"));
        EXPECT_TRUE(ui::OnScreen(driver(), ".."));
        ASSERT_TRUE(ui_->Click("Cancel"));
        ui_->Menu('f', 'o');
        EXPECT_TRUE(ui::OnScreen(driver(), "alpha.bin")) << ui::Screen(driver());
    });
}

TEST_F(OpenDialog, ACurrentDirectoryRemovedMeanwhileFallsBackToTheNearestParent) {
    for (const char* version : {"", "3.10"}) {
        SCOPED_TRACE(version[0] ? "8.3 names" : "long names");
        // Upper-case names of at most eight letters are alike in both name families, so the same
        // clicks and paths serve both rounds. The open mode lets the ordinary user remove DEEPER
        // from it.
        chmod(dir_.Mkdir("GONE").c_str(), 0777);
        dir_.Mkdir("GONE/DEEPER");
        AsOrdinaryUser([&] {
            // Set in the child, so it does not carry over to the parent.
            if (version[0]) setenv("QUILLON_WINVER", version, 1);
            Start();
            ASSERT_TRUE(ClickAlone("GONE"));
            ASSERT_TRUE(ClickAlone("DEEPER"));
            ASSERT_EQ(CurrentDirectory(), DosPath(dir_.path() + "/GONE/DEEPER"));
            // Another program removes both while the dialog is in the inner one.
            ASSERT_EQ(rmdir((dir_.path() + "/GONE/DEEPER").c_str()), 0);
            // The inner directory had to go first, as rmdir takes only an empty one.
            ASSERT_EQ(rmdir((dir_.path() + "/GONE").c_str()), 0);
            ASSERT_TRUE(ui_->Click("Cancel"));
            ui_->Menu('f', 'o');
            // Both GONE\DEEPER and GONE are missing, so the nearest parent left is two levels up.
            EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path()));
            EXPECT_TRUE(ui::OnScreen(driver(), version[0] ? "ALPHA.BIN" : "alpha.bin")) << ui::Screen(driver());
            EXPECT_TRUE(ui::OnScreen(driver(), version[0] ? "SUBDIR1" : "subdir1"));
        });
    }
}

TEST_F(OpenDialog, ADoubleClickOnADirectoryEntersItOnce) {
    dir_.Mkdir("deep");
    dir_.Mkdir("deep/middle");
    dir_.Mkdir("deep/middle/low");
    AsOrdinaryUser([&] {
        Start();
        ASSERT_TRUE(ClickAlone("deep"));
        ASSERT_TRUE(ClickAlone("middle"));
        ASSERT_EQ(CurrentDirectory(), DosPath(dir_.path() + "/deep/middle"));
        // ".." heads both lists: the second click lands on the new list's "..".
        auto up = ui::Find(driver(), "..");
        ASSERT_TRUE(up);
        driver().advanceClock(1000);
        driver().pushDoubleClick(up->x, up->y);
        ui_->Idle();
        // Had both clicks counted, the dialog would have gone up twice, to the test directory
        // itself.
        EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path() + "/deep"));
        EXPECT_TRUE(NothingSelected());
    });
}

}  // namespace
