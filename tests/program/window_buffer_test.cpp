// The window buffer: coverage bounds, loads at and past the end, and the
// write-back with its three answers (OK, Cancel, a failing write).
#include "document/window_buffer.h"

#include <qdos.h>

#include "program_fixture.h"

namespace {

using WindowBuffer = ProgramTest;

// The window holds offsets B to B + 16383, and both ends asked for must lie in it. Their order
// does not matter: B + 100 to B + 50 is covered.
TEST_F(WindowBuffer, CoversExactlyTheWindowsBytes) {
    const FileOffset B = 3 * kWindowSize;
    editor.windowBase = B;
    struct Case {
        FileOffset first, last;
        bool covered;
    } cases[] = {
        {B, B + 16383, true},
        {B, B + 16384, false},
        {B - 1, B + 10, false},
        {B + 100, B + 50, true},
        {B + 16383, B + 16383, true},
        {B + 16384, B + 16384, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowCovers(c.first, c.last), c.covered) << c.first - B << ".." << c.last - B;

    // The window at the largest offsets: no wrap-around makes it cover more.
    editor.windowBase = INT32_MAX - 100;
    // The window's end lies beyond INT32_MAX here, so a sum held in 32 bits would turn negative
    // and refuse a range that is covered.
    EXPECT_TRUE(WindowCovers(INT32_MAX - 100, INT32_MAX));
    EXPECT_FALSE(WindowCovers(INT32_MIN, INT32_MAX));
    EXPECT_TRUE(WindowCoversPage(INT32_MAX - 100, 1023));
}

TEST_F(WindowBuffer, LoadReadsTheWindowAndZeroesWhatIsPastTheEnd) {
    OpenFile("a.bin", Pattern(20000));
    EXPECT_EQ(editor.windowBase, 0);
    EXPECT_EQ(buffer[16383], 16383 % 251);

    LoadWindowAt(16384);   // 3616 bytes left in the file
    EXPECT_EQ(editor.windowBase, 16384);
    EXPECT_EQ(buffer[0], 16384 % 251);
    EXPECT_EQ(buffer[3615], 19999 % 251);
    EXPECT_EQ(buffer[3616], 0) << "no byte of an earlier read stays past the end";

    // Filled with another value, so the zeros found below must come from these loads. One starts
    // exactly at the end of the file, the other well past it.
    memset(buffer, 0x5A, sizeof buffer);
    for (FileOffset at : {20000, 50000}) {
        LoadWindowAt(at);
        EXPECT_EQ(editor.windowBase, at);
        EXPECT_EQ(buffer[0], 0);
        EXPECT_EQ(buffer[kWindowSize - 1], 0);
    }
}

// Without a file the base still moves but no byte is written, unlike a load past the end of an
// open file, which zeroes the buffer.
TEST_F(WindowBuffer, LoadWithoutAFileLeavesTheBufferAlone) {
    memset(buffer, 0x33, sizeof buffer);
    LoadWindowAt(4096);
    EXPECT_EQ(editor.windowBase, 4096);
    EXPECT_EQ(buffer[0], 0x33);
}

TEST_F(WindowBuffer, SavingWritesOnlyTheBytesBeforeTheEnd) {
    OpenFile("a.bin", Pattern(20000));
    LoadWindowAt(16384);
    KeepLoadedWindow();
    buffer[0] = 0xAB;
    buffer[3615] = 0xCD;                 // the file's last byte
    memset(buffer + 3616, 0x77, kWindowSize - 3616);   // never part of the file
    editor.modified = 1;

    AnswerOk();
    CommitWindow();
    EXPECT_EQ(editor.modified, 0);
    EXPECT_EQ(editor.committing, 0);

    std::vector<uint8_t> expected = Pattern(20000);
    expected[16384] = 0xAB;
    expected[19999] = 0xCD;
    // Comparing the whole file also checks its length: the 0x77 bytes after index 3615 must not
    // make it longer than 20000 bytes.
    EXPECT_EQ(ReadHost("a.bin"), expected);
}

TEST_F(WindowBuffer, CommitWithoutEditsAsksNothingButRepaints) {
    editor.mainWindow = MakeWindow();
    SetGeometry(30);
    OpenFile("a.bin", Pattern(100));
    // Carries out the paints still waiting from the setup, so the count below holds only the one
    // CommitWindow asks for.
    PaintsSince();
    buffer[7] = 0xAB;   // not marked as an edit: neither written nor re-read
    CommitWindow();
    EXPECT_EQ(PaintsSince(), 1);
    EXPECT_EQ(buffer[7], 0xAB);
    EXPECT_EQ(ReadHost("a.bin"), Pattern(100));
}

TEST_F(WindowBuffer, CancelDiscardsTheEditsAndKeepsTheWindowWhereItWas) {
    OpenFile("a.bin", Pattern(40000));
    LoadWindowAt(16384);
    KeepLoadedWindow();
    buffer[10] = 0xAB;
    editor.modified = 1;

    AnswerCancel();
    CommitWindow();
    EXPECT_EQ(editor.modified, 0);
    EXPECT_EQ(editor.windowBase, 16384);
    // The byte is 16394 % 251 = 79 again, the file's own value and not the discarded 0xAB.
    EXPECT_EQ(buffer[10], (16384 + 10) % 251);
    EXPECT_EQ(ReadHost("a.bin"), Pattern(40000));
}

// The edits belong to the old base, so they must be saved before the base moves and the buffer is
// read over. Byte 5 of the file then holds 0 where the pattern had 5.
TEST_F(WindowBuffer, MovingAModifiedWindowAsksBeforeReading) {
    OpenFile("a.bin", Pattern(40000));
    KeepLoadedWindow();
    buffer[5] = 0x00;
    editor.modified = 1;
    AnswerOk();
    LoadWindowAt(20000);
    EXPECT_EQ(editor.windowBase, 20000);
    EXPECT_EQ(buffer[0], 20000 % 251);
    EXPECT_EQ(ReadHost("a.bin")[5], 0x00);
}

TEST_F(WindowBuffer, AFailingWriteReportsAndRereadsTheWindow) {
    const std::string name = MakeFile("a.bin", Pattern(1000));
    OpenDocument(name.c_str());
    ASSERT_GT(editor.fileHandle, 0);
    // The same file behind a handle that refuses every write.
    dos_close(editor.fileHandle);
    // Only the handle is replaced. The readOnly flag stays 0, so the commit goes as far as the
    // write and fails there.
    editor.fileHandle = static_cast<int16_t>(dos_open(name.c_str(), DOS_OPEN_READ));
    ASSERT_GT(editor.fileHandle, 0);
    KeepLoadedWindow();
    buffer[3] = 0xFF;
    editor.modified = 1;

    AnswerOk();   // save
    AnswerOk();   // "Write error"
    CommitWindow();
    // The flag is cleared although nothing was saved: the edit is given up, and the next move of
    // the window does not ask about it again.
    EXPECT_EQ(editor.modified, 0);
    EXPECT_EQ(editor.windowBase, 0);
    EXPECT_EQ(buffer[3], 3) << "the buffer shows the file again";
    EXPECT_EQ(ReadHost("a.bin"), Pattern(1000));
}

}  // namespace
