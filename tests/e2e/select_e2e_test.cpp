// Copy and paste in a real terminal: the copied text leaves as OSC 52 in
// the terminal's output, and the terminal's bracketed paste lands in the
// hex column as bytes.
#include "e2e_support.h"

namespace {

// The text of the newest OSC 52 sequence in the output, decoded.
std::string LastClipboard(const std::string& out) {
    const std::string start = "\x1b]52;c;";
    const size_t at = out.rfind(start);
    if (at == std::string::npos) return "(none)";
    const size_t end = out.find('\x07', at);
    const std::string coded = out.substr(at + start.size(), end - at - start.size());
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    uint32_t bits = 0;
    int count = 0;
    for (char c : coded) {
        const size_t v = digits.find(c);
        if (v == std::string::npos) break;
        bits = bits << 6 | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            text += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return text;
}

TEST(SelectEndToEnd, CopiesReachTheTerminalsClipboard) {
    qtest::PtyTerminal term(100, 40);
    e2e::StartQuillon(term, {e2e::WriteFile("copy.bin", e2e::Counting(20))});
    term.write("\x01");   // Ctrl+A: select all
    term.write("\x03");   // Ctrl+C: hex pairs
    ASSERT_TRUE(term.waitForText("Copied 20 bytes")) << term.screenText();
    EXPECT_EQ(LastClipboard(term.rawOutput()), "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11 12 13");
    term.alt('e');
    term.settle();
    term.write("a");
    ASSERT_TRUE(term.waitForText("Plain hex")) << term.screenText();
    term.alt('p');   // plain hex
    term.settle();
    term.enter();
    const std::string plain = "000102030405060708090a0b0c0d0e0f10111213";
    for (int i = 0; i < 40 && LastClipboard(term.rawOutput()) != plain; ++i) term.pump(50);
    EXPECT_EQ(LastClipboard(term.rawOutput()), plain) << term.screenText();
}

TEST(SelectEndToEnd, ABracketedPasteGoesIntoTheHexColumnAsBytes) {
    qtest::PtyTerminal term(100, 40);
    const std::string file = e2e::WriteFile("paste.bin", e2e::Counting(300));
    e2e::StartQuillon(term, {file});
    e2e::EnterEditMode(term);
    term.write("\x1b[200~de ad\r\nbe ef\x1b[201~");
    EXPECT_TRUE(e2e::WaitForRowStart(term, e2e::kFirstHexRow, "00000000  de ad be ef 04"))
        << term.rowText(e2e::kFirstHexRow);
    EXPECT_TRUE(term.waitForText("Pasted 4 bytes")) << term.screenText();
    EXPECT_EQ(e2e::ReadFile(file), e2e::Counting(300)) << "a paste is a pending edit";
}

// Keys typed behind a paste are typed after it: read with it, or after a
// paste whose end never came, which is taken once the terminal has been
// quiet for a second, with no key needed to wake the program.
TEST(SelectEndToEnd, KeysBehindAPasteAreTypedAfterIt) {
    struct Case {
        const char* name;
        const char* paste;   // written at once
        const char* keys;    // written once the paste is taken
        const char* row;
    };
    const Case cases[] = {
        {"read with the paste", "\x1b[200~de ad\x1b[201~ff", "", "00000000  de ad ff 03"},
        {"after a paste without its end", "\x1b[200~de ad", "ff", "00000000  de ad ff 03"},
    };
    for (const Case& c : cases) {
        qtest::PtyTerminal term(100, 40);
        e2e::StartQuillon(term, {e2e::WriteFile("paste.bin", e2e::Counting(300))});
        e2e::EnterEditMode(term);
        term.write(c.paste);
        EXPECT_TRUE(term.waitForText("Pasted 2 bytes")) << c.name << "\n" << term.screenText();
        term.write(c.keys);
        EXPECT_TRUE(e2e::WaitForRowStart(term, e2e::kFirstHexRow, c.row)) << c.name << ": " << term.rowText(e2e::kFirstHexRow);
    }
}

}  // namespace
