// Questions on a real terminal, answered with keys timed as people and
// scripts type them: keys that go on with the typing a question stopped do
// not answer it, a key after a pause does, and a key sent at once after the
// question was drawn is taken.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "e2e_support.h"

namespace {

constexpr char kQuestion[] = "Do you want to save the changes?";
constexpr size_t kFileSize = 40000;
// Keys closer together than this, as the program sees them, go on with the
// typing; a key after a longer pause answers.
constexpr uint64_t kTypingPauseMs = 400;
// The program's stamps are whole milliseconds, and may be one late.
constexpr uint64_t kStampSlackMs = 5;

uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keys typed on a schedule, intervalMs apart, each waited for until the
// program has read it.  The program stamps a key when it reads it: no
// sooner than it was sent, no later than it was seen read.  So the gap it
// measures between two keys is at most the time from sending the first to
// seeing the second read; a stall of either process can stretch that, and
// a run where it reached the typing pause did not type on as meant.
class Typist {
public:
    Typist(qtest::PtyTerminal& term, int intervalMs) : term_(term), intervalMs_(intervalMs) {}

    // Waits for the key's turn, reading the terminal meanwhile; false when
    // `stop` came true first.
    template <typename Stop>
    bool waitTurn(Stop stop) {
        const uint64_t due = sentMs_ + static_cast<uint64_t>(intervalMs_);
        for (uint64_t now = NowMs(); now < due; now = NowMs()) {
            if (stop()) return false;
            term_.pump(static_cast<int>(std::min<uint64_t>(due - now, 5)));
        }
        return !stop();
    }
    void type(const std::string& keys) {
        for (char c : keys) {
            waitTurn([] { return false; });
            key(std::string(1, c));
        }
    }
    void key(const std::string& bytes) {
        const uint64_t sent = NowMs();
        term_.write(bytes);
        EXPECT_TRUE(term_.waitInputTaken()) << "the program did not read a key";
        takenMs_ = NowMs();
        if (sentMs_ > 0) longestGapMs_ = std::max(longestGapMs_, takenMs_ - sentMs_);
        sentMs_ = sent;
    }
    // Reads the terminal until ms have passed since the latest key was seen
    // read: the program sees at least that long a pause before the next.
    void pause(int ms) {
        const uint64_t until = takenMs_ + static_cast<uint64_t>(ms);
        for (uint64_t now = NowMs(); now < until; now = NowMs())
            term_.pump(static_cast<int>(until - now));
    }
    // Whether the program can have seen no gap between keys as long as a pause.
    bool typedOn() const { return longestGapMs_ + kStampSlackMs < kTypingPauseMs; }
    uint64_t longestGapMs() const { return longestGapMs_; }

private:
    qtest::PtyTerminal& term_;
    const int intervalMs_;
    uint64_t sentMs_ = 0, takenMs_ = 0;
    uint64_t longestGapMs_ = 0;
};

// Edit mode at 100x30 on a page whose last whole row is the last row the
// window holds a page for; then `x` typed on its last byte until the
// question comes up.  Returns the bytes typed so far.
std::vector<uint8_t> TypeUntilAsked(qtest::PtyTerminal& term, Typist& typist, const std::string& file) {
    e2e::StartQuillon(term, {file});
    // The page from 0x3e40 is the last the first window holds with the row
    // after it: one row further asks.
    EXPECT_TRUE(e2e::GoTo(term, "3e40")) << term.screenText();
    e2e::EnterEditMode(term);
    term.settle();
    // The last hex row shown, and its last byte.
    int lastRow = e2e::kFirstHexRow;
    while (lastRow + 1 < term.rows() && term.rowText(lastRow + 1).substr(8, 2) == "  ") ++lastRow;
    const size_t lastByte = std::stoul(term.rowText(lastRow).substr(0, 8), nullptr, 16) + 15;
    term.click(59 + 15, lastRow);
    term.settle();
    std::vector<uint8_t> expected = e2e::Counting(kFileSize);
    auto asked = [&] { return term.screenText().find(kQuestion) != std::string::npos; };
    for (size_t at = lastByte; at < lastByte + 64 && !asked(); ++at) {
        expected[at] = 'x';
        typist.key("x");
        typist.waitTurn(asked);
    }
    EXPECT_TRUE(term.waitForText(kQuestion, 1000)) << term.screenText();
    return expected;
}

TEST(QuestionEndToEnd, TypingOnDoesNotAnswerTheSaveQuestionAndAPauseDoes) {
    // A machine so loaded that a run cannot type on as meant has the run
    // again, with a file and a program of its own.
    constexpr int kAttempts = 5;
    for (int interval : {60, 100, 250}) {
        SCOPED_TRACE(std::to_string(interval) + " ms a key");
        bool typedOn = false;
        for (int attempt = 0; attempt < kAttempts && !typedOn; ++attempt) {
            const std::string file = e2e::WriteFile(
                "typing_on_" + std::to_string(interval) + "_" + std::to_string(attempt) + ".bin",
                e2e::Counting(kFileSize));
            qtest::PtyTerminal term(100, 30);
            Typist typist(term, interval);
            std::vector<uint8_t> expected = TypeUntilAsked(term, typist, file);
            // Space and Enter press OK, c is Cancel's mnemonic.
            typist.type("the cat\r");
            typedOn = typist.typedOn();
            if (!typedOn) {
                std::printf("%d ms a key: the program may have seen a gap of %llu ms, typing again\n", interval,
                            static_cast<unsigned long long>(typist.longestGapMs()));
                continue;
            }
            typist.pause(500);
            EXPECT_NE(term.screenText().find(kQuestion), std::string::npos) << term.screenText();
            EXPECT_EQ(e2e::ReadFile(file), e2e::Counting(kFileSize));
            typist.key("\r");   // after a pause: an answer
            EXPECT_TRUE(e2e::WaitForFile(term, file, expected)) << term.screenText();
            EXPECT_TRUE(e2e::WaitWhileText(term, kQuestion)) << term.screenText();
        }
        EXPECT_TRUE(typedOn) << "no run of " << kAttempts << " typed on without a stall as long as a pause";
    }
}

// A key sent 3 ms after the question's frame came in is an answer: a frame
// of nothing written after the key was read is not the question's frame.
TEST(QuestionEndToEnd, AKeyJustAfterTheQuestionIsDrawnAnswersIt) {
    const std::string file = e2e::WriteFile("just_after.bin", e2e::Counting(300));
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        qtest::PtyTerminal term(100, 30);
        e2e::StartQuillon(term, {file});
        ASSERT_TRUE(e2e::AskToQuit(term)) << term.screenText();
        usleep(3000);
        term.esc();
        EXPECT_TRUE(e2e::WaitWhileText(term, "Are you sure")) << term.screenText();
        ASSERT_TRUE(e2e::AskToQuit(term));
        term.pump(500);
        term.enter();
        int status = 0;
        EXPECT_TRUE(term.waitExit(&status));
    }
}

}  // namespace
