// The sequence that sets the terminal's clipboard, bare and inside the DCS
// strings of tmux and screen.
#include <gtest/gtest.h>

#include <string>

#include "display/clipboard_sequence.h"

using qsys::display::ClipboardSequence;
using qsys::display::Multiplexer;

// Text lengths of 5, 0, 1 and 3 bytes cover one, no and two base64 padding signs. For tmux the
// inner ESC is doubled; for screen it goes in as it is.
TEST(ClipboardSequence, Base64InOsc52WrappedForEachMultiplexer) {
    struct Case {
        std::string text;
        Multiplexer via;
        std::string sequence;
    } cases[] = {
        {"de ad", Multiplexer::None, "\x1b]52;c;ZGUgYWQ=\x07"},
        {"", Multiplexer::None, "\x1b]52;c;\x07"},
        {"a", Multiplexer::None, "\x1b]52;c;YQ==\x07"},
        {"abc", Multiplexer::None, "\x1b]52;c;YWJj\x07"},
        {"\x1b\x07\xff", Multiplexer::None, "\x1b]52;c;Gwf/\x07"},   // controls travel encoded
        {"de ad", Multiplexer::Tmux, "\x1bPtmux;\x1b\x1b]52;c;ZGUgYWQ=\x07\x1b\\"},
        {"de ad", Multiplexer::Screen, "\x1bP\x1b]52;c;ZGUgYWQ=\x07\x1b\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(ClipboardSequence(c.text, c.via), c.sequence) << c.text;
}

TEST(ClipboardSequence, ScreenTakesALongSequenceInPiecesItsStringsHold) {
    // 3000 bytes make 4000 base64 characters, 4008 with the introducer and BEL, so at 768 a piece
    // at least six are needed.
    const std::string sequence = ClipboardSequence(std::string(3000, 'x'), Multiplexer::Screen);
    std::string joined;
    size_t at = 0;
    while (at < sequence.size()) {
        ASSERT_EQ(sequence.compare(at, 2, "\x1bP"), 0);
        size_t end = sequence.find("\x1b\\", at + 2);
        // Fatal, since npos + 2 would wrap round to 1 and send the walk back to the start.
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - (at + 2), 768u);
        joined += sequence.substr(at + 2, end - (at + 2));
        // The next piece must open right here, so stray bytes between pieces fail the check above.
        at = end + 2;
    }
    // Catches bytes lost or repeated at a cut, and an empty result, which skips the loop.
    EXPECT_EQ(joined, ClipboardSequence(std::string(3000, 'x'), Multiplexer::None));
}
