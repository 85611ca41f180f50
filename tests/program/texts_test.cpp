// The title bar text, the percent figure and the status row's fields.
#include "document/status_text.h"

#include <string>

#include "program_fixture.h"

namespace {

using Texts = ProgramTest;

std::string Title() { return editor.titleText; }
// Taken by length because the row is a block of kStatusColumns characters, which the fixture fills
// with spaces and no terminating zero.
std::string StatusRow() { return std::string(editor.statusRow, kStatusColumns); }

TEST_F(Texts, TitleGroupsTheSizeInThousands) {
    strcpy(editor.fileName, "C:\\DATA\\A.BIN");
    // The title shows the stored figure and does not work it out again, so every size below, even
    // 0, ends in "  5 %".
    editor.percent = 5;
    struct Case {
        FileOffset size;
        const char* digits;
    } cases[] = {
        {0, "0"},           {999, "999"},           {1000, "1,000"},
        {65536, "65,536"},  {999999, "999,999"},    {1000000, "1,000,000"},
        {1234567, "1,234,567"}, {2147483647, "2,147,483,647"},
    };
    for (const Case& c : cases) {
        editor.fileSize = c.size;
        UpdateTitle();
        EXPECT_EQ(Title(), std::string("Quillon     C:\\DATA\\A.BIN (") + c.digits + " bytes)  5 %");
    }
}

// The figure is padded to two places, so 5 and 42 end in the same column. 100 takes a third place
// and makes the title one character longer.
TEST_F(Texts, TitleRightAlignsThePercentInTwoPlaces) {
    strcpy(editor.fileName, "X");
    editor.fileSize = 10;
    struct Case {
        int16_t percent;
        const char* tail;
    } cases[] = {{0, ")  0 %"}, {5, ")  5 %"}, {42, ") 42 %"}, {100, ") 100 %"}};
    for (const Case& c : cases) {
        editor.percent = c.percent;
        UpdateTitle();
        EXPECT_EQ(Title(), std::string("Quillon     X (10 bytes") + c.tail);
    }
}

// The longest title is 12 characters of heading, 255 of name, 2 for " (", 25 for the grouped size,
// 7 for " bytes)" and 6 for the percent: 307, plus the terminating zero that titleText must also
// have room for.
TEST_F(Texts, TitleHoldsTheLongestName) {
    memset(editor.fileName, 'N', kNameCapacity - 1);
    editor.fileName[kNameCapacity - 1] = '\0';
    editor.fileSize = INT64_MAX;
    editor.percent = 100;
    UpdateTitle();
    EXPECT_EQ(Title(), "Quillon     " + std::string(255, 'N') + " (9,223,372,036,854,775,807 bytes) 100 %");
}

// Dividing the size by 100 first avoids overflow but rounds the divisor down. For 2147483647 it is
// 21474836, so an offset 16 bytes before the end gives 100. For INT64_MAX the divisor times 100
// ends in 800 and the offset in 791, so the result stays at 99.
TEST_F(Texts, PercentDividesALargeFileFirst) {
    struct Case {
        FileOffset size, offset;
        int16_t percent;
    } cases[] = {
        {200, 173, 86},
        {20000000, 10000000, 50},
        {20000000, 19999999, 99},
        {20000001, 19999999, 99},
        {2147483647, 2147483647 - 16, 100},
        {2147483647, 1073741823, 50},
        {FileOffset(1) << 40, FileOffset(1) << 39, 50},
        {INT64_MAX, INT64_MAX - 16, 99},
        {INT64_MAX, INT64_MAX / 100 - 1, 0},
    };
    for (const Case& c : cases) {
        editor.fileSize = c.size;
        ComputePercent(c.offset);
        EXPECT_EQ(editor.percent, c.percent) << c.size << " at " << c.offset;
    }
    editor.fileSize = 0;
    editor.percent = 37;
    // A size of 0 would be a division by zero, so the call returns with the old figure in place.
    ComputePercent(100);
    EXPECT_EQ(editor.percent, 37) << "an empty file keeps the figure";
}

TEST_F(Texts, MessageFieldIsClearedBeforeEachText) {
    SetStatusMessage("Searching ...");
    SetStatusMessage("Not found");
    // "Searching ..." is longer than "Not found", so its tail would show here if the field were
    // not blanked first.
    EXPECT_EQ(StatusRow().substr(12, 25), "Not found" + std::string(16, ' '));
    EXPECT_EQ(StatusRow().substr(0, 12), "Offset:     ");
    EXPECT_EQ(StatusRow().substr(37), std::string(48, ' '));
    SetStatusMessage("");
    EXPECT_EQ(StatusRow(), "Offset:" + std::string(78, ' '));
}

TEST_F(Texts, AMatchAtASixteenDigitOffsetIsShownWhole) {
    memcpy(editor.statusRow + 40, "READ ONLY", 9);
    SetStatusMessage("Found at: 7ffffffffffffff0");
    // The text has 26 characters and fills columns 12 to 37, one more than the 25 checked above.
    // Two blanks remain before the mark at column 40.
    EXPECT_EQ(StatusRow().substr(12, 32), "Found at: 7ffffffffffffff0  READ");
    SetStatusMessage("Not found");
    // Clearing must reach column 37 to remove the last digit, yet stop before column 40: 9
    // characters and 19 blanks, then the "R" of the mark.
    EXPECT_EQ(StatusRow().substr(12, 29), "Not found" + std::string(19, ' ') + "R");
}

TEST_F(Texts, ReadOnlyMarkComesAndGoesWithTheFile) {
    const std::string locked = MakeFile("locked.bin", Pattern(10), 0444);
    const std::string open = MakeFile("open.bin", Pattern(10));
    OpenDocument(locked.c_str());
    ASSERT_GT(editor.fileHandle, 0);
    EXPECT_EQ(editor.readOnly, 1);
    EXPECT_EQ(StatusRow().substr(40, 10), "READ ONLY ");
    OpenDocument(open.c_str());
    EXPECT_EQ(editor.readOnly, 0);
    EXPECT_EQ(StatusRow().substr(40, 10), std::string(10, ' '));
    EXPECT_EQ(StatusRow(), "Offset:" + std::string(78, ' '));
}

}  // namespace
