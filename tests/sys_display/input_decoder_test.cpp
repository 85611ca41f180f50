// The input decoder: a table of byte strings and the events they make, Esc
// against Alt by time, and a fuzz run over random bytes and random splits.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "display/input_decoder.h"
#include "qwin.h"

namespace qsys::display {
namespace {

using T = InputEvent::Type;

}  // namespace

void PrintTo(const InputEvent& e, std::ostream* os) {
    *os << "{type " << static_cast<int>(e.type) << " vk " << e.vk << " ch " << static_cast<uint32_t>(e.ch)
        << " mods " << int(e.mods) << " button " << e.button << " at " << e.x << "," << e.y
        << (e.pasted ? " pasted" : "") << (e.pasteDropped ? " dropped}" : "}");
}

namespace {

// Leaves type at InputEvent's default, so the expected keys depend on what that default is.
InputEvent key(uint16_t vk, char32_t ch = 0, uint8_t mods = ModNone) {
    InputEvent e;
    e.vk = vk;
    e.ch = ch;
    e.mods = mods;
    return e;
}

// Sets no vk: pasted text must be told apart from typed keys, which carry a vk for letters and
// digits.
InputEvent pasted(char32_t ch) {
    InputEvent e;
    e.ch = ch;
    e.pasted = true;
    return e;
}

InputEvent pasteEnd(bool dropped = false) {
    InputEvent e;
    e.type = T::PasteEnd;
    e.pasteDropped = dropped;
    return e;
}

// Takes zero-based cells, while the reports in the tables count from one: a report at 10;5 is
// expected as x 9, y 4. Button 0 is the default, 2 is the right button and -1 stands for motion
// with no button held.
InputEvent mouse(T type, int x, int y, int button = 0, uint8_t mods = ModNone) {
    InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button;
    e.mods = mods;
    return e;
}

InputEvent focus(T type) {
    InputEvent e;
    e.type = type;
    return e;
}

// Takes only what the decoder has already queued. It doesn't move the time on, so bytes still
// waiting for their deadline stay inside the decoder, and an empty result can mean "not decided
// yet".
std::vector<InputEvent> drain(InputDecoder& d) {
    std::vector<InputEvent> out;
    InputEvent e;
    while (d.next(e)) out.push_back(e);
    return out;
}

// All bytes at once, then time runs out for anything still pending.
std::vector<InputEvent> decode(const std::string& bytes) {
    // The 1000 ms between feed and advance are well past the 25 ms Esc delay and just reach the
    // quiet second that ends a paste, so nothing remains undecided when the events are drained.
    InputDecoder d(25);
    d.feed(bytes, 1000);
    d.advance(2000);
    return drain(d);
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<InputEvent> events;
};

TEST(InputDecoder, TableOfSequences) {
    const std::vector<Case> cases = {
        {"letters", "aZ5 ", {key('A', 'a'), key('Z', 'Z', ModShift), key('5', '5'), key(VK_SPACE, ' ')}},
        {"punctuation has no vk", "-", {key(0, '-')}},
        {"utf8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {key(0, U'é'), key(0, U'€'), key(0, U'\U0001F600')}},
        {"enter cr and lf", "\r\n", {key(VK_RETURN, '\r'), key(VK_RETURN, '\r')}},
        {"tab, shift tab", "\t\x1b[Z", {key(VK_TAB, '\t'), key(VK_TAB, '\t', ModShift)}},
        {"backspace del and bs", "\x7f\x08", {key(VK_BACK, 8), key(VK_BACK, 8)}},
        {"ctrl letters", "\x01\x1a", {key('A', 1, ModCtrl), key('Z', 0x1a, ModCtrl)}},
        {"lone esc", "\x1b", {key(VK_ESCAPE, 0x1b)}},
        {"esc esc", "\x1b\x1b", {key(VK_ESCAPE, 0x1b), key(VK_ESCAPE, 0x1b)}},
        {"alt letter", "\x1bx\x1b" "F", {key('X', 'x', ModAlt), key('F', 'F', ModShift | ModAlt)}},
        {"alt utf8", "\x1b\xc3\xa9", {key(0, U'é', ModAlt)}},
        {"alt [ and alt O by time", "\x1b[", {key(0, '[', ModAlt)}},
        {"cursor keys csi", "\x1b[A\x1b[B\x1b[C\x1b[D", {key(VK_UP), key(VK_DOWN), key(VK_RIGHT), key(VK_LEFT)}},
        {"cursor keys ss3", "\x1bOA\x1bOD", {key(VK_UP), key(VK_LEFT)}},
        {"home end", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         {key(VK_HOME), key(VK_END), key(VK_HOME), key(VK_END), key(VK_HOME), key(VK_END), key(VK_HOME), key(VK_END)}},
        {"insert delete pages", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {key(VK_INSERT), key(VK_DELETE), key(VK_PRIOR), key(VK_NEXT)}},
        {"f1-f4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {key(VK_F1), key(VK_F2), key(VK_F3), key(VK_F4)}},
        {"f1-f12 csi", "\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
         {key(VK_F1), key(VK_F5), key(VK_F6), key(VK_F10), key(VK_F11), key(VK_F12)}},
        {"modifier parameters", "\x1b[1;2A\x1b[1;3B\x1b[1;5C\x1b[1;6D\x1b[5;5~\x1b[1;2P",
         {key(VK_UP, 0, ModShift), key(VK_DOWN, 0, ModAlt), key(VK_RIGHT, 0, ModCtrl),
          key(VK_LEFT, 0, ModShift | ModCtrl), key(VK_PRIOR, 0, ModCtrl), key(VK_F1, 0, ModShift)}},
        // xterm (CSI and SS3), VT220-style, rxvt and the console; a report
        // of the cursor at row 5 is no key.
        {"shift f3 forms", "\x1b[1;2R\x1bO2R\x1b[13;2~\x1b[25~\x1b[34~\x1b[25;5~\x1b[5;10R",
         {key(VK_F3, 0, ModShift), key(VK_F3, 0, ModShift), key(VK_F3, 0, ModShift), key(VK_F3, 0, ModShift),
          key(VK_F10, 0, ModShift), key(VK_F3, 0, ModShift | ModCtrl)}},
        {"keypad enter", "\x1bOM", {key(VK_RETURN, '\r')}},
        {"esc before a function key is alt", "\x1b\x1b[14~\x1b\x1bOS\x1b\x1b[1;5H\x1b\x1b[6~",
         {key(VK_F4, 0, ModAlt), key(VK_F4, 0, ModAlt), key(VK_HOME, 0, ModAlt | ModCtrl), key(VK_NEXT, 0, ModAlt)}},
        {"esc before a cursor key is alt", "\x1b\x1b[A\x1b\x1bOD", {key(VK_UP, 0, ModAlt), key(VK_LEFT, 0, ModAlt)}},
        {"esc before esc and a letter", "\x1b\x1bx", {key(VK_ESCAPE, 0x1b), key('X', 'x', ModAlt)}},
        {"esc before alt [ by time", "\x1b\x1b[", {key(VK_ESCAPE, 0x1b), key(0, '[', ModAlt)}},
        {"esc esc esc", "\x1b\x1b\x1b", {key(VK_ESCAPE, 0x1b), key(VK_ESCAPE, 0x1b), key(VK_ESCAPE, 0x1b)}},
        {"esc before a mouse report changes nothing", "\x1b\x1b[<0;1;1M", {mouse(T::MouseDown, 0, 0)}},
        {"mouse press release", "\x1b[<0;1;1M\x1b[<0;10;5m", {mouse(T::MouseDown, 0, 0), mouse(T::MouseUp, 9, 4)}},
        {"mouse right, modifiers", "\x1b[<2;3;4M\x1b[<20;3;4M",
         {mouse(T::MouseDown, 2, 3, 2), mouse(T::MouseDown, 2, 3, 0, ModShift | ModCtrl)}},
        {"mouse drag and motion", "\x1b[<32;5;6M\x1b[<35;7;8M", {mouse(T::MouseMove, 4, 5, 0), mouse(T::MouseMove, 6, 7, -1)}},
        {"wheel", "\x1b[<64;2;3M\x1b[<65;2;3M\x1b[<64;2;3m", {mouse(T::WheelUp, 1, 2), mouse(T::WheelDown, 1, 2)}},
        {"mouse zero and huge coordinates", "\x1b[<0;0;0M\x1b[<0;99999999999;3M",
         {mouse(T::MouseDown, 0, 0), mouse(T::MouseDown, 65535, 2)}},
        {"bad mouse reports dropped", "\x1b[<0;1M\x1b[<3;1;1M\x1b[<128;1;1M\x1b[<66;1;1M", {}},
        {"focus", "\x1b[I\x1b[O", {focus(T::FocusIn), focus(T::FocusOut)}},
        {"paste", "\x1b[200~a\xc3\xa9\x1b[201~b", {pasted('a'), pasted(U'é'), pasteEnd(), key('B', 'b')}},
        {"paste drops controls but keeps tabs and line ends",
         "\x1b[200~\r\n\t\x7f\x1b\x01x\xc2\x9by\n\r\x1b[A\x1b[201~",
         {pasted('\n'), pasted('\t'), pasted('x'), pasted('y'), pasted('\n'), pasted('\n'), pasted('['), pasted('A'),
          pasteEnd()}},
        {"paste end outside a paste", "\x1b[201~q", {key('Q', 'q')}},
        {"invalid utf8 dropped", "\xff\xc3(\xed\xa0\x80\xc0\xaf\xc2\x85z", {key(0, '('), key('Z', 'z')}},
        {"unknown sequences dropped whole", "\x1b[99~\x1b[?1;2c\x1b[1$x\x1b[12;34;56q\x1bOz\x1b[>0;1;2ck",
         {key('K', 'k')}},
        {"mode reports are not keys", "a\x1b[?69;2$yb\x1b[?69$y\x1b[?1;2;3$y", {key('A', 'a'), key('B', 'b')}},
        {"sequence broken by a control", "\x1b[12\rx", {key(VK_RETURN, '\r'), key('X', 'x')}},
        {"incomplete sequence at the end dropped", "a\x1b[1;5", {key('A', 'a')}},
        {"over-long sequence dropped to its final", "\x1b[" + std::string(400, '1') + "~z", {key('Z', 'z')}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.events) << c.name;
}

// The terminal's answers to mode queries, whole or read in two parts, are
// kept for the driver; malformed ones and those of other shapes are not.
TEST(InputDecoder, ModeReportsAreKeptApartFromInput) {
    InputDecoder d(25);
    d.feed("x\x1b[?69;1$y\x1b[?2004;0$y\x1b[?69$y\x1b[69;2$y\x1b[?7;2;1$y\x1b[?69;", 1000);
    d.feed("2$yz", 1001);
    d.advance(2000);
    std::vector<std::pair<int, int>> reports;
    InputDecoder::ModeReport r;
    while (d.nextModeReport(r)) reports.emplace_back(r.mode, r.state);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{69, 1}, {2004, 0}, {69, 2}}));
    EXPECT_EQ(drain(d), (std::vector<InputEvent>{key('X', 'x'), key('Z', 'z')}));

    std::string flood;
    for (int i = 0; i < 1000; ++i) flood += "\x1b[?69;2$y";
    d.feed(flood, 3000);
    int kept = 0;
    while (d.nextModeReport(r)) ++kept;
    EXPECT_LT(kept, 100);
}

TEST(InputDecoder, EscThenLetterIsAltOnlyWithinTheDelay) {
    InputDecoder d(25);
    d.feed("\x1b", 100);
    ASSERT_TRUE(d.deadline());
    EXPECT_EQ(*d.deadline(), 125u);
    EXPECT_TRUE(drain(d).empty());
    d.feed("x", 110);
    EXPECT_EQ(drain(d), (std::vector{key('X', 'x', ModAlt)}));
    EXPECT_FALSE(d.deadline());

    d.feed("\x1b", 200);
    d.advance(224);
    EXPECT_TRUE(drain(d).empty());
    d.advance(225);
    EXPECT_EQ(drain(d), (std::vector{key(VK_ESCAPE, 0x1b)}));

    // A letter arriving late is a letter of its own, after the Esc.
    d.feed("\x1b", 300);
    d.feed("x", 400);
    EXPECT_EQ(drain(d), (std::vector{key(VK_ESCAPE, 0x1b), key('X', 'x')}));

    // Esc Esc is two Escs once the delay is over; the rest of a function
    // key read within it makes Alt and that key.
    d.feed("\x1b\x1b", 500);
    d.advance(525);
    EXPECT_EQ(drain(d), (std::vector{key(VK_ESCAPE, 0x1b), key(VK_ESCAPE, 0x1b)}));
    d.feed("\x1b\x1b[1", 600);
    d.feed("4~", 700);
    EXPECT_EQ(drain(d), (std::vector{key(VK_F4, 0, ModAlt)}));
}

TEST(InputDecoder, EscDelayFromEnvironment) {
    // The variable belongs to the whole process, so it is removed again before the last check and
    // doesn't reach later tests.
    setenv("ESCDELAY", "100", 1);
    EXPECT_EQ(InputDecoder::escDelayFromEnvironment(), 100);
    setenv("ESCDELAY", "junk", 1);
    EXPECT_EQ(InputDecoder::escDelayFromEnvironment(), InputDecoder::kDefaultEscDelayMs);
    unsetenv("ESCDELAY");
    EXPECT_EQ(InputDecoder::escDelayFromEnvironment(), InputDecoder::kDefaultEscDelayMs);
}

// A paste longer than the clipboard takes is dropped from the limit on, up
// to its end (its marker, or a second without input, however long it goes
// on), and its end says so; what follows the end is typed again.
TEST(InputDecoder, APasteOverTheLimitIsDroppedToItsEnd) {
    const size_t limit = InputDecoder::kMaxPasteBytes;
    struct Case {
        const char* name;
        size_t bytes;       // 'p's after the paste's start
        const char* then;   // read at once after them; "" for a second of quiet
    };
    const Case cases[] = {
        {"the limit exactly is whole", limit, "\x1b[201~q"},
        {"a byte more is dropped", limit + 1, "\x1b[201~q"},
        {"a paste without end goes until it is quiet", limit + (size_t{3} << 20), ""},
    };
    for (const Case& c : cases) {
        InputDecoder d(25);
        d.feed("\x1b[200~", 0);
        const std::string chunk(64 * 1024, 'p');
        size_t pastedChars = 0;
        std::vector<InputEvent> others;
        auto take = [&] {
            InputEvent e;
            while (d.next(e)) {
                if (e == pasted('p')) ++pastedChars;
                else others.push_back(e);
            }
        };
        for (size_t sent = 0; sent < c.bytes; sent += chunk.size()) {
            d.feed(std::string_view(chunk).substr(0, std::min(chunk.size(), c.bytes - sent)), 0);
            take();
        }
        const uint64_t after = *c.then ? 0 : InputDecoder::kPasteIdleMs;
        d.advance(after);
        d.feed(*c.then ? c.then : "q", after);
        take();
        EXPECT_EQ(pastedChars, std::min(c.bytes, limit)) << c.name;
        EXPECT_EQ(others, (std::vector<InputEvent>{pasteEnd(c.bytes > limit), key('Q', 'q')})) << c.name;
    }
}

// Bytes arriving at given times, the decoder advanced to each time first as
// the driver does when its wait ends.
struct TimedCase {
    const char* name;
    // Times in milliseconds, in ascending order, each with the bytes read at that moment.
    std::vector<std::pair<uint64_t, std::string>> arrivals;
    uint64_t endMs;   // advanced to last
    std::vector<InputEvent> events;
};

TEST(InputDecoder, PasteEndsAfterASecondWithoutInput) {
    const std::vector<TimedCase> cases = {
        {"quiet paste ends, later keys are keys",
         {{0, "\x1b[200~ab"}, {1000, "c"}}, 1000, {pasted('a'), pasted('b'), pasteEnd(), key('C', 'c')}},
        {"a steady trickle stays a paste",
         {{0, "\x1b[200~a"}, {900, "b"}, {1800, "c"}}, 2700, {pasted('a'), pasted('b'), pasted('c')}},
        {"just under a second is still the paste",
         {{0, "\x1b[200~a"}, {999, "b\x1b[201~x"}}, 5000, {pasted('a'), pasted('b'), pasteEnd(), key('X', 'x')}},
        {"a torn end marker is dropped with the paste",
         {{0, "\x1b[200~a\x1b[20"}, {1500, "\t"}}, 1500, {pasted('a'), pasteEnd(), key(VK_TAB, '\t')}},
        {"an end marker after the timeout is a stray sequence",
         {{0, "\x1b[200~a"}, {1000, "\x1b[201~z"}}, 1000, {pasted('a'), pasteEnd(), key('Z', 'z')}},
        {"Esc inside a quiet paste is not the Esc key",
         {{0, "\x1b[200~\x1b"}, {3000, ""}}, 3000, {pasteEnd()}},
        {"Alt+F4 gets through once the paste is over",
         {{0, "\x1b[200~x"}, {30000, "\x1b[1;3S"}}, 30000, {pasted('x'), pasteEnd(), key(VK_F4, 0, ModAlt)}},
    };
    for (const TimedCase& c : cases) {
        InputDecoder d(25);
        for (const auto& [at, bytes] : c.arrivals) {
            d.advance(at);
            d.feed(bytes, at);
        }
        d.advance(c.endMs);
        EXPECT_EQ(drain(d), c.events) << c.name;
    }
}

// A paste read in two parts, split anywhere (its start or end marker, a
// character's bytes, a CR LF), gives what it gives read at once.
TEST(InputDecoder, PasteSplitAcrossReadsIsThePasteReadAtOnce) {
    const std::string bytes = "x\x1b[200~a\r\n\xc3\xa9\r\rb\x1b[201~y";
    const std::vector<InputEvent> whole = {key('X', 'x'), pasted('a'),  pasted('\n'), pasted(U'\u00e9'), pasted('\n'),
                                           pasted('\n'),   pasted('b'), pasteEnd(),    key('Y', 'y')};
    ASSERT_EQ(decode(bytes), whole);
    for (size_t split = 1; split < bytes.size(); ++split) {
        InputDecoder d(25);
        d.feed(std::string_view(bytes).substr(0, split), 1000);
        std::vector<InputEvent> events = drain(d);
        d.feed(std::string_view(bytes).substr(split), 1010);
        d.advance(2000);
        for (const InputEvent& e : drain(d)) events.push_back(e);
        EXPECT_EQ(events, whole) << "split at " << split;
    }
}

// A report or key the terminal sent at once may be read in two parts, the
// second after the Esc delay when the program was busy in between (painting
// a dialog that has just opened): it must still be one event, or a click
// is lost and its tail typed as text.  Only a lone Esc is decided by time.
TEST(InputDecoder, SequencesReadLateInTwoPartsStayWhole) {
    const std::vector<TimedCase> cases = {
        {"a mouse press", {{0, "\x1b[<0;12;"}, {40, "8M\x1b[<0;12;8m"}}, 40,
         {mouse(T::MouseDown, 11, 7), mouse(T::MouseUp, 11, 7)}},
        {"a cursor key with modifiers", {{0, "\x1b[1;5"}, {100, "A"}}, 100, {key(VK_UP, 0, ModCtrl)}},
        {"a character", {{0, "\xc3"}, {50, "\xa9"}}, 50, {key(0, U'é')}},
        {"a lone Esc, then a letter", {{0, "\x1b"}, {40, "x"}}, 40, {key(VK_ESCAPE, 0x1b), key('X', 'x')}},
        {"Esc [ by time, then a letter", {{0, "\x1b["}, {40, "A"}}, 40, {key(0, '[', ModAlt), key('A', 'A', ModShift)}},
    };
    for (const TimedCase& c : cases) {
        InputDecoder d(25);
        // Here advance() is left out between the parts on purpose: it would drop the begun
        // sequence at its deadline. Feeding late bytes directly must still complete it, even 100
        // ms later. Esc and Esc [ are the exceptions, since each is also a key press by itself
        // (Esc, Alt+[), and time decides those.
        for (const auto& [at, bytes] : c.arrivals) d.feed(bytes, at);
        d.advance(c.endMs);
        EXPECT_EQ(drain(d), c.events) << c.name;
    }
    // Waited for in vain, the part is dropped whole.
    InputDecoder d(25);
    d.feed("\x1b[<0;12;", 0);
    // Time 25 is the deadline of the part fed at 0, so it is given up here and the tail arriving
    // at 40 reads as typed characters.
    d.advance(25);
    d.feed("8M", 40);
    EXPECT_EQ(drain(d), (std::vector{key('8', '8'), key('M', 'M', ModShift)}));
}

TEST(InputDecoder, DeadlineWakesTheDriverToEndAQuietPaste) {
    InputDecoder d(25);
    d.feed("\x1b[200~ab", 100);
    EXPECT_EQ(d.deadline(), std::optional<uint64_t>(1100));
    d.feed("\x1b[2", 500);   // a torn sequence: its Esc delay comes first
    EXPECT_EQ(d.deadline(), std::optional<uint64_t>(525));
    d.advance(525);
    EXPECT_EQ(d.deadline(), std::optional<uint64_t>(1500));
    d.advance(1500);
    EXPECT_FALSE(d.deadline());
    d.feed("q", 1600);
    EXPECT_EQ(drain(d), (std::vector{pasted('a'), pasted('b'), pasteEnd(), key('Q', 'q')}));
}

// Random bytes, biased towards the ones sequences are made of.
std::string randomBytes(std::mt19937& rng) {
    // Whole markers stand beside fragments of them and single UTF-8 bytes, so that complete,
    // broken and nested sequences all turn up often.
    static const std::string pieces[] = {"\x1b", "[", "O", "<", ";", "~", "M", "m", "200~", "201~",
                                         "1", "5", "64", "\xc3", "\xa9", "\x80", "\xff", "a", "\r",
                                         "\x7f", "\x1b[200~", "\x1b[201~", "\x1b[<0;3;4M"};
    std::string out;
    int n = std::uniform_int_distribution(0, 40)(rng);
    for (int i = 0; i < n; ++i) {
        // About one pick in three is an arbitrary byte, zero included. It is appended as a char,
        // so a zero byte doesn't cut the string short.
        if (rng() % 3 == 0) out += static_cast<char>(rng() & 0xFF);
        else out += pieces[rng() % std::size(pieces)];
    }
    return out;
}

TEST(InputDecoder, FuzzedInputIsSafeAndIndependentOfSplits) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes = randomBytes(rng);
        std::vector<InputEvent> whole = decode(bytes);
        for (const InputEvent& e : whole) {
            if (e.pasted) {
                // Tabs and line ends are the only controls a paste keeps, as text.
                EXPECT_FALSE((e.ch < 0x20 && e.ch != '\t' && e.ch != '\n') || e.ch == 0x7F || (e.ch >= 0x80 && e.ch <= 0x9F)) << int(e.ch);
                EXPECT_EQ(e.vk, 0);
            }
            if (e.type == T::Key && e.vk == 0 && !e.pasted) { EXPECT_GE(e.ch, 0x1Cu); }
        }
        InputDecoder d(25);
        size_t at = 0;
        while (at < bytes.size()) {
            size_t n = std::uniform_int_distribution<size_t>(1, bytes.size() - at)(rng);
            d.feed(std::string_view(bytes).substr(at, n), 1000 + at % 20);
            at += n;
        }
        d.advance(3000);   // past every delay, a quiet paste's included, as in decode()
        EXPECT_EQ(drain(d), whole) << "round " << round;
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace qsys::display
