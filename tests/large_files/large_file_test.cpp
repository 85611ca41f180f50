// Files at and past the sizes of 32-bit offsets, on the whole program:
// sparse files in which only a few marked bytes are written.  The first
// byte is 51, the last e1, and 5a a5 5a a5 straddles 2^31 and 2^32 where
// the file reaches past them.
#include "integration_search/ui_driver.h"

#include <qwin.h>

#include <cinttypes>

#include "support/test_files.h"

namespace {

constexpr int kStatusRow = 2;
constexpr int kFirstHexRow = 3;
constexpr int64_t k2G = int64_t(1) << 31;
constexpr int64_t k4G = int64_t(1) << 32;
const std::vector<uint8_t> kStraddle = {0x5a, 0xa5, 0x5a, 0xa5};

struct Size {
    int64_t bytes;
    const char* grouped;   // as the title shows it
    int digits;            // of the offset column
};
void PrintTo(const Size& size, std::ostream* out) { *out << size.bytes; }

std::string Hex(int64_t value, int digits) {
    char text[24];
    snprintf(text, sizeof text, "%0*" PRIx64, digits, static_cast<uint64_t>(value));
    return text;
}

class LargeFile : public testing::Test {
protected:
    // The file of `size` bytes with its marks, open in a session of 100 x 40.
    void Start(int64_t size) {
        path_ = dir_.path() + "/big.bin";
        if (std::string why = qtest::MakeSparseFile(path_, size, size - 1, {0xE1}); !why.empty())
            GTEST_SKIP() << why;
        marked_ = {0, size - 1};
        ASSERT_TRUE(qtest::WriteHostBytesAt(path_, 0, {0x51}));
        for (int64_t boundary : {k2G, k4G})
            if (boundary + 2 <= size) {
                ASSERT_TRUE(qtest::WriteHostBytesAt(path_, boundary - 2, kStraddle));
                marked_.push_back(boundary - 2);
            }
        ui_ = std::make_unique<ui::Session>(std::vector<std::string>{"quillon", path_});
        ASSERT_EQ(editor.fileSize, size);
    }
    std::string Row(int y) { return ui_->driver().row(y); }
    std::string Title() { return ui_->driver().title(); }
    int ThumbPosition() { return GetScrollPos(editor.mainWindow, SB_VERT); }
    // The screen row that shows the file's line whole, or -1.
    int RowOfLine(int64_t line) {
        const int64_t k = line - editor.topLine;
        return k >= 0 && k < editor.pageLines - 1 ? kFirstHexRow + static_cast<int>(k) : -1;
    }

    ui::TempDir dir_;
    std::string path_;
    std::vector<int64_t> marked_;
    std::unique_ptr<ui::Session> ui_;
};

class EverySize : public LargeFile, public testing::WithParamInterface<Size> {};

TEST_P(EverySize, ShowsTheFirstAndLastLinesWithThePercentAndTheThumbAtBothEnds) {
    const int64_t size = GetParam().bytes;
    const int digits = GetParam().digits, widening = digits - 8;
    Start(size);
    if (IsSkipped()) return;
    const std::string grouped = std::string("(") + GetParam().grouped + " bytes)";
    EXPECT_NE(Title().find(grouped + "  0 %"), std::string::npos) << Title();
    const std::string first = Row(kFirstHexRow);
    EXPECT_EQ(first.substr(0, digits + 8), Hex(0, digits) + "  51 00 ") << ui::Screen(ui_->driver());
    EXPECT_EQ(first.substr(57 + widening, 3), "  Q") << first;
    EXPECT_EQ(ThumbPosition(), 0);

    ui_->Key(VK_END);
    EXPECT_EQ(editor.topLine, editor.lastTopLine);
    EXPECT_NE(Title().find(grouped + " 99 %"), std::string::npos) << Title();
    EXPECT_EQ(ThumbPosition(), editor.scrollMax);
    EXPECT_EQ(editor.scrollMax, 32767);
    const int64_t lastLine = (size - 1) / 16;
    const int y = RowOfLine(lastLine);
    ASSERT_GE(y, 0);
    const std::string row = Row(y);
    EXPECT_EQ(row.substr(0, digits + 1), Hex(lastLine * 16, digits) + " ") << row;
    const int column = 10 + widening + 3 * static_cast<int>((size - 1) % 16);
    EXPECT_EQ(row.substr(column, 3), "e1 ") << row;
    if (const int next = RowOfLine(lastLine + 1); next >= 0) {
        EXPECT_EQ(Row(next).substr(0, kLineColumns), std::string(kLineColumns, ' ')) << "nothing past the end";
    }

    ui_->Key(VK_HOME);
    EXPECT_EQ(editor.topLine, 0);
    EXPECT_EQ(ThumbPosition(), 0);
    EXPECT_NE(Title().find(grouped + "  0 %"), std::string::npos) << Title();
}

TEST_P(EverySize, GoesToEachBoundaryInEachRadix) {
    const int64_t size = GetParam().bytes;
    Start(size);
    if (IsSkipped()) return;
    for (int64_t offset : {k2G - 1, k2G, k4G - 1, k4G, k4G + 1, size - 1}) {
        if (offset >= size) continue;
        for (char radix : {'\0', 'd', 'c'}) {
            char text[32];
            snprintf(text, sizeof text, radix == 0 ? "%" PRIx64 : radix == 'd' ? "%" PRId64 : "%" PRIo64, offset);
            SCOPED_TRACE(text);
            ui_->GoTo(radix, text);
            EXPECT_EQ(editor.gotoValue, offset);
            EXPECT_EQ(editor.topLine, offset / 16);
            EXPECT_EQ(Row(kFirstHexRow).substr(0, GetParam().digits), Hex(offset / 16 * 16, GetParam().digits));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EverySize,
                         testing::Values(Size{k2G - 1, "2,147,483,647", 8}, Size{k2G, "2,147,483,648", 8},
                                         Size{k4G - 1, "4,294,967,295", 8}, Size{k4G, "4,294,967,296", 8},
                                         Size{k4G + 1, "4,294,967,297", 9}, Size{5 * (k4G / 4), "5,368,709,120", 9},
                                         Size{int64_t(1) << 40, "1,099,511,627,776", 10}),
                         [](const testing::TestParamInfo<Size>& info) { return std::to_string(info.param.bytes); });

TEST_F(LargeFile, ASearchFindsTheMatchThatStraddlesEachBoundary) {
    Start(5 * (k4G / 4));
    if (IsSkipped()) return;
    for (int64_t boundary : {k2G, k4G}) {
        SCOPED_TRACE(boundary);
        ui_->GoTo(0, Hex(boundary - 0x40, 1));
        ui_->Menu('s', 'f');
        ASSERT_TRUE(ui::OnScreen(ui_->driver(), "Match uppercase")) << ui::Screen(ui_->driver());
        ui_->Type("5a a5 5a a5");
        ui_->Alt('f');
        EXPECT_EQ(editor.searchStart, boundary - 0x40);
        EXPECT_EQ(editor.foundAt, boundary - 2);
        // The message field moved right with the offset column.
        EXPECT_EQ(Row(kStatusRow).find("Found at: " + Hex(boundary - 2, 1) + " "), 13u) << Row(kStatusRow);
        EXPECT_EQ(editor.topLine, (boundary - 2) / 16);
    }
}

TEST_F(LargeFile, AnEditSavedPast4GiBLandsThereAndNowhereElse) {
    const int64_t size = 5 * (k4G / 4);
    Start(size);
    if (IsSkipped()) return;
    const int64_t at = k4G + 5;
    ASSERT_TRUE(ui_->Click("VIEW", 1));
    ui_->GoTo(0, Hex(at, 1));
    ASSERT_EQ(editor.cursor, at);
    ui_->Type("ab");
    ASSERT_TRUE(ui_->Click("EDIT", 1));
    ASSERT_TRUE(ui::OnScreen(ui_->driver(), "Do you want to save the changes?"));
    ui_->Key(VK_RETURN, U'\r');

    EXPECT_EQ(qtest::ReadHostBytes(path_, at - 7, 10),
              (std::vector<uint8_t>{0x5a, 0xa5, 0x5a, 0xa5, 0, 0, 0, 0xab, 0, 0}));
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, size);
    // Every run of data on the disk holds a byte that was marked or edited.
    marked_.push_back(at);
    for (const auto& [start, end] : qtest::DataRunsOf(path_)) {
        bool holdsOne = false;
        for (int64_t offset : marked_) holdsOne = holdsOne || (start <= offset && offset < end);
        EXPECT_TRUE(holdsOne) << "data at " << start << " ... " << end;
    }
}

// A 1 TiB file's offsets take 10 digits: the bytes, the characters, the
// columns a click hits, the highlight and the horizontal range all stand
// two columns further right.
TEST_F(LargeFile, TheWiderOffsetMovesEveryColumnAfterIt) {
    Start(int64_t(1) << 40);
    if (IsSkipped()) return;
    ASSERT_TRUE(ui_->Click("VIEW", 1));
    struct Click {
        int column;
        uint8_t mode, nibble;
        FileOffset cursor;
    } clicks[] = {
        {12 + 3 * 5 + 1, 1, 1, 5},   // byte 5's low digit
        {12 + 3 * 2, 1, 0, 2},       // byte 2's high digit
        {61 + 7, 2, 0, 7},           // byte 7's character
        {11 + 3 * 4, 2, 0, 7},       // the blank before byte 4: no byte
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.column);
        ui_->driver().pushClick(c.column, kFirstHexRow);
        ui_->Idle();
        EXPECT_EQ(editor.cursor, c.cursor);
        EXPECT_EQ(editor.editMode, c.mode);
        EXPECT_EQ(editor.nibble, c.nibble);
    }
    const auto screen = ui_->driver().screen();
    EXPECT_EQ(screen.at(12 + 3 * 7, kFirstHexRow).bg, editor.highlightBackColor);
    EXPECT_NE(screen.at(12 + 3 * 6, kFirstHexRow).bg, editor.highlightBackColor);
    EXPECT_EQ(screen.at(61 + 7, kFirstHexRow).bg, editor.highlightBackColor);
    // 77 columns a row, 59 of them shown beside the vertical bar.
    ui_->driver().pushResize(60, 20);
    ui_->Idle();
    EXPECT_EQ(editor.hScrollMax, 77 - 59);
}

}  // namespace
