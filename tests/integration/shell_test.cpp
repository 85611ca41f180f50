// The application shell on the whole program: start-up, the quit question,
// About, Help, the blank menu item and start-up without memory.
#include <functional>

#include "runtime/kernel.h"
#include "session.h"

namespace quillon_test {
namespace {

using Shell = ProgramSession;

// Without an argument there is neither an open file nor a byte under the cursor, which both fields
// show as -1. Since Start returns once the program waits for input, the dialog is already up when
// the checks run.
TEST_F(Shell, StartsWithTheOpenDialogWhenNoNameIsGiven) {
    Start({});
    EXPECT_EQ(driver().title(), "Quillon");
    EXPECT_NE(Row(1).find("VIEW"), std::string::npos) << ScreenText();
    EXPECT_EQ(editor.findNextEnabled, 0);
    EXPECT_EQ(editor.searchRunning, 0);
    EXPECT_EQ(editor.cursor, -1);
    EXPECT_EQ(editor.fileHandle, -1);
    EXPECT_EQ(editor.longNames, 1);
    EXPECT_TRUE(OnScreen("Open")) << ScreenText();   // the dialog came up by itself
}

// A valid handle is above 0 here, against -1 when no file is open. The title gives the size and
// the position, which is 0 % at the top.
TEST_F(Shell, StartsWithTheNamedFileAndNoDialog) {
    const std::string name = MakeFile("a.bin", Pattern(20));
    Start({name});
    EXPECT_GT(editor.fileHandle, 0);
    EXPECT_NE(driver().title().find("(20 bytes)  0 %"), std::string::npos) << driver().title();
}

TEST_F(Shell, TheFirstWordOfTheCommandLineNamesTheFile) {
    const std::string first = MakeFile("a.bin", Pattern(20));
    const std::string second = MakeFile("b.bin", Pattern(30));
    const std::string tabbed = MakeFile("tab\tname.bin", Pattern(40));
    const std::string blanks = MakeFile("two words.bin", Pattern(50));
    struct Case {
        std::vector<std::string> args;
        FileOffset size;
    } cases[] = {
        {{first, second}, 20},   // the word ends at the blank between them
        {{tabbed}, 40},          // a tab does not end it
        {{blanks}, 50},          // handed over by its short alias
    };
    // The cases share one fixture, so each program has to end before the next Start replaces the
    // session that holds it. The sizes 20, 40 and 50 differ so that fileSize tells which file was
    // opened.
    for (const Case& c : cases) {
        Start(c.args);
        EXPECT_GT(editor.fileHandle, 0) << c.args[0];
        EXPECT_EQ(editor.fileSize, c.size) << c.args[0];
        EXPECT_FALSE(OnScreen("Cancel")) << "no dialog";
        AltF4();
        Enter();
        int code;
        ASSERT_TRUE(WaitExit(&code));
    }
}

TEST_F(Shell, SearchItemsAreGreyedAtStart) {
    const std::string name = MakeFile("a.bin", Pattern(20));
    Start({name});
    Alt('S');
    for (const char* item : {"Find Next", "Stop Search"}) {
        auto spot = Find(item);
        ASSERT_TRUE(spot) << ScreenText();
        // The attribute is read one cell into the caption, on its second letter.
        EXPECT_TRUE(driver().screen().at(spot->x + 1, spot->y).attr & qsys::display::AttrDim) << item;
    }
    // "Find Next" contains "Find " as well. Find returns the topmost match, so this relies on the
    // plain item standing higher in the menu.
    auto find = Find("Find ");
    ASSERT_TRUE(find);
    EXPECT_FALSE(driver().screen().at(find->x + 1, find->y).attr & qsys::display::AttrDim);
    Esc();
    Esc();
}

TEST_F(Shell, EveryWayOfClosingAsksAndCancelKeepsRunning) {
    const std::string name = MakeFile("a.bin", Pattern(20));
    Start({name});
    auto viaAltF4 = [this] { AltF4(); };
    // Alt with F opens the menu, after which the bare letter picks the item, so X goes without a
    // modifier.
    auto viaExit = [this] {
        Alt('F');
        Key('X', U'x');
    };
    auto viaSystemMenu = [this] {
        AltSpace();
        Key('C', U'c');
    };
    // Each lambda has a type of its own; std::function gives them a common one to loop over.
    // Escape has to leave the program running, or the next way would have nothing to close.
    for (const auto& way : std::vector<std::function<void()>>{viaAltF4, viaExit, viaSystemMenu}) {
        way();
        ASSERT_TRUE(OnScreen("Are you sure you want to quit?")) << ScreenText();
        EXPECT_TRUE(OnScreen("Exit"));
        Esc();
        EXPECT_FALSE(OnScreen("Are you sure you want to quit?"));
        EXPECT_FALSE(Ended());
    }
    AltF4();
    Enter();
    int code = -1;
    ASSERT_TRUE(WaitExit(&code));
    EXPECT_EQ(code, 0);
}

// Enter accepts both questions, the one about quitting first. The two digits "41" fill byte 0,
// which was 0x00 in the pattern, and the other 99 bytes must come back unchanged.
TEST_F(Shell, QuittingWithEditsAsksToQuitThenToSave) {
    const std::string name = MakeFile("a.bin", Pattern(100));
    Start({name});
    ToggleMode();
    ASSERT_EQ(editor.editMode, 1);
    Type("41");
    AltF4();
    ASSERT_TRUE(OnScreen("Are you sure you want to quit?")) << ScreenText();
    Enter();
    ASSERT_TRUE(OnScreen("Do you want to save the changes?")) << ScreenText();
    Enter();
    int code = -1;
    ASSERT_TRUE(WaitExit(&code));
    std::vector<uint8_t> expected = Pattern(100);
    expected[0] = 0x41;
    EXPECT_EQ(ReadHost("a.bin"), expected);
}

TEST_F(Shell, CancelAtTheSaveQuestionDiscardsAndStillQuits) {
    const std::string name = MakeFile("a.bin", Pattern(100));
    Start({name});
    ToggleMode();
    Type("41");
    AltF4();
    Enter();
    ASSERT_TRUE(OnScreen("Do you want to save the changes?")) << ScreenText();
    // Escape means something different at the two questions: at the first it keeps the program
    // running, here it drops the edit and lets the exit go on.
    Esc();
    int code = -1;
    ASSERT_TRUE(WaitExit(&code));
    EXPECT_EQ(ReadHost("a.bin"), Pattern(100));
}

// A single Enter has to be enough. If a save question followed, the program would wait for an
// answer and WaitExit would give up after its 5000 ms.
TEST_F(Shell, QuittingWithoutEditsAsksOnlyOnce) {
    const std::string name = MakeFile("a.bin", Pattern(100));
    Start({name});
    AltF4();
    Enter();
    int code = -1;
    ASSERT_TRUE(WaitExit(&code));
    EXPECT_EQ(code, 0);
}

TEST_F(Shell, AboutShowsTheVersionCaption) {
    const std::string name = MakeFile("a.bin", Pattern(20));
    Start({name});
    Alt('H');
    Key('A', U'a');
    EXPECT_TRUE(OnScreen("Quillon    Version 1.1")) << ScreenText();
    Enter();
    EXPECT_FALSE(OnScreen("Quillon    Version 1.1"));
}

TEST_F(Shell, HelpOpensTheViewerAndIsRemembered) {
    const std::string name = MakeFile("a.bin", Pattern(20));
    Start({name});
    const std::string before = ScreenText();
    EXPECT_EQ(editor.helpUsed, 0);
    Alt('H');
    Key('H', U'h');
    EXPECT_EQ(editor.helpUsed, 1);
    // The test asks just that the screen differs from before; what the viewer shows is left open.
    // The program still runs at the end, so TearDown releases the session instead of destroying
    // it.
    EXPECT_NE(ScreenText(), before);
}

TEST_F(Shell, QuittingWithHelpOpenClosesTheViewerToo) {
    const std::string name = MakeFile("a.bin", Pattern(20));
    Start({name});
    Alt('H');
    Key('H', U'h');
    ASSERT_TRUE(OnScreen("Quillon Help")) << ScreenText();
    ClickCell(1, 10);   // the main window, beside the viewer, becomes active
    Alt('F');
    Key('X', U'x');
    ASSERT_TRUE(OnScreen("Are you sure you want to quit?")) << ScreenText();
    Enter();
    int code = -1;
    // The viewer is never closed by a key of its own, so a program that waited for it would not
    // end within the limit.
    ASSERT_TRUE(WaitExit(&code));
    EXPECT_EQ(code, 0);
}

TEST_F(Shell, TheBlankMenuItemDoesNothing) {
    const std::string name = MakeFile("a.bin", Pattern(20));
    Start({name});
    const std::string before = ScreenText();
    const std::string bar = Row(1);
    size_t search = bar.find("Search");
    ASSERT_NE(search, std::string::npos);
    // "Search" is 6 letters long and 12 more cells reach the middle of the blanks: if the word
    // starts at column 10, the click lands on 28. The byte index from find serves as a column as
    // long as the characters before it take one byte each.
    ClickCell(static_cast<int>(search) + 6 + 12, 1);   // inside the 24 blanks
    EXPECT_EQ(ScreenText(), before);
    EXPECT_FALSE(Ended());
}

TEST_F(Shell, NoMemoryForTheWindowBufferEndsAtOnce) {
    // The failure is switched on before Start because the allocation under test happens during
    // start-up. It is switched off at the end so that later tests in the same process can allocate
    // again.
    qsys::SetGlobalAllocFailure(true);
    Start({});
    EXPECT_TRUE(OnScreen("Error: Insufficient memory")) << ScreenText();
    EXPECT_TRUE(OnScreen("Quillon    Version 1.1"));
    Enter();
    int code = -1;
    ASSERT_TRUE(WaitExit(&code));
    // Running out of memory is reported in the box alone; the exit code stays 0.
    EXPECT_EQ(code, 0);
    qsys::SetGlobalAllocFailure(false);
}

}  // namespace
}  // namespace quillon_test
