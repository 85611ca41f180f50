// Searching and going to an offset with the real binary: the dialogs by
// keyboard, the result in the status row and the match highlighted.
#include <fcntl.h>
#include <unistd.h>

#include "e2e_support.h"

namespace {

class SearchEndToEnd : public ::testing::Test {
protected:
    void open(const std::vector<uint8_t>& bytes) {
        file_ = e2e::WriteFile("search.bin", bytes);
        e2e::StartQuillon(term_, {file_});
    }
    // A 1 GiB file of zeros, made as a hole and removed at the end.  A
    // search for a pattern without an exact byte, which is tried at every
    // offset, takes seconds there even once the file is in the page cache.
    void openLong() {
        longFile_ = e2e::TempPath("long.bin");
        int fd = ::open(longFile_.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
        ::close(fd);
        e2e::StartQuillon(term_, {longFile_});
    }
    void TearDown() override {
        if (!longFile_.empty()) ::unlink(longFile_.c_str());
    }
    // Search > Find with the pattern typed into the field.
    void openFind(const std::string& pattern, bool text) {
        term_.alt('s');
        ASSERT_TRUE(term_.waitForText("Stop Search")) << term_.screenText();
        term_.write("f");
        ASSERT_TRUE(term_.waitForText("Hex bytes")) << term_.screenText();
        term_.settle();
        if (text) term_.alt('t');
        term_.write(pattern);
    }
    // The same, then the Find button.
    void find(const std::string& pattern, bool text) {
        openFind(pattern, text);
        term_.alt('f');
        term_.pump(200);
    }
    std::string status() const { return term_.rowText(2); }
    std::string hexRow(int k) const { return term_.rowText(e2e::kFirstHexRow + k); }
    std::string file_, longFile_;
    qtest::PtyTerminal term_{100, 40};
};

TEST_F(SearchEndToEnd, AHexPatternIsFoundAndHighlighted) {
    open(e2e::Counting(4096));
    find("21 22 23", false);
    ASSERT_TRUE(term_.waitForText("Found at: 21")) << status();
    // The match's line is the top line; its three bytes are highlighted.
    EXPECT_TRUE(e2e::WaitForRowStart(term_, e2e::kFirstHexRow + 0, "00000020  20 21 22 23")) << hexRow(0);
    qtest::PtyCell before = term_.cellAt(10, e2e::kFirstHexRow);
    qtest::PtyCell match = term_.cellAt(13, e2e::kFirstHexRow);
    qtest::PtyCell matchText = term_.cellAt(60, e2e::kFirstHexRow);
    EXPECT_NE(before.bg, match.bg);
    EXPECT_EQ(match.bg, matchText.bg);

    term_.f3();   // Find Next: the bytes come again 251 bytes on
    term_.settle(200);
    EXPECT_NE(status().find("Found at: 11c"), std::string::npos) << status();
}

TEST_F(SearchEndToEnd, ATextPatternIsFoundRegardlessOfCase) {
    std::vector<uint8_t> bytes(600, '.');
    const char text[] = "Quillon";
    std::copy(text, text + 7, bytes.begin() + 300);
    open(bytes);
    find("quillon", true);
    ASSERT_TRUE(term_.waitForText("Found at: 12c")) << status();
    EXPECT_TRUE(e2e::WaitForRowStart(term_, e2e::kFirstHexRow + 0, "00000120")) << hexRow(0);
}

TEST_F(SearchEndToEnd, APatternThatIsNotThereIsNotFound) {
    open(e2e::Counting(1000));
    find("ff fe", false);
    ASSERT_TRUE(term_.waitForText("Not found")) << status();
}

TEST_F(SearchEndToEnd, EscAbortsALongSearch) {
    openLong();
    find("1? ?4", false);   // tried at every offset: seconds even in the page cache
    ASSERT_TRUE(term_.waitForText("Searching ...")) << status();
    term_.esc();
    ASSERT_TRUE(term_.waitForText("Search aborted")) << status();
}

// Shift+F3 in the forms xterm and rxvt (or the console) send it goes back
// to the match before; a hex pattern with wildcards finds the same bytes;
// every match on the page is marked, the one found highlighted.
TEST_F(SearchEndToEnd, FindPreviousWildcardsAndEveryMatchMarked) {
    open(e2e::Counting(4096));
    find("21 ?? 2?", false);
    ASSERT_TRUE(term_.waitForText("Found at: 21")) << status();
    // The next occurrence, 251 bytes on at 11c, is on the page too.
    const int row = e2e::kFirstHexRow + (0x110 - 0x20) / 16, column = 10 + 3 * 0xc;
    ASSERT_TRUE(e2e::WaitForRowStart(term_, row, "00000110")) << term_.screenText();
    qtest::PtyCell found = term_.cellAt(10 + 3 * 1, e2e::kFirstHexRow);
    qtest::PtyCell other = term_.cellAt(column, row), otherText = term_.cellAt(59 + 0xc, row);
    qtest::PtyCell plain = term_.cellAt(column - 3, row);
    EXPECT_NE(other.bg, plain.bg);
    EXPECT_NE(other.bg, found.bg);
    EXPECT_EQ(other.bg, otherText.bg);

    term_.f3();
    ASSERT_TRUE(term_.waitForText("Found at: 11c")) << status();
    for (const char* shiftF3 : {"\x1b[1;2R", "\x1b[25~"}) {
        term_.write(shiftF3);
        ASSERT_TRUE(term_.waitForText("Found at: 21")) << shiftF3 << ": " << status();
        term_.write(shiftF3);   // nothing before the first
        ASSERT_TRUE(term_.waitForText("Not found")) << shiftF3 << ": " << status();
        find("21 22 23", false);
        term_.f3();
        ASSERT_TRUE(term_.waitForText("Found at: 11c")) << status();
    }
}

// A search of a long file goes on when the terminal reports that it lost
// the focus.
TEST_F(SearchEndToEnd, ASearchGoesOnWithoutTheFocus) {
    openLong();
    find("1? ?4", false);
    ASSERT_TRUE(term_.waitForText("Searching ...")) << status();
    term_.write("\x1b[O");
    term_.pump(300);
    EXPECT_NE(status().find("Searching ..."), std::string::npos) << status();
    EXPECT_TRUE(term_.waitForText("Not found", 60000)) << status();
}

// Opening another file stops the search, which the Open dialog has held
// since just after it began: the new file holds the pattern but is not
// searched.
TEST_F(SearchEndToEnd, OpeningAFileStopsTheSearch) {
    const std::string other = e2e::WriteFile("other.bin", {0x12, 0x34, 0x56});
    openLong();
    openFind("12 34", false);
    term_.write("\x1b" "f" "\x1b" "fo");   // Find, then at once File > Open
    ASSERT_TRUE(term_.waitForText("Open file")) << term_.screenText();
    EXPECT_NE(status().find("Searching ..."), std::string::npos) << status();
    term_.settle();
    term_.write(other);
    term_.enter();
    ASSERT_TRUE(e2e::WaitForRowStart(term_, e2e::kFirstHexRow, "00000000  12 34 56")) << term_.screenText();
    term_.settle(300);
    // The status row is as an open leaves it: no outcome of a search.
    for (const char* outcome : {"Searching", "Found at", "Not found", "Search aborted"})
        EXPECT_EQ(status().find(outcome), std::string::npos) << status();
}

TEST_F(SearchEndToEnd, GoToAnOffsetInEachRadix) {
    open(e2e::Counting(16 * 200));
    // 1f0 typed in hexadecimal; the radix buttons convert the field before Ok.
    struct Case {
        char radixKey;   // mnemonic of the radix button, 0 to stay in hexadecimal
        const char* shown;
    };
    for (Case c : {Case{0, "1f0"}, Case{'d', "496"}, Case{'c', "760"}}) {
        term_.write("\x1b[H");
        term_.settle();
        term_.alt('f');
        ASSERT_TRUE(term_.waitForText("Go to offset"));
        term_.write("g");
        ASSERT_TRUE(term_.waitForText("OCT")) << term_.screenText();
        term_.settle();
        term_.write("1f0");
        if (c.radixKey) term_.alt(c.radixKey);
        term_.settle();
        EXPECT_NE(term_.screenText().find(c.shown), std::string::npos) << term_.screenText();
        term_.alt('o');
        term_.settle(200);
        EXPECT_TRUE(e2e::WaitForRowStart(term_, e2e::kFirstHexRow + 0, "000001f0")) << c.shown << ": " << hexRow(0);
    }
}

}  // namespace

// Now and then a command in the Search dialog makes its caption flash: the
// other caption reaches the terminal in a frame of its own, and the caption
// returns to "Search".
TEST_F(SearchEndToEnd, TheCaptionFlashIsSeen) {
    open(e2e::Counting(256));
    openFind("", false);
    const size_t before = term_.rawOutput().size();
    bool flashed = false;
    for (int i = 0; i < 200 && !flashed; ++i) {
        term_.alt(i % 2 == 0 ? 't' : 'h');   // a radio button: a WM_COMMAND each
        term_.settle(20, 1000);
        flashed = term_.rawOutput().find("Looking for bytes", before) != std::string::npos;
    }
    EXPECT_TRUE(flashed);
    ASSERT_TRUE(term_.waitForText("Hex bytes")) << term_.screenText();
    EXPECT_EQ(term_.screenText().find("Looking for bytes"), std::string::npos) << term_.screenText();
    EXPECT_NE(term_.screenText().find(" Search "), std::string::npos) << term_.screenText();
}
