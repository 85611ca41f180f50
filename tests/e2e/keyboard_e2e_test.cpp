// The real binary driven from the keyboard alone, as a terminal sends the
// keys: open a file through the dialog, go to an offset, enter edit mode,
// move the cursor, type hex and text, save with Ctrl+S, quit with Ctrl+Q
// (and Alt+F4 in the form some terminals send).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "e2e_support.h"

namespace {

TEST(KeyboardEndToEnd, EditsAFileWithoutTheMouse) {
    const std::string dir = e2e::TempPath("keyboard");
    // A directory of this name left by an earlier process of the same id
    // is reused.
    ASSERT_TRUE(::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST);
    const std::vector<uint8_t> original = e2e::Counting(40000);
    const std::string file = dir + "/kb.bin";
    ASSERT_TRUE(qtest::WriteHostFile(file, original));
    ASSERT_EQ(::chdir(dir.c_str()), 0);

    qtest::PtyTerminal term(100, 40);
    ASSERT_TRUE(term.start({QUILLON_BINARY}, {"XDG_STATE_HOME=" + e2e::TempPath("keyboard_state")}));
    ASSERT_TRUE(term.waitForText("Open file")) << term.screenText();
    term.settle();
    term.write("kb.bin\r");
    ASSERT_TRUE(e2e::WaitForTitle(term, "kb.bin")) << term.screenText();

    // Go to 0x2710 (10000): its row is the top row.
    ASSERT_TRUE(e2e::GoTo(term, "2710")) << term.screenText();

    // F10 and the fifth bar item: edit mode, the cursor on 10000.
    term.f10();
    term.settle();
    for (int i = 0; i < 4; ++i) term.right();
    term.enter();
    ASSERT_TRUE(term.waitForText("0x2710  10,000")) << term.screenText();

    term.down();
    term.right();
    term.right();
    ASSERT_TRUE(term.waitForText("0x2722  10,018")) << term.screenText();
    term.write("4142");   // 10018 and 10019
    term.write("\t");
    term.write("xy");     // 10020 and 10021, in the character column
    term.write("\x1b[1;5F");   // Ctrl+End: the last byte, 39999, the window moves
    ASSERT_TRUE(term.waitForText("Do you want to save the changes?")) << term.screenText();
    term.pump(500);   // the answer after a pause: keys that go on typing do not answer
    term.enter();
    ASSERT_TRUE(term.waitForText("0x9C3F  39,999")) << term.screenText();
    term.write("z");
    term.write("\x13");   // Ctrl+S
    ASSERT_TRUE(term.waitForText("Saved")) << term.screenText();

    std::vector<uint8_t> expected = original;
    expected[10018] = 0x41;
    expected[10019] = 0x42;
    expected[10020] = 'x';
    expected[10021] = 'y';
    expected[39999] = 'z';
    EXPECT_TRUE(e2e::WaitForFile(term, file, expected));

    // One more byte, left unsaved until the quit offers it.
    term.write("\x1b[1;5H");   // Ctrl+Home
    ASSERT_TRUE(term.waitForText("0x0  0  00 0")) << term.screenText();
    term.write("\x1b[Z");      // Shift+Tab: the hex column
    term.write("ff");
    term.write("\x1b\x1b[14~");   // Alt+F4 as rxvt sends it
    ASSERT_TRUE(term.waitForText("Are you sure you want to quit?")) << term.screenText();
    term.esc();
    term.settle(200);
    ASSERT_EQ(term.screenText().find("Are you sure"), std::string::npos) << term.screenText();
    term.write("\x11");   // Ctrl+Q
    ASSERT_TRUE(term.waitForText("Are you sure you want to quit?")) << term.screenText();
    term.enter();
    ASSERT_TRUE(term.waitForText("Do you want to save the changes?")) << term.screenText();
    term.enter();
    int status = -1;
    ASSERT_TRUE(term.waitExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    expected[0] = 0xFF;
    EXPECT_EQ(e2e::ReadFile(file), expected) << "exactly the typed bytes differ";
    e2e::ExpectTerminalRestored(term);
}

}  // namespace
