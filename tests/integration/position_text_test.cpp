// The status row says where the edit cursor is, from its column 52 on, in
// every width, beside the message field and never over it; view mode shows
// no such text.
#include <unistd.h>

#include "session.h"

namespace quillon_test {
namespace {

constexpr int kStatusRow = 2;

class PositionText : public ProgramSession {
protected:
    // The status row from column 52 to the scroll bar, without the blanks
    // at its end.
    std::string Position() {
        std::string text = Row(kStatusRow).substr(52, static_cast<size_t>(driver().width() - 1 - 52));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
};
using qsys::display::ModCtrl;


TEST_F(PositionText, ShowsTheCursorsOffsetAndByteInEditModeOnly) {
    for (int width : {80, 100, 132}) {
        SCOPED_TRACE(width);
        Start({MakeFile("a.bin", Pattern(20000))}, width, 30);
        // Go to 1f40 (8000), whose byte is 8000 mod 251 = 219.
        Alt('F');
        Key('G', U'g');
        Type("1f40");
        Alt('O');
        EXPECT_EQ(Position(), "") << "view mode";
        ToggleMode();
        EXPECT_EQ(editor.cursor, 8000 - 8000 % 16) << "edit mode starts on the top line";
        Key(VK_NEXT);
        Key(VK_PRIOR);
        // The cursor goes to the match; the message says where it was found.
        Alt('S');
        Key('F', U'f');
        Type("db");
        Alt('F');
        ASSERT_EQ(editor.cursor, 8000);
        const std::string status = Row(kStatusRow);
        EXPECT_EQ(status.substr(12, 14), "Found at: 1f40") << status;
        EXPECT_EQ(Position(), "0x1F40  8,000  DB 219") << status;
        Type("7");
        EXPECT_EQ(Position(), "0x1F40  8,000  7B 123");
        ToggleMode();
        Esc();   // the save question: the edit is discarded
        EXPECT_EQ(Position(), "") << "view mode again";
        AltF4();
        Enter();
        int code;
        ASSERT_TRUE(WaitExit(&code));
        session.reset();
    }
}

TEST_F(PositionText, TheLargestOffsetFitsTheRow) {
    const std::string path = MakeFile("big.bin", {});
    ASSERT_EQ(truncate(path.c_str(), INT32_MAX), 0);
    Start({path}, 132, 30);
    ToggleMode();
    Key(VK_END, 0, ModCtrl);
    EXPECT_EQ(Position(), "0x7FFFFFFE  2,147,483,646  00 0");
}

}  // namespace
}  // namespace quillon_test
