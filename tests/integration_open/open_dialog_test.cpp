// The open-file dialog on the whole program: browsing by mouse and keys,
// hidden files, drives, both name families, and what gets opened.
#include "integration_search/ui_driver.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "integration_open/child_process.h"
#include "platform/directory_services.h"
#include "system/dos/host_dos.h"

namespace {

// The buffer starts zeroed, so the result is an empty string if the call writes nothing. It holds
// 256 characters, which is enough for the short trees here; the test with a deeper directory
// passes a larger buffer and its size instead.
std::string CurrentDirectory() {
    char text[256] = {};
    LongGetCurrentDirectory(text);
    return text;
}

// Drive C: stands for the host's root, so a host path turns into a DOS path by a prefix and turned
// slashes: "/tmp/t/subdir1" gives "C:\tmp\t\subdir1". Pass an absolute host path, or the result
// lacks the backslash after the colon.
std::string DosPath(const std::string& host) {
    std::string dos = "C:" + host;
    for (char& c : dos)
        if (c == '/') c = '\\';
    return dos;
}

// Counts row by row, so a text broken across two rows is not found. The search resumes one byte
// after each match, so overlapping matches count too. The tests use it to tell a name that stands
// in the file list alone (1) from one that has also reached the name field (2).
int Count(const ui::HeadlessDriver& driver, const std::string& text) {
    int count = 0;
    for (int y = 0; y < driver.screen().height(); ++y)
        for (size_t at = driver.row(y).find(text); at != std::string::npos;
             at = driver.row(y).find(text, at + 1))
            ++count;
    return count;
}

// SetUp builds the tree and makes it the current directory; a test then adds its own files, drives
// or QUILLON_WINVER, and Start() brings up the program, which sees what was prepared before.
// Checks read both the headless screen and the program's global editor state. Tests that depend on
// permissions or on a removed start directory run this sequence in a child process.
class OpenDialog : public testing::Test {
protected:
    void SetUp() override {
        dir_.Write("alpha.bin", "alpha");
        dir_.Write("beta.bin", "beta!");
        dir_.Write(".secret", "s");
        // A FIFO exists but is no regular file: the list shows it only with hidden files, and
        // opening it must be refused.
        mkfifo((dir_.path() + "/pipe1").c_str(), 0644);
        dir_.Mkdir("subdir1");
        dir_.Write("subdir1/inner.bin", "inner");
        dir_.Mkdir(".hiddendir");
        dir_.Mkdir("x&y");
        dir_.Write("Long File Name.data", "long");
        dir_.Mkdir("Long Directory");
        // The session gets no file argument, so the dialog lists the process's current directory.
        // This has to happen before Start().
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override {
        // Leaves the test's tree, so that the process does not stay in a directory that is about
        // to go.
        if (chdir("/") != 0) ADD_FAILURE();
        // The variable may have been set in this very process, and without this line the following
        // tests would run with 8.3 names.
        unsetenv("QUILLON_WINVER");
    }
    // Started without a file: the dialog comes up at once.
    void Start() {
        // The one argument is the program's own name, which leaves no file to open.
        ui_ = std::make_unique<ui::Session>(std::vector<std::string>{"quillon"});
        ASSERT_TRUE(DialogUp()) << ui::Screen(driver());
    }
    ui::HeadlessDriver& driver() { return ui_->driver(); }
    bool DialogUp() { return ui::OnScreen(driver(), "Open file"); }
    // Rows below the dialog's caption hold no highlighted cell.
    bool NothingSelected() {
        // Call this with the dialog up: the position found is used without a check.
        auto caption = ui::Find(driver(), "Open file");
        auto screen = driver().screen();
        for (int y = caption->y + 1; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (screen.at(x, y).bg == editor.highlightBackColor) return false;
        return true;
    }
    // Enter in the dialog opens the file named, size bytes long.
    void EnterOpens(const char* name, int size) {
        // The name expected is the bare one, without its directory, even when the file was reached
        // through subdirectories.
        ui_->Key(VK_RETURN, U'\r');
        EXPECT_FALSE(DialogUp()) << name;
        EXPECT_STREQ(editor.fileName, name);
        EXPECT_EQ(editor.fileSize, size) << name;
    }
    // A click that cannot be taken for the second half of a double click.
    bool ClickAlone(const std::string& text) {
        // This moves the driver's simulated clock, so the test does not really wait.
        driver().advanceClock(1000);
        return ui_->Click(text);
    }
    // Makes D:, rooted at the test directory, current through the drive box.
    void EnterDriveD() {
        // The first click opens the drive box, which shows the current drive, and the second picks
        // from it. Drive D must have been installed beforehand, and C: must be current.
        ASSERT_TRUE(ui_->Click("[-c-]"));
        ASSERT_TRUE(ui_->Click("[-d-]"));
        // Drives are numbered from A = 1, so C is 3 and D is 4.
        ASSERT_EQ(GetCurrentDrive(), 4);
    }

    // Runs the body as an ordinary user, for whom permissions apply.
    void AsOrdinaryUser(const std::function<void()>& body) {
        // The ordinary user must be able to enter the tree and also create and remove entries at
        // its top, which takes write permission on the directory itself.
        chmod(dir_.path().c_str(), 0777);
        // The body works on a forked copy: the session it starts and its changes to the editor
        // state, the environment and the current directory end with the child. Changes to the tree
        // on disk remain for the parent.
        bool passed = PassesInChild(body, true);
        EXPECT_TRUE(passed);
    }

    // Members are destroyed in reverse order, so the session declared below ends before the
    // directory object does.
    ui::TempDir dir_;
    std::unique_ptr<ui::Session> ui_;
};

TEST_F(OpenDialog, AClickOnADirectoryEntersItAndArrowsOnlyMoveTheSelection) {
    Start();
    EXPECT_FALSE(ui::OnScreen(driver(), "inner.bin"));
    ASSERT_TRUE(ui_->Click("subdir1"));
    EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path() + "/subdir1"));
    EXPECT_TRUE(ui::OnScreen(driver(), "inner.bin"));
    EXPECT_FALSE(ui::OnScreen(driver(), "alpha.bin"));
    // Entering by mouse refills the lists and leaves no entry highlighted, so a further key press
    // starts from a clear state.
    EXPECT_TRUE(NothingSelected());
    // The directory list keeps the focus; Down selects "..", which stays.
    ui_->Key(VK_DOWN);
    EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path() + "/subdir1"));
    EXPECT_FALSE(NothingSelected());
    // Space acts on the selected entry, where the arrow key merely moved to it; here that is "..",
    // so the dialog goes up one level.
    ui_->Key(VK_SPACE, U' ');
    EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path()));
}

// From the keyboard alone: to the directory list, past "..", by first
// letters (a UTF-8 one too) and End, into the third subdirectory, and a
// file of it opened.
TEST_F(OpenDialog, TheKeyboardAloneWalksToAFileAndOpensIt) {
    for (const char* sub : {"sub2", "sub3", "\xCE\xA9mega"}) dir_.Mkdir(sub);
    dir_.Write("sub3/third.bin", "third");
    dir_.Write("\xCE\xA9mega/omega.bin", "o");
    Start();
    for (int i = 0; i < 4; ++i) ui_->Key(VK_TAB, U'\t');   // name, OK, Cancel, files, directories
    // These four keys move the selection about the directory list, and the typed letter then jumps
    // to the entry starting with it. The check after them shows that none of the moves entered a
    // directory; Return does that.
    ui_->Key(VK_HOME);
    ui_->Key(VK_END);
    ui_->Key(VK_DOWN);
    ui_->Key(VK_UP);
    ui_->Type("\xCE\xA9");
    EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path()));
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path() + "/\xCE\xA9mega"));
    ui_->Key(VK_HOME);   // ".."
    ui_->Key(VK_RETURN, U'\r');
    ASSERT_EQ(CurrentDirectory(), DosPath(dir_.path()));
    // "..", "Long Directory", "sub2", "sub3": s, then s again.
    ui_->Type("ss");
    // The second "s" moved on from "sub2" to the next entry with that letter, instead of searching
    // for names that start with "ss".
    ui_->Key(VK_RETURN, U'\r');
    ASSERT_EQ(CurrentDirectory(), DosPath(dir_.path() + "/sub3"));
    ui_->Key(VK_TAB, U'\t', qsys::display::ModShift);   // back to the files
    ui_->Key(VK_DOWN);
    // The file is the only one in the directory, so one Down selects it; the second occurrence is
    // the copy in the name field.
    EXPECT_EQ(Count(driver(), "third.bin"), 2);
    EnterOpens("third.bin", 5);
}

TEST_F(OpenDialog, ATypedDirectoryIsEnteredAndATypedPatternFilters) {
    Start();
    ui_->Type("subdir1");
    ui_->Key(VK_RETURN, U'\r');
    ASSERT_TRUE(DialogUp());
    EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path() + "/subdir1"));
    EXPECT_TRUE(ui::OnScreen(driver(), "inner.bin"));
    // A trailing slash and ".." are accepted in host style here, while the pattern further down
    // uses a backslash.
    ui_->Type("../");
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path()));
    ui_->Type("*.data");
    ui_->Key(VK_RETURN, U'\r');
    ASSERT_TRUE(DialogUp());
    EXPECT_TRUE(ui::OnScreen(driver(), "Long File Name.data"));
    EXPECT_FALSE(ui::OnScreen(driver(), "alpha.bin"));
    EXPECT_EQ(Count(driver(), "*.data"), 1);   // left in the name field
    // A pattern with a directory filters there; an absolute path with \ enters.
    for (int i = 0; i < 6; ++i) ui_->Key(VK_BACK);
    ui_->Type("subdir1\\*.b?n");
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path() + "/subdir1"));
    EXPECT_TRUE(ui::OnScreen(driver(), "inner.bin"));
    ui_->Type(DosPath(dir_.path()));
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path()));
    EXPECT_TRUE(DialogUp());
    // The exact name of a file with '*' opens it.
    dir_.Write("star*.bin", "star");
    ui_->Type("star*.bin");
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_FALSE(DialogUp());
    EXPECT_EQ(editor.fileSize, 4);
}

TEST_F(OpenDialog, ANameThatCannotBeOpenedKeepsTheOpenFile) {
    Start();
    ui_->Type("beta.bin");
    ui_->Key(VK_RETURN, U'\r');
    ASSERT_STREQ(editor.fileName, "beta.bin");
    // One name does not exist and the other exists but is a FIFO. A blocking open of a FIFO for
    // reading waits for a writer, so that case would hang the test if the program opened it that
    // way.
    for (const char* name : {"missing.bin", "pipe1"}) {
        SCOPED_TRACE(name);
        ui_->Menu('f', 'o');
        ui_->Type(name);
        ui_->Key(VK_RETURN, U'\r');
        EXPECT_FALSE(DialogUp());
        EXPECT_STREQ(editor.fileName, "beta.bin");
        EXPECT_GT(editor.fileHandle, 0);
        EXPECT_TRUE(ui::OnScreen(driver(), "beta.bin (5 bytes)"));
        // These are the bytes of "beta!" in hexadecimal, so the old contents are still displayed
        // and not just the old name in the caption.
        EXPECT_TRUE(ui::OnScreen(driver(), "62 65 74 61 21"));
        EXPECT_TRUE(ui::OnScreen(driver(), name[0] == 'm' ? "No such file" : "Not a regular file"))
            << ui::Screen(driver());
    }
}

TEST_F(OpenDialog, DotDotGoesUpAndTheRootHasNone) {
    // With the test directory as the root of D:, a drive's root can be checked with known
    // contents: ".." must be missing here and present one level down.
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
    auto inList = ui::Find(driver(), "alpha.bin");
    ASSERT_TRUE(inList);
    // The events are only queued here; Idle() lets the program handle them.
    driver().pushDoubleClick(inList->x, inList->y);
    ui_->Idle();
    EXPECT_TRUE(DialogUp());
    EXPECT_EQ(Count(driver(), "alpha.bin"), 2);
    EXPECT_LE(editor.fileHandle, 0);   // no file open
    EXPECT_EQ(editor.fileName[0], '\0');
    // The double click replaced "beta.bin" in the name field, so Enter opens the file clicked
    // last.
    EnterOpens("alpha.bin", 5);
}

TEST_F(OpenDialog, EscCopiesTheSelectedNameOrDoesNothing) {
    Start();
    // Nothing is selected yet, so there is no name to copy, and Esc does not close the dialog
    // either.
    ui_->Key(VK_ESCAPE);
    EXPECT_TRUE(DialogUp());
    ASSERT_TRUE(ui_->Click("beta.bin"));
    ui_->Alt('n');   // back to the name field
    // Eight presses delete the eight characters of "beta.bin" that the click put there.
    for (int i = 0; i < 8; ++i) ui_->Key(VK_BACK);
    ui_->Type("zzz");
    ASSERT_TRUE(ui::OnScreen(driver(), "zzz"));
    ui_->Key(VK_ESCAPE);
    EXPECT_TRUE(DialogUp());
    EXPECT_FALSE(ui::OnScreen(driver(), "zzz"));
    // The selection in the list outlived the typing, and Esc has put its name back: once in the
    // list, once in the field.
    EXPECT_EQ(Count(driver(), "beta.bin"), 2);
}

TEST_F(OpenDialog, TheHiddenBoxChangesOnlyTheFileList) {
    Start();
    // True when both are shown. The checks for hiding therefore test the two names separately,
    // since a negated result would also accept one of them still being visible.
    auto hiddenShown = [&] { return ui::OnScreen(driver(), ".secret") && ui::OnScreen(driver(), "pipe1"); };
    EXPECT_FALSE(ui::OnScreen(driver(), ".secret"));
    EXPECT_FALSE(ui::OnScreen(driver(), "pipe1"));
    ui_->Alt('h');
    EXPECT_TRUE(hiddenShown()) << ui::Screen(driver());
    EXPECT_EQ(editor.showHidden, 1);
    // Directories whose names start with a dot stay out of the directory list even with the box
    // checked.
    EXPECT_FALSE(ui::OnScreen(driver(), ".hiddendir"));
    EXPECT_TRUE(ui::OnScreen(driver(), "subdir1"));
    ui_->Alt('h');
    EXPECT_FALSE(ui::OnScreen(driver(), ".secret"));
    EXPECT_FALSE(ui::OnScreen(driver(), "pipe1"));
    EXPECT_EQ(editor.showHidden, 0);
}

TEST_F(OpenDialog, AVanishedDriveIsNotChosen) {
    qsys::dos::InstallDrive('D', dir_.path());
    Start();
    ASSERT_TRUE(ui::OnScreen(driver(), "[-c-]"));
    // The drive goes away after the dialog has filled its drive box, so the box still offers it
    // and the click below reaches a drive that no longer exists.
    qsys::dos::RemoveDrive('D');
    ASSERT_TRUE(ui_->Click("[-c-]"));
    ASSERT_TRUE(ui_->Click("[-d-]"));
    EXPECT_EQ(GetCurrentDrive(), 3);
    // The box must return to the drive that is really current, and the file list must stay filled.
    EXPECT_TRUE(ui::OnScreen(driver(), "[-c-]"));
    EXPECT_TRUE(ui::OnScreen(driver(), "alpha.bin"));
}

TEST_F(OpenDialog, TheNextDialogStartsWhereTheUserLeft) {
    Start();
    ASSERT_TRUE(ui_->Click("subdir1"));
    // Cancel discards the file name but not the change of directory, which the next dialog starts
    // from.
    ASSERT_TRUE(ui_->Click("Cancel"));
    EXPECT_FALSE(DialogUp());
    EXPECT_EQ(editor.chosenFileName[0], '\0');
    EXPECT_LE(editor.fileHandle, 0);   // no file open
    EXPECT_EQ(editor.fileName[0], '\0');
    ui_->Menu('f', 'o');
    ASSERT_TRUE(DialogUp());
    EXPECT_TRUE(ui::OnScreen(driver(), "inner.bin"));
}

TEST_F(OpenDialog, APathWithAnAmpersandShowsIt) {
    qsys::dos::InstallDrive('D', dir_.path());
    Start();
    EnterDriveD();
    // In Windows label text a single "&" marks the next character as a shortcut and is not drawn,
    // so an unescaped path would read "D:\xy\".
    ASSERT_TRUE(ui_->Click("x&y"));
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
    // This has to precede Start(), as the session picks its name family when it comes up.
    setenv("QUILLON_WINVER", "3.10", 1);
    qsys::dos::InstallDrive('D', dir_.path());
    Start();
    ASSERT_EQ(editor.longNames, 0);
    EnterDriveD();
    EXPECT_TRUE(ui::OnScreen(driver(), "ALPHA.BIN"));
    // The short form drops the blanks, keeps six characters, adds "~1" and cuts the extension to
    // three: "Long File Name.data" becomes LONGFI~1.DAT.
    EXPECT_TRUE(ui::OnScreen(driver(), "LONGFI~1.DAT")) << ui::Screen(driver());
    EXPECT_FALSE(ui::OnScreen(driver(), "alpha.bin"));
    ASSERT_TRUE(ui_->Click("LONGDI~1"));
    EXPECT_TRUE(ui::OnScreen(driver(), "D:\\LONGDI~1\\")) << ui::Screen(driver());
}

TEST_F(OpenDialog, ATypedNameIsCutAt255Characters) {
    // 251 + 4 = 255 characters, the longest file name common Linux file systems take. With "tail"
    // 259 are typed, and the last four must be dropped for the name to match.
    const std::string name255 = std::string(251, 'n') + ".bin";
    dir_.Write(name255, "x");
    Start();
    ui_->Type(name255 + "tail");
    ui_->Key(VK_RETURN, U'\r');
    EXPECT_EQ(strlen(editor.chosenFileName), 255u);
    EXPECT_EQ(std::string(editor.fileName), name255);
    EXPECT_EQ(editor.fileSize, 1);
}

TEST_F(OpenDialog, ADeepDirectoryListsItsFilesShowsItsPathCutAndKeepsItsPlace) {
    // D:\ and then 304 characters: more than a 256-character text holds.
    const std::string c(200, 'c'), d(100, 'd');
    dir_.Mkdir(c);
    dir_.Mkdir(c + "/" + d);
    dir_.Mkdir(c + "/" + d + "/e");
    dir_.Write(c + "/" + d + "/in.bin", "in");
    dir_.Write(c + "/" + d + "/e/deeper.bin", "deeper");
    qsys::dos::InstallDrive('D', dir_.path());
    ASSERT_EQ(SelectDrive(4), 0);
    // Goes down one name at a time, so that no single call is given the whole long path.
    ASSERT_EQ(LongChangeDirectory(c.c_str()), 0);
    ASSERT_EQ(LongChangeDirectory(d.c_str()), 0);
    Start();
    EXPECT_TRUE(ui::OnScreen(driver(), "in.bin")) << ui::Screen(driver());
    // The literal is split because a hex escape takes in all hex digits that follow it, and "d" is
    // one.
    EXPECT_EQ(Count(driver(), "D:\\\xE2\x80\xA6" "dddddd"), 1) << ui::Screen(driver());   // drive, "…", end
    ui_->Type("e\\deeper.bin");
    ui_->Key(VK_RETURN, U'\r');
    // The size tells the two files apart: "deeper" has 6 bytes, "in" has 2.
    EXPECT_EQ(editor.fileSize, 6);
    ui_->Menu('f', 'o');
    // This file lies beside "e", not in it: opening a file through a typed path with a directory
    // has not moved the dialog.
    EXPECT_TRUE(ui::OnScreen(driver(), "in.bin")) << ui::Screen(driver());
    char text[kLongestDirectoryText] = {};
    ASSERT_EQ(LongGetCurrentDirectory(text, sizeof text), 0);
    // The path has 3 + 200 + 1 + 100 = 304 characters, and must come back whole even though the
    // dialog shows it cut.
    EXPECT_EQ(std::string(text), "D:\\" + c + "\\" + d);
}

TEST_F(OpenDialog, APathTooLongToReadShowsItsDriveAndAnEllipsis) {
    qsys::dos::InstallDrive('D', dir_.path());
    ASSERT_EQ(SelectDrive(4), 0);
    std::string path;
    for (int level = 0; level < 5; ++level) {   // over 1,200 characters
        // Five names of 240 characters, made of "k" to "o", joined by four slashes: 1,204
        // characters below the root of D:.
        path += (level ? "/" : "") + std::string(240, char('k' + level));
        dir_.Mkdir(path);
        ASSERT_EQ(LongChangeDirectory(std::string(240, char('k' + level)).c_str()), 0);
    }
    dir_.Write(path + "/in.bin", "in");
    Start();
    EXPECT_TRUE(ui::OnScreen(driver(), "in.bin")) << ui::Screen(driver());
    // The blank after the last backslash shows that the text ends there, with no part of the
    // directory names. The files are listed all the same.
    EXPECT_EQ(Count(driver(), "D:\\\xE2\x80\xA6\\ "), 1) << ui::Screen(driver());
}

TEST_F(OpenDialog, NamesTooWideForTheListEndWithAnEllipsis) {
    const std::string wide = "a file name far too wide for the list.bin";
    dir_.Write(wide, "w");
    Start();
    EXPECT_FALSE(ui::OnScreen(driver(), wide));
    EXPECT_TRUE(ui::OnScreen(driver(), wide.substr(0, 20)));
    auto shown = ui::Find(driver(), wide.substr(0, 20));
    ASSERT_TRUE(shown);
    std::string row = driver().row(shown->y);
    // The ellipsis is looked for from the name's start on, so that one further left in the row is
    // not taken for it. The test does not fix the list's width: it requires that at least 20
    // characters fit and that what stands before the ellipsis is the name's true beginning.
    size_t start = row.find(wide.substr(0, 20)), cut = row.find("\xE2\x80\xA6", start);
    ASSERT_NE(cut, std::string::npos) << row;
    EXPECT_EQ(row.substr(start, cut - start), wide.substr(0, cut - start));
}

TEST_F(OpenDialog, AnEmptyNameOpensNothing) {
    Start();
    // With an empty name field Enter closes the dialog like a choice of no file.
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
    // Mode 0000 is no obstacle to root, hence the child as an ordinary user. It is set here,
    // before the child starts.
    chmod(dir_.Mkdir("closed").c_str(), 0000);
    AsOrdinaryUser([&] {
        Start();
        ASSERT_TRUE(ClickAlone("closed"));
        EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path()));
        EXPECT_TRUE(ui::OnScreen(driver(), "alpha.bin"));
        EXPECT_TRUE(ui::OnScreen(driver(), ".."));
        ASSERT_TRUE(ui_->Click("Cancel"));
        // Reopening shows that the refused directory was not remembered as the place to start
        // from.
        ui_->Menu('f', 'o');
        EXPECT_TRUE(ui::OnScreen(driver(), "alpha.bin")) << ui::Screen(driver());
    });
}

TEST_F(OpenDialog, ACurrentDirectoryRemovedMeanwhileFallsBackToTheNearestParent) {
    for (const char* version : {"", "3.10"}) {
        SCOPED_TRACE(version[0] ? "8.3 names" : "long names");
        // The upper-case names are valid 8.3 names, so the same clicks work in both passes. The
        // mode lets the ordinary user remove the inner directory. Both are made afresh per pass,
        // because the child really deletes them from disk.
        chmod(dir_.Mkdir("GONE").c_str(), 0777);
        dir_.Mkdir("GONE/DEEPER");
        AsOrdinaryUser([&] {
            if (version[0]) setenv("QUILLON_WINVER", version, 1);
            Start();
            ASSERT_TRUE(ClickAlone("GONE"));
            ASSERT_TRUE(ClickAlone("DEEPER"));
            ASSERT_EQ(CurrentDirectory(), DosPath(dir_.path() + "/GONE/DEEPER"));
            // Another program removes both while the dialog is in the inner one.
            ASSERT_EQ(rmdir((dir_.path() + "/GONE/DEEPER").c_str()), 0);
            // Only an empty directory can be removed, so the inner one had to go first.
            ASSERT_EQ(rmdir((dir_.path() + "/GONE").c_str()), 0);
            ASSERT_TRUE(ui_->Click("Cancel"));
            ui_->Menu('f', 'o');
            // Both the current directory and its parent are gone, so the nearest one left is two
            // levels up.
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
        // The first click enters "deep" and refills the list under the pointer. If the second
        // counted as well, it would take the new ".." and end at the top of the tree.
        driver().pushDoubleClick(up->x, up->y);
        ui_->Idle();
        EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path() + "/deep"));
        EXPECT_TRUE(NothingSelected());
    });
}

}  // namespace

namespace {

// Dotdot from a directory whose parent may be searched but not listed
// goes on up to the nearest one that can be listed.
TEST_F(OpenDialog, DotDotSkipsAParentThatCannotBeListed) {
    dir_.Mkdir("searched");
    dir_.Mkdir("searched/inner");
    // Mode 0711 lets other users pass through the directory but not read its entries.
    chmod((dir_.path() + "/searched").c_str(), 0711);
    // Replaces the start directory chosen in SetUp; the child inherits it.
    chdir((dir_.path() + "/searched/inner").c_str());
    AsOrdinaryUser([&] {
        Start();
        ASSERT_EQ(CurrentDirectory(), DosPath(dir_.path() + "/searched/inner"));
        ASSERT_TRUE(ClickAlone(".."));
        // Two levels up from "inner" after one click, since "searched" between them cannot be
        // listed.
        EXPECT_EQ(CurrentDirectory(), DosPath(dir_.path()));
        EXPECT_TRUE(ui::OnScreen(driver(), "alpha.bin"));
    });
}

// Directories whose entries change without their time, as in /proc, are
// listed afresh whenever the lists are refilled.
TEST_F(OpenDialog, ListingsAreReadAfreshOnRefill) {
    Start();
    // The directory holds one entry per open descriptor of this process, so the test can change
    // the listing by opening a file itself.
    ui_->Type("/proc/self/fd");
    ui_->Key(VK_RETURN, U'\r');
    ASSERT_TRUE(DialogUp());
    ASSERT_EQ(CurrentDirectory(), "C:\\proc\\self\\fd");
    int opened = open((dir_.path() + "/alpha.bin").c_str(), O_RDONLY);
    // Moves the file to a high, fixed number, which gives the listing a name that can be searched
    // for on the screen.
    int fd = dup2(opened, 977);
    close(opened);
    ASSERT_EQ(fd, 977);
    const std::string name = "977";
    // The open dialog does not notice the new entry by itself, so finding it later is due to the
    // refill.
    ASSERT_FALSE(ui::OnScreen(driver(), name));
    // Toggling the hidden box refills the lists; doing it twice restores the setting.
    ui_->Alt('h');
    ui_->Alt('h');
    EXPECT_TRUE(ui::Find(driver(), name)) << ui::Screen(driver());
    close(fd);
}

// A list of 100,000 names: its thumb dragged to the middle shows the
// middle of the list, dragged to the end its end.
TEST_F(OpenDialog, AThumbDraggedInALongListGoesWhereItIsDropped) {
    dir_.Mkdir("many");
    char name[32];
    // 100,000 is more than 65,535, so a scroll position held in 16 bits could not reach the end of
    // the list.
    for (int i = 0; i < 100000; ++i) {
        // Six digits with leading zeros make the order by name the order by number.
        snprintf(name, sizeof name, "/many/f%06d", i);
        close(creat((dir_.path() + name).c_str(), 0644));
    }
    ASSERT_EQ(chdir((dir_.path() + "/many").c_str()), 0);
    Start();
    auto first = ui::Find(driver(), "f000000");
    ASSERT_TRUE(first);
    // The list's scroll bar: the first column right of its names holding an arrow.
    int bar = first->x;
    while (bar < driver().screen().width() && driver().screen().at(bar, first->y).ch != U'\u25B2') ++bar;
    // The search stops at the screen's edge when there is no arrow, which means no scroll bar was
    // found.
    ASSERT_LT(bar, driver().screen().width()) << ui::Screen(driver());
    int top = first->y, bottom = top;   // the up arrow's row, then the track's last
    while (driver().screen().at(bar, bottom + 1).ch != U'\u25BC') ++bottom;
    // Looks up the thumb where it is now, since an earlier drag has moved it, then queues press,
    // move and release in the bar's column before the program handles them together.
    auto drag = [&](int toRow) {
        using Type = qsys::display::InputEvent::Type;
        int thumb = top;
        while (driver().screen().at(bar, thumb).ch != U'\u2588') ++thumb;
        for (auto [type, row] : {std::pair{Type::MouseDown, thumb}, {Type::MouseMove, toRow}, {Type::MouseUp, toRow}}) {
            qsys::display::InputEvent event;
            event.type = type;
            event.x = bar;
            event.y = row;
            driver().push(event);
        }
        ui_->Idle();
    };
    auto firstShown = [&] {
        // Reads the number after the "f" in the list's first row: "f050123" gives 50123. The -1
        // for a row without a name fails the range check below.
        std::string row = driver().row(first->y);
        size_t at = row.find('f', static_cast<size_t>(first->x));
        return at == std::string::npos ? -1 : std::stoi(row.substr(at + 1, 6));
    };
    drag((top + bottom) / 2);
    int middle = firstShown();
    // The range is wide because one cell of the track stands for many names, so the drop cannot
    // hit an exact entry.
    EXPECT_GT(middle, 20000) << ui::Screen(driver());
    EXPECT_LT(middle, 80000) << ui::Screen(driver());
    drag(bottom);   // the last cell of the track
    EXPECT_TRUE(ui::OnScreen(driver(), "f099999")) << ui::Screen(driver());
}

}  // namespace

namespace {

// Started in a directory removed before the start, the dialog has no
// current directory to show: it starts at the root, and a relative name
// typed there is looked for there.
TEST_F(OpenDialog, StartedInARemovedDirectoryItStartsAtTheRoot) {
    // Runs in a child because the removed current directory and the renewed DOS state would
    // otherwise stay with the test process.
    bool passed = PassesInChild([&] {
        std::string gone = dir_.Mkdir("gone");
        ASSERT_EQ(chdir(gone.c_str()), 0);
        // Linux lets a process stay in a directory that has been removed, so the order is enter,
        // remove, then let the DOS layer read the current directory from the host.
        ASSERT_EQ(rmdir(gone.c_str()), 0);
        qsys::dos::InitializeFromHost();
        Start();
        EXPECT_EQ(CurrentDirectory(), "C:\\");
        EXPECT_TRUE(ui::OnScreen(driver(), "C:\\")) << ui::Screen(driver());
        // An entry of the host's own root, so the list was really filled from there and not just
        // the path text changed.
        EXPECT_TRUE(ui::OnScreen(driver(), "etc")) << ui::Screen(driver());
    });
    EXPECT_TRUE(passed);
}

}  // namespace
