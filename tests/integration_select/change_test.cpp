// Paste, Fill and Replace in the whole program: pastes in both columns from
// the program's clipboard and from the terminal, a paste past the end of
// the file, and changes beyond the window under one question, written as
// one save that one undo takes back, or stopped by Esc with the file as it
// was.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "integration/session.h"
#include "integration_select/terminal_paste.h"
#include "runtime/journal_commands.h"

namespace quillon_test {
namespace {

using qsys::display::ModCtrl;
using qsys::display::ModShift;

constexpr int kStatusRow = 2;

class Change : public ProgramSession {
protected:
    void TerminalPaste(const std::string& text) {
        PushTerminalPaste(driver(), text);
        Idle();
    }
    std::string Message() { return Row(kStatusRow).substr(12, 27); }
    // Quits, answering the questions, and takes the newest save back.
    int QuitAndUndo(const std::string& name) {
        Key('Q', 0x11, ModCtrl);
        Enter();
        int code = -1;
        EXPECT_TRUE(WaitExit(&code));
        FILE* out = fopen("/dev/null", "w");
        const int undone = qsys::RunUndoCommand(Host(name).c_str(), out, out);
        fclose(out);
        return undone;
    }
    // Search > Replace with both fields typed as text.
    void ReplaceTextFields(const std::string& find, const std::string& replacement) {
        Alt('S');
        Type("r");
        Alt('T');
        Alt('W');
        Type(find);
        Key(VK_TAB);
        Type(replacement);
    }
    // a.bin with these bytes, open in edit mode, first to last selected.
    void EditWithSelection(const std::vector<uint8_t>& bytes, FileOffset first, FileOffset last) {
        Start({MakeFile("a.bin", bytes)});
        ToggleMode();
        editor.selectAnchor = first;
        editor.selectEnd = last;
    }
    void FillDialog(const std::string& text, bool hex) {
        Alt('E');
        Type("f");
        ASSERT_TRUE(OnScreen("Fill with:")) << ScreenText();
        Alt(hex ? 'H' : 'T');
        Alt('W');
        Type(text);
        Enter();
    }
};

TEST_F(Change, CopiedBytesPasteInBothColumnsAsPendingEdits) {
    Start({MakeFile("a.bin", Pattern(300))});
    ToggleMode();
    Key(VK_RIGHT, 0, ModShift);
    Key(VK_RIGHT, 0, ModShift);
    Key('C', 0x03, ModCtrl);
    Key(VK_DOWN);   // byte 18
    Key('V', 0x16, ModCtrl);
    EXPECT_EQ(editor.cursor, 21) << "after the bytes pasted";
    EXPECT_EQ(Message().substr(0, 14), "Pasted 3 bytes");
    Key(VK_TAB);   // the text column takes the clipboard's characters
    Key('V', 0x16, ModCtrl);
    EXPECT_EQ(editor.modified, 1);
    EXPECT_EQ(ReadHost("a.bin"), Pattern(300)) << "nothing written before a save";
    Key('S', 0x13, ModCtrl);
    std::vector<uint8_t> expected = Pattern(300);
    const std::string text = "00 01 02";
    for (int i = 0; i < 3; ++i) expected[18 + i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < text.size(); ++i) expected[21 + i] = static_cast<uint8_t>(text[i]);
    EXPECT_EQ(ReadHost("a.bin"), expected);
}

TEST_F(Change, TheTerminalsPasteReadsEveryHexForm) {
    Start({MakeFile("a.bin", Pattern(300))});
    ToggleMode();
    const char* forms[] = {"DEADBEEF", "de ad be ef", "0xde, 0xad, 0xbe, 0xef", "\\xde\\xad\\xbe\\xef",
                           "unsigned char data[4] = {\n    0xde, 0xad,\n    0xbe, 0xef\n};\n"};
    for (const char* form : forms) {
        Key(VK_HOME, 0, ModCtrl);
        TerminalPaste(form);
        EXPECT_EQ(std::vector<uint8_t>(editor.windowBuffer, editor.windowBuffer + 5),
                  (std::vector<uint8_t>{0xde, 0xad, 0xbe, 0xef, 4}))
            << form;
        EXPECT_EQ(editor.cursor, 4) << form;
        Key(VK_BACK);
        Key(VK_BACK);
        Key(VK_BACK);
        Key(VK_BACK);
        EXPECT_EQ(editor.modified, 0) << "Backspace takes a pasted byte back as a typed one: " << form;
    }
    // Text that is not hex bytes is refused, nothing changed.
    TerminalPaste("de ad zz");
    EXPECT_EQ(editor.modified, 0);
    EXPECT_NE(Message().find("Not hex bytes"), std::string::npos) << "the whole reason is shown: " << Message();
    TerminalPaste("de a");
    EXPECT_EQ(Message(), "An odd number of hex digits") << "the longest reason fits the field";
    // The text column takes the text's bytes, line ends included.
    Key(VK_TAB);
    TerminalPaste("Hi!\n");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(editor.windowBuffer), 4), "Hi!\n");
}

// A terminal's paste too long for the clipboard is refused with the reason,
// nothing changed: not the file, not the clipboard, nor the keys after it.
TEST_F(Change, ATerminalPasteTooLongIsRefusedAndTheClipboardKept) {
    Start({MakeFile("a.bin", Pattern(300))});
    ToggleMode();
    TerminalPaste("de ad");
    Key(VK_HOME, 0, ModCtrl);
    PushTerminalPaste(driver(), "11 22", true);
    Idle();
    EXPECT_NE(Row(kStatusRow).find("Cannot paste over 16 MiB"), std::string::npos)
        << Row(kStatusRow);
    std::vector<uint8_t> expected = Pattern(300);
    expected[0] = 0xde;
    expected[1] = 0xad;
    EXPECT_EQ(std::vector<uint8_t>(editor.windowBuffer, editor.windowBuffer + 300), expected);
    Key(VK_RIGHT);
    EXPECT_EQ(editor.cursor, 1);
    Key('V', 0x16, ModCtrl);
    EXPECT_EQ(editor.windowBuffer[1], 0xde) << "the clipboard holds the paste before";
    EXPECT_EQ(editor.windowBuffer[2], 0xad);
}

TEST_F(Change, PasteAndFillNeedEditMode) {
    Start({MakeFile("a.bin", Pattern(300))});
    TerminalPaste("41");
    EXPECT_EQ(Message().substr(0, 21), "Paste needs edit mode");
    EXPECT_NE(GetMenuState(editor.mainMenu, 403, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(editor.mainMenu, 404, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(GetMenuState(editor.mainMenu, 207, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(editor.windowBuffer[0], 0);
}

TEST_F(Change, APastePastTheEndAsksWhetherThePartThatFitsGoes) {
    Start({MakeFile("a.bin", Pattern(10))});
    ToggleMode();
    Key(VK_END, 0, ModCtrl);
    Key(VK_LEFT);   // byte 8
    TerminalPaste("11 22 33 44");
    ASSERT_TRUE(OnScreen("Only 2 of 4 bytes fit. Paste 2?")) << ScreenText();
    Esc();
    EXPECT_EQ(editor.modified, 0);
    TerminalPaste("11 22 33 44");
    Enter();
    EXPECT_EQ(editor.windowBuffer[8], 0x11);
    EXPECT_EQ(editor.windowBuffer[9], 0x22);
}

// At the file's last byte: a paste keeps the byte that fits and the cursor
// on it; a fill of that byte alone, beyond the window, is one byte asked.
TEST_F(Change, APasteAndAFillAtTheLastByte) {
    std::vector<uint8_t> expected = Pattern(100000);
    Start({MakeFile("a.bin", expected)});
    ToggleMode();
    Key(VK_END, 0, ModCtrl);
    TerminalPaste("11 22");
    ASSERT_TRUE(OnScreen("Only 1 of 2 bytes fit. Paste 1?")) << ScreenText();
    Enter();
    EXPECT_EQ(Message().substr(0, 14), "Pasted 1 byte ") << ScreenText();
    EXPECT_EQ(editor.cursor, 99999);
    Key('S', 0x13, ModCtrl);
    expected[99999] = 0x11;
    EXPECT_EQ(ReadHost("a.bin"), expected);
    Key(VK_HOME, 0, ModCtrl);   // the window goes back to the start
    editor.selectAnchor = editor.selectEnd = 99999;
    FillDialog("7f", true);
    ASSERT_TRUE(OnScreen("Write 1 byte in 1 place?")) << ScreenText();
    Enter();
    expected[99999] = 0x7f;
    EXPECT_EQ(ReadHost("a.bin"), expected);
}

TEST_F(Change, AFillAcrossWindowsIsOneQuestionAndOneUndo) {
    const std::vector<uint8_t> original = Pattern(100000);
    EditWithSelection(original, 0x3000, 0x5000);
    FillDialog("ab", false);
    ASSERT_TRUE(OnScreen("Write 8,193 bytes in 1 place?")) << ScreenText();
    Enter();
    std::vector<uint8_t> filled = original;
    for (int i = 0x3000; i <= 0x5000; ++i) filled[i] = (i - 0x3000) % 2 ? 'b' : 'a';
    EXPECT_EQ(ReadHost("a.bin"), filled);
    EXPECT_EQ(editor.windowBuffer[0x3000 - editor.windowBase], 'a') << "the window shows the file";
    EXPECT_EQ(QuitAndUndo("a.bin"), 0);
    EXPECT_EQ(ReadHost("a.bin"), original);
}

// Another process cuts the file short or puts another in its place while
// the question is up: the write after the answer sees it, says so and
// writes nothing, neither to the file named nor to the one held open.
TEST_F(Change, AFileChangedWhileTheQuestionIsUpIsNotWritten) {
    // Run in a child of this many-threaded process: system calls only.
    struct Change {
        const char* what;
        bool (*apply)(const char* path, const char* other);
    };
    const Change changes[] = {
        {"cut short", [](const char* path, const char*) { return truncate(path, 50000) == 0; }},
        {"replaced by a rename",
         [](const char* path, const char* other) {
             static const char kBytes[4096] = {0x5a};
             const int fd = open(other, O_WRONLY | O_CREAT | O_TRUNC, 0644);
             const bool written = fd >= 0 && write(fd, kBytes, sizeof kBytes) == sizeof kBytes;
             return close(fd) == 0 && written && rename(other, path) == 0;
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        EditWithSelection(Pattern(100000), 0x3000, 0x5000);
        FillDialog("ab", false);
        ASSERT_TRUE(OnScreen("Write 8,193 bytes in 1 place?")) << ScreenText();
        const std::string path = Host("a.bin"), other = Host("a.new"), held = Host("a.held");
        ASSERT_EQ(link(path.c_str(), held.c_str()), 0);   // the file held open keeps a name
        const pid_t child = fork();
        if (child == 0) _exit(change.apply(path.c_str(), other.c_str()) ? 0 : 1);
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_EQ(status, 0);
        const std::vector<uint8_t> changed = ReadHost("a.bin"), heldBytes = ReadHost("a.held");
        Enter();
        EXPECT_TRUE(OnScreen("Write error")) << ScreenText();
        EXPECT_EQ(ReadHost("a.bin"), changed) << "not a byte of the fill";
        EXPECT_EQ(ReadHost("a.held"), heldBytes) << "nor in the file held open";
        Enter();
        Quit();
        unlink(held.c_str());
    }
}

// An Enter typed on after the one that closed the Fill dialog came before
// the question could be seen: it does not answer it.
TEST_F(Change, AKeyTypedOnFromTheFillDialogDoesNotAnswerTheQuestion) {
    const std::vector<uint8_t> original = Pattern(100000);
    EditWithSelection(original, 0x3000, 0x5000);
    Alt('E');
    Type("f");
    Alt('W');
    Type("ab");
    driver().pushKey(VK_RETURN, U'\r');
    driver().setTypeAhead(true);   // the second arrives now, before the question is drawn
    driver().pushKey(VK_RETURN, U'\r');
    Idle();
    driver().setTypeAhead(false);
    EXPECT_TRUE(OnScreen("Write 8,193 bytes in 1 place?")) << ScreenText();
    EXPECT_EQ(ReadHost("a.bin"), original);
    Esc();
    EXPECT_EQ(ReadHost("a.bin"), original);
}

// Bytes pasted as pending edits are kept as typed ones are: a run that
// dies before saving them offers them back at the next opening.
TEST_F(Change, APastedPendingEditIsKeptWhenTheRunDies) {
    const std::string name = MakeFile("a.bin", Pattern(3000));
    const pid_t child = fork();
    if (child == 0) {
        Start({name});
        ToggleMode();
        TerminalPaste("11 22");
        Idle();   // a second passes on the program's clock
        _exit(editor.modified == 1 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadHost("a.bin"), Pattern(3000)) << "nothing pasted reaches the file unsaved";
    Start({name});
    EXPECT_TRUE(OnScreen("Unsaved changes to 2 bytes from")) << ScreenText();
    Enter();
    EXPECT_EQ(editor.windowBuffer[0], 0x11);
    EXPECT_EQ(editor.windowBuffer[1], 0x22);
}

TEST_F(Change, AFillInsideTheWindowIsPendingEdits) {
    Start({MakeFile("a.bin", Pattern(1000))});
    ToggleMode();
    Key(VK_RIGHT, 0, ModShift);
    Key(VK_RIGHT, 0, ModShift);
    FillDialog("7f", true);
    EXPECT_FALSE(OnScreen("Write ")) << ScreenText();
    EXPECT_EQ(editor.modified, 1);
    EXPECT_EQ(std::vector<uint8_t>(editor.windowBuffer, editor.windowBuffer + 4),
              (std::vector<uint8_t>{0x7f, 0x7f, 0x7f, 3}));
}

TEST_F(Change, EscStopsALargeFillAndTheFileIsAsItWas) {
    const std::vector<uint8_t> original = Pattern(7 << 20);
    EditWithSelection(original, 0, (7 << 20) - 1);
    FillDialog("00", true);
    ASSERT_TRUE(OnScreen("Write 7,340,032 bytes in 1 place?")) << ScreenText();
    using Driver = qsys::display::HeadlessDriver;
    driver().pushAll({Driver::keyEvent(VK_RETURN, U'\r'), Driver::keyEvent(VK_ESCAPE, 0x1B)});
    Idle();
    EXPECT_EQ(Message().substr(0, 24), "Stopped: nothing written");
    EXPECT_EQ(ReadHost("a.bin"), original);
    EXPECT_EQ(QuitAndUndo("a.bin"), 1) << "nothing to undo";
}

// More than the journal itself holds: still one save, one undo.
TEST_F(Change, AFillOver16MiBIsOneSaveThatOneUndoTakesBack) {
    const size_t size = (17 << 20) + 100;
    const std::vector<uint8_t> original = Pattern(size);
    Start({MakeFile("a.bin", original)});
    ToggleMode();
    Key('A', 0x01, ModCtrl);   // select all
    FillDialog("00 ff", true);
    ASSERT_TRUE(OnScreen("Write 17,825,892 bytes in 1 place?")) << ScreenText();
    EXPECT_FALSE(OnScreen("undone")) << ScreenText();
    Enter();
    EXPECT_EQ(Message().substr(0, 6), "Saved ");
    const std::vector<uint8_t> bytes = ReadHost("a.bin");
    ASSERT_EQ(bytes.size(), size);
    for (size_t i = 0; i < size; i += 4099) EXPECT_EQ(bytes[i], i % 2 ? 0xff : 0x00) << i;
    EXPECT_EQ(QuitAndUndo("a.bin"), 0);
    EXPECT_EQ(ReadHost("a.bin"), original);
}

TEST_F(Change, ReplaceAllIsOneSaveAndReplaceKeepsWildcardBytes) {
    std::vector<uint8_t> original = Pattern(60000);
    for (int at : {100, 20000, 20003, 50000}) {
        original[at] = 'A';
        original[at + 1] = 'x';
        original[at + 2] = 'A';
    }
    Start({MakeFile("a.bin", original)});
    ToggleMode();
    Alt('S');
    Type("r");
    ASSERT_TRUE(OnScreen("Find what:")) << ScreenText();
    Type("41 ?? 41");   // no run of the counting bytes around them matches
    Key(VK_TAB);
    Type("58 ?? 5A");
    Alt('A');
    ASSERT_TRUE(OnScreen("Write 12 bytes in 3 places?")) << ScreenText();
    Enter();
    std::vector<uint8_t> replaced = original;
    for (int at : {100, 20000, 20003, 50000}) {
        replaced[at] = 'X';
        replaced[at + 2] = 'Z';
    }
    EXPECT_EQ(ReadHost("a.bin"), replaced);
    EXPECT_EQ(QuitAndUndo("a.bin"), 0);
    EXPECT_EQ(ReadHost("a.bin"), original);
}

// However many matches: all replaced under one question, and one undo
// takes them all back.  Matches that touch are one place.
TEST_F(Change, ReplaceAllOfAnyNumberOfMatchesIsOneQuestionAndOneUndo) {
    std::vector<uint8_t> original(1 << 20, '.');
    for (size_t i = 0; i < 200000; ++i) std::memcpy(original.data() + 5 * i, "XY", 2);
    std::memcpy(original.data() + 1040000, "XYXYXY", 6);
    Start({MakeFile("a.bin", original)});
    ToggleMode();
    ReplaceTextFields("XY", "ab");
    Alt('A');
    ASSERT_TRUE(OnScreen("Write 400,006 bytes in 200,001 places?")) << ScreenText();
    Enter();
    EXPECT_EQ(Message().substr(0, 16), "Replaced 200,003") << ScreenText();
    std::vector<uint8_t> replaced = original;
    for (size_t i = 0; i + 1 < replaced.size(); ++i)
        if (replaced[i] == 'X' && replaced[i + 1] == 'Y') replaced[i] = 'a', replaced[++i] = 'b';
    EXPECT_EQ(ReadHost("a.bin"), replaced);
    EXPECT_EQ(QuitAndUndo("a.bin"), 0);
    EXPECT_EQ(ReadHost("a.bin"), original);
}

// Edits dropped at the save question before a Replace All beyond the
// window: the matches they made are not replaced, nor counted.
TEST_F(Change, ReplaceAllCountsAgainAfterTheEditsAreDropped) {
    std::vector<uint8_t> original(600000, '.');
    std::memcpy(original.data() + 100, "XY", 2);
    std::memcpy(original.data() + 500000, "XY", 2);
    Start({MakeFile("a.bin", original)});
    ToggleMode();
    Type("5859");   // a third match, at 0, not yet saved
    ReplaceTextFields("XY", "ab");
    Alt('A');
    ASSERT_TRUE(OnScreen("Do you want to save the changes?")) << ScreenText();
    Key(VK_ESCAPE);
    ASSERT_TRUE(OnScreen("Write 4 bytes in 2 places?")) << ScreenText();
    Enter();
    std::vector<uint8_t> replaced = original;
    std::memcpy(replaced.data() + 100, "ab", 2);
    std::memcpy(replaced.data() + 500000, "ab", 2);
    EXPECT_EQ(ReadHost("a.bin"), replaced);
}

TEST_F(Change, EscStopsTheScanOfReplaceAll) {
    Start({MakeFile("a.bin", Pattern(64 << 20))});
    ToggleMode();
    ReplaceTextFields("none such", "none like");
    // Both at once: the program must not finish the scan before Esc comes.
    using Driver = qsys::display::HeadlessDriver;
    driver().pushAll({Driver::keyEvent('A', U'a', qsys::display::ModAlt), Driver::keyEvent(VK_ESCAPE, 0x1B)});
    Idle();
    EXPECT_EQ(Message().substr(0, 14), "Search aborted") << ScreenText();
    EXPECT_TRUE(OnScreen("Find what:")) << "the dialog stays for another try";
}

TEST_F(Change, ReplaceTakesTheNextMatchAndRefusesAnotherLength) {
    std::vector<uint8_t> original = Pattern(1000);
    std::memcpy(original.data() + 500, "cat", 3);
    Start({MakeFile("a.bin", original)});
    ToggleMode();
    Alt('S');
    Type("r");
    Alt('T');
    Alt('W');
    Type("cat");
    Key(VK_TAB);
    Type("dogs");
    Alt('R');
    EXPECT_TRUE(OnScreen("as many bytes")) << ScreenText();
    Enter();
    Key(VK_BACK);
    Alt('R');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(editor.windowBuffer) + 500 - editor.windowBase, 3), "dog");
    EXPECT_EQ(editor.cursor, 503);
    Alt('R');
    EXPECT_EQ(Message().substr(0, 9), "Not found");
}

}  // namespace
}  // namespace quillon_test
