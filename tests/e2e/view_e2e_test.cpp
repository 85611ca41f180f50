// The hex view of the real binary: rows, the scrolling keys, a resize and a
// file of 1 GiB.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "e2e_support.h"

namespace {

// The row of the page that shows the line at `offset`, as the view writes it.
std::string RowStart(uint32_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x  ", offset);
    return text;
}

class ViewEndToEnd : public ::testing::Test {
protected:
    // 100 x 40: caption, menu bar, 37 client rows, the horizontal bar.
    void SetUp() override {
        file_ = e2e::WriteFile("view.bin", e2e::Counting(16 * 1000));
        e2e::StartQuillon(term_, {file_});
    }
    std::string hexRow(int k) const { return term_.rowText(e2e::kFirstHexRow + k); }
    void key(void (qtest::PtyTerminal::*press)()) {
        (term_.*press)();
        term_.settle();
    }
    std::string file_;
    qtest::PtyTerminal term_{100, 40};
};

TEST_F(ViewEndToEnd, ShowsTheFileAsRowsOfSixteenBytes) {
    EXPECT_TRUE(e2e::WaitForRowStart(term_, e2e::kFirstHexRow + 0, "00000000  00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"))
        << hexRow(0);
    EXPECT_TRUE(e2e::WaitForRowStart(term_, e2e::kFirstHexRow + 2, RowStart(0x20) + "20 21 22 23")) << hexRow(2);
    // Bytes 0x20..0x2f as characters in the text column.
    EXPECT_NE(hexRow(2).find(" !\"#$%&'()*+,-./"), std::string::npos) << hexRow(2);
    EXPECT_TRUE(e2e::WaitForTitle(term_, "16,000 bytes")) << term_.title();
}

TEST_F(ViewEndToEnd, KeysMoveThroughTheFile) {
    key(&qtest::PtyTerminal::down);
    EXPECT_TRUE(e2e::WaitForRowStart(term_, e2e::kFirstHexRow + 0, RowStart(0x10))) << hexRow(0);
    key(&qtest::PtyTerminal::up);
    EXPECT_TRUE(e2e::WaitForRowStart(term_, e2e::kFirstHexRow + 0, RowStart(0))) << hexRow(0);

    // A page keeps one line of the old page: 37 text rows, 36 lines a page.
    key(&qtest::PtyTerminal::pageDown);
    EXPECT_TRUE(e2e::WaitForRowStart(term_, e2e::kFirstHexRow + 0, RowStart(36 * 16))) << hexRow(0);

    term_.write("\x1b[F");   // End: the last line one or two rows above the bottom
    term_.settle();
    uint32_t lastTop = 1000 - 37 + 2;
    EXPECT_TRUE(e2e::WaitForRowStart(term_, e2e::kFirstHexRow + 0, RowStart(lastTop * 16))) << hexRow(0);
    EXPECT_NE(term_.screenText().find(RowStart(999 * 16)), std::string::npos);

    term_.write("\x1b[H");   // Home
    term_.settle();
    EXPECT_TRUE(e2e::WaitForRowStart(term_, e2e::kFirstHexRow + 0, RowStart(0))) << hexRow(0);

    key(&qtest::PtyTerminal::right);   // one column to the right
    EXPECT_TRUE(e2e::WaitForRowStart(term_, e2e::kFirstHexRow + 0, "0000000  00 01")) << hexRow(0);
}

TEST_F(ViewEndToEnd, AResizeShowsMoreRowsAndDropsTheHorizontalBar) {
    term_.resize(120, 50);
    term_.settle(200);
    EXPECT_EQ(term_.rowText(0).size() >= 100, true);
    // Wider than a row: no horizontal bar, so the last row shows file data.
    EXPECT_TRUE(e2e::WaitForRowStart(term_, 49, RowStart(46 * 16))) << term_.screenText();
    term_.resize(60, 20);
    term_.settle(200);
    EXPECT_TRUE(e2e::WaitForRowStart(term_, e2e::kFirstHexRow + 0, RowStart(0))) << hexRow(0);
}

TEST(ViewEndToEndLarge, AFileOfOneGibibyteOpensAndShowsItsEnd) {
    std::string path = e2e::TempPath("large.bin");
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const off_t size = off_t(1) << 30;
    ASSERT_EQ(::ftruncate(fd, size), 0);
    const char tail[] = "THE END.";
    ASSERT_EQ(::pwrite(fd, tail, 8, size - 8), 8);
    ::close(fd);

    qtest::PtyTerminal term(100, 40);
    e2e::StartQuillon(term, {path});
    EXPECT_TRUE(e2e::WaitForTitle(term, "1,073,741,824 bytes")) << term.title();
    term.write("\x1b[F");
    ASSERT_TRUE(term.waitForText("THE END.")) << term.screenText();
    EXPECT_NE(term.screenText().find("3ffffff0"), std::string::npos);
    ::unlink(path.c_str());
}

}  // namespace
