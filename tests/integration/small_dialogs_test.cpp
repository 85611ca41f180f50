// The program's dialogs in small terminals: each keeps its field, its
// buttons and its labels on the screen, and works from there.
#include "session.h"

namespace quillon_test {
namespace {

using SmallDialogs = ProgramSession;

TEST_F(SmallDialogs, KeepFieldButtonsAndLabelsOnTheScreen) {
    for (auto [cols, rows] : {std::pair{45, 15}, {30, 10}}) {
        SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
        Start({MakeFile("a.bin", Pattern(40000))}, cols, rows);

        Alt('S');
        Key('F', U'f');
        Type("qz");   // into the focused field
        for (const char* text : {"Search for:", "qz", "Find", "Find Next", "Cancel", "Hex bytes", "Text",
                                 "Search entire file", "Match uppercase"})
            EXPECT_TRUE(OnScreen(text)) << text << "\n" << ScreenText();
        Click("Cancel");
        EXPECT_FALSE(OnScreen("Search for:")) << ScreenText();

        Alt('F');
        Key('G', U'g');
        Type("100");
        for (const char* text : {"New position:", "100", "Ok", "Cancel", "HEX", "DEC", "OCT"})
            EXPECT_TRUE(OnScreen(text)) << text << "\n" << ScreenText();
        Click("Ok");
        EXPECT_EQ(editor.topLine, 0x100 / 16) << ScreenText();

        Quit();
    }
}

}  // namespace
}  // namespace quillon_test
