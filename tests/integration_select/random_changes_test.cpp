// The whole program under random selections, pastes, fills, Replace Alls,
// cursor moves and saves, every question answered either way at random:
// the file keeps its length, and after a last save it holds what the
// program shows.
#include <random>

#include "integration/session.h"
#include "integration_select/terminal_paste.h"
#include "select/file_bytes.h"

namespace quillon_test {
namespace {

using RandomChanges = ProgramSession;
using qsys::display::ModCtrl;
using qsys::display::ModShift;

constexpr size_t kSize = 70000;   // five windows and a bit

std::string RandomHex(std::mt19937& rng, int bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        text += digits[rng() % 16];
        text += digits[rng() % 16];
        text += ' ';
    }
    return text;
}

TEST_F(RandomChanges, TheFileKeepsItsLengthAndEndsAsShown) {
    Start({MakeFile("a.bin", Pattern(kSize))});
    ToggleMode();
    std::mt19937 rng(2025);
    int changes = 0;
    std::vector<uint8_t> last = Pattern(kSize);
    const uint16_t moves[] = {VK_RIGHT, VK_LEFT, VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_END, VK_HOME};
    for (int round = 0; round < 1000; ++round) {
        switch (rng() % 6) {
        case 0:
            Key(moves[rng() % 8], 0, rng() % 2 ? ModShift : 0);
            break;
        case 1:
            PushTerminalPaste(driver(), RandomHex(rng, 1 + static_cast<int>(rng() % 40)));
            Idle();
            break;
        case 2:
            Key(VK_NEXT, 0, ModShift);
            Alt('E');
            Type("f");
            Type(RandomHex(rng, 1 + static_cast<int>(rng() % 3)));
            Enter();
            break;
        case 3:
            Alt('S');
            Type("r");
            Type(RandomHex(rng, 1));
            Key(VK_TAB);
            Type(RandomHex(rng, 1));
            Alt('A');
            break;
        case 4:
            Key('S', 0x13, ModCtrl);
            break;
        default:
            Key(rng() % 2 ? VK_END : VK_HOME, 0, ModCtrl);
            break;
        }
        // Whatever asks is answered at random; a dialog left open is closed.
        for (int i = 0; i < 4 && (OnScreen("Write ") || OnScreen("Only ") || OnScreen("save the changes") ||
                                  OnScreen("Error") || OnScreen("Fill with") || OnScreen("Find what"));
             ++i) {
            driver().advanceClock(500);   // a pause: the answer is not taken for typing that goes on
            rng() % 3 ? Enter() : Esc();
        }
        while (OnScreen("Select all") || OnScreen("Find Previous")) Esc();   // a menu left open
        ASSERT_FALSE(Ended()) << round;
        ASSERT_EQ(ReadHost("a.bin").size(), kSize) << round;
        if (editor.modified || ReadHost("a.bin") != last) ++changes;
        last = ReadHost("a.bin");
    }
    driver().advanceClock(500);
    Key('S', 0x13, ModCtrl);
    EXPECT_GT(changes, 250) << "the rounds changed bytes";
    std::vector<uint8_t> shown(kSize);
    ASSERT_TRUE(ReadShownBytes(0, shown.data(), kSize));
    EXPECT_EQ(ReadHost("a.bin"), shown);
}

}  // namespace
}  // namespace quillon_test
