// Copying the selection: every form reaches the clipboard (and the
// terminal's, through the driver), bytes come from past the window without
// moving it, pending edits included, and a selection over the limit copies
// nothing.
#include "integration/session.h"
#include "select/copy_command.h"

namespace quillon_test {
namespace {

using Copy = ProgramSession;
using qsys::display::ModCtrl;
using qsys::display::ModShift;

// Gives "(busy)" when the clipboard can't be opened, so that failure reads differently in a
// mismatch from a clipboard that holds no text, which gives "". The text is copied into the string
// while the block is locked, since the pointer is good only until the unlock.
std::string ProgramClipboard() {
    if (!OpenClipboard(nullptr)) return "(busy)";
    HGLOBAL block = GetClipboardData(CF_TEXT);
    std::string text = block ? static_cast<const char*>(GlobalLock(block)) : "";
    if (block) GlobalUnlock(block);
    CloseClipboard();
    return text;
}

TEST_F(Copy, CtrlCCopiesHexPairsWithThePendingEdits) {
    Start({MakeFile("a.bin", Pattern(300))});
    ToggleMode();
    Type("41");
    Key(VK_HOME);
    // The anchor stays on byte 0 and the end counts as selected, so two steps to byte 2 select
    // three bytes.
    Key(VK_RIGHT, 0, ModShift);
    Key(VK_RIGHT, 0, ModShift);
    Key('C', 0x03, ModCtrl);
    EXPECT_EQ(driver().clipboard(), "41 01 02");
    EXPECT_EQ(ProgramClipboard(), "41 01 02");
    EXPECT_EQ(Row(2).substr(12, 14), "Copied 3 bytes");
    EXPECT_EQ(editor.modified, 1) << "copying saves nothing";
}

TEST_F(Copy, CopyAsEachFormAcrossTheWindowWithoutMovingIt) {
    std::vector<uint8_t> bytes = Pattern(40000);
    bytes[0x4000] = 'A';
    bytes[0x4001] = '\n';
    Start({MakeFile("a.bin", bytes)});
    const FileOffset base = editor.windowBase;
    struct Case {
        char mnemonic;
        const char* text;
    };
    // Bytes 0x3ffe..0x4001: 0x3ffe % 251 = 0x43, then 0x44, 'A', '\n'.
    const Case cases[] = {
        {'H', "43 44 41 0a"},
        {'P', "4344410a"},
        {'C', "unsigned char data[4] = {\n    0x43, 0x44, 0x41, 0x0a\n};\n"},
        {'B', "Q0RBCg=="},
        {'T', "CDA\\x0a"},
    };
    for (const Case& c : cases) {
        // The anchor lies after the end, as in a selection made backwards, yet every form must
        // come out in file order. Setting both fields directly also leaves the view alone, so a
        // moved window could only come from the copy.
        editor.selectAnchor = 0x4001;
        editor.selectEnd = 0x3ffe;
        Alt('E');
        Type("a");
        ASSERT_TRUE(OnScreen("Copy as")) << ScreenText();
        Alt(c.mnemonic);
        Enter();
        EXPECT_EQ(ProgramClipboard(), c.text) << c.mnemonic;
        EXPECT_EQ(driver().clipboard(), c.text) << c.mnemonic;
    }
    EXPECT_EQ(editor.windowBase, base);
}

TEST_F(Copy, MoreThanTheLimitCopiesNothingAndSaysSo) {
    const std::string name = Host("big.bin");
    const int fd = open(name.c_str(), O_CREAT | O_WRONLY, 0644);
    // Growing the empty file gives one byte over the limit without writing any data.
    ASSERT_EQ(ftruncate(fd, kMostCopiedBytes + 1), 0);
    close(fd);
    Start({name});
    Alt('E');
    Type("l");   // Select all
    Key('C', 0x03, ModCtrl);
    EXPECT_TRUE(OnScreen("larger than 16 MiB")) << ScreenText();
    Enter();
    EXPECT_EQ(driver().clipboard(), "");
    // The end is inclusive: from anchor 0 this selects exactly the limit, the largest copy
    // allowed.
    editor.selectEnd = kMostCopiedBytes - 1;
    Key('C', 0x03, ModCtrl);
    // Two digits a byte and a space between bytes, none after the last: 3 bytes would give 8
    // characters.
    EXPECT_EQ(driver().clipboard().size(), 3 * kMostCopiedBytes - 1);
}

}  // namespace
}  // namespace quillon_test
