// Thousands of random user events on the whole program: clicks, keys,
// typed characters, scroll bars, resizes, mode toggles and answers to the
// save question.  After each event the state record must be consistent; a
// typed character may change only the cursor byte, and only when the screen
// showed that byte (its hex pair or its character); at the end the file may
// differ from the original only where a save was confirmed, and its length
// never changes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/startup.h"
#include "state/editor_state.h"

namespace {

using qsys::HeadlessSession;
using qsys::display::InputEvent;

constexpr int kEvents = 2500;
constexpr uint64_t kAnswerPauseMs = 500;
// Keys of one run of typing come this far apart, as people type.
constexpr uint64_t kTypingIntervalsMs[] = {60, 100, 250};
constexpr size_t kFileSize = 70000;

class RandomEvents : public testing::TestWithParam<unsigned> {
protected:
    std::string path, stateDir;
    std::unique_ptr<HeadlessSession> session;

    void SetUp() override {
        char name[] = "/tmp/quillon-random-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        path = name;
        char state[] = "/tmp/quillon-random-state-XXXXXX";
        ASSERT_NE(mkdtemp(state), nullptr);
        stateDir = state;
        setenv("XDG_STATE_HOME", state, 1);   // save journals go here
        std::vector<uint8_t> bytes(kFileSize);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
        model = bytes;
    }
    void TearDown() override {
        if (session) {
            int code;
            if (!session->waitExit(&code, 0)) (void)session.release();   // left to the process's end
        }
        unlink(path.c_str());
        (void)!system(("rm -rf '" + stateDir + "'").c_str());
    }

    std::vector<uint8_t> model;   // what the file must hold
    int saves = 0, discards = 0;  // answers given to the save question
    int bytesTyped = 0;           // typed characters that changed a byte
    int keysTypedOn = 0;          // keys typed on over a question they did not answer

    bool Ended() {
        int code;
        return session->waitExit(&code, 0);
    }
    void Idle() {
        for (int tries = 0; tries < 50; ++tries)
            if (session->waitIdle(200) || Ended()) return;
        FAIL() << "the program neither waits nor ends";
    }

    // While the save question is up: the buffer's file part is what OK writes.
    void AnswerSaveQuestions(std::mt19937& rng) {
        for (int guard = 0; guard < 10 && editor.committing; ++guard) {
            const bool ok = rng() % 2 == 0;
            ++(ok ? saves : discards);
            if (ok) {
                const FileOffset base = editor.windowBase;
                for (FileOffset i = 0; i < kWindowSize && base + i < editor.fileSize; ++i)
                    model[static_cast<size_t>(base + i)] = editor.windowBuffer[i];
            }
            // After a pause, as a person answers: a key closer to the one
            // before it would go on with the typing the question stopped.
            session->driver().advanceClock(kAnswerPauseMs);
            session->driver().pushKey(ok ? VK_RETURN : VK_ESCAPE, ok ? U'\r' : 0x1B);
            // The box may have taken the release of a scroll-bar press that
            // asked the question: release again so the bar stops repeating.
            InputEvent release;
            release.type = InputEvent::Type::MouseUp;
            session->driver().push(release);
            Idle();
        }
    }

    // The window before a typed character, and whether the screen showed
    // the cursor byte then.
    struct BeforeTyping {
        FileOffset cursor = -1;
        FileOffset base = 0;
        bool shown = false;
        bool backspace = false;
        uint8_t window[kWindowSize];
    };
    BeforeTyping before;

    uint8_t FileByte(FileOffset offset) const {
        if (offset >= editor.windowBase && offset - editor.windowBase < kWindowSize)
            return editor.windowBuffer[offset - editor.windowBase];
        return model[static_cast<size_t>(offset)];
    }

    // The cursor byte on the screen: its row whole inside the client area
    // (which starts below the caption and the menu bar), and its hex digits,
    // or its character, in columns the client area shows.
    bool CursorByteOnScreen() {
        if (editor.editMode == 0 || editor.cursor < 0 || editor.searchRunning) return false;
        const auto screen = session->driver().screen();
        const int rows = editor.clientRect.bottom / 16, columns = editor.clientRect.right / 8;
        const int64_t k = editor.cursor / 16 - static_cast<int64_t>(editor.topLine);
        const int y = 3 + static_cast<int>(k);
        if (k < 0 || k > rows - 2 || y >= screen.height()) return false;
        const uint8_t value = FileByte(editor.cursor);
        const int i = editor.cursor % 16;
        auto cellShows = [&](int lineColumn, char32_t ch) {
            const int x = lineColumn - editor.hScroll;
            return x >= 0 && x < columns && x < screen.width() && screen.at(x, y).ch == ch;
        };
        static const char digits[] = "0123456789abcdef";
        const bool hex = cellShows(10 + 3 * i, static_cast<char32_t>(digits[value >> 4])) &&
                         cellShows(11 + 3 * i, static_cast<char32_t>(digits[value & 15]));
        // The character column shows a byte outside 32..127 as a blank, and
        // 127 as the font's glyph for it: a blank cell there still shows the byte.
        const char32_t glyph = value == 127 ? U'\u2302' : (value >= 32 && value < 127 ? value : U' ');
        const bool text = cellShows(59 + i, glyph);
        return hex || text;
    }

    void RememberBeforeTyping() {
        before.cursor = editor.cursor;
        before.base = editor.windowBase;
        before.shown = CursorByteOnScreen();
        std::memcpy(before.window, editor.windowBuffer, kWindowSize);
    }

    // Every byte of the window is what it was (or, in a window read since,
    // what the file holds), but for the cursor byte if it was shown.
    void CheckTypedCharacter(int event) {
        const FileOffset base = editor.windowBase;
        for (FileOffset i = 0; i < kWindowSize && base + i < editor.fileSize; ++i) {
            const uint8_t expected =
                base == before.base ? before.window[i] : model[static_cast<size_t>(base + i)];
            if (editor.windowBuffer[i] == expected) continue;
            if (base + i == before.cursor && before.shown) {
                ++bytesTyped;
                continue;
            }
            // DEL is Backspace: it takes a typed byte back to what was read.
            if (before.backspace && editor.loadedKept && editor.windowBuffer[i] == editor.loadedBuffer[i]) continue;
            ADD_FAILURE() << "event " << event << ": byte " << base + i << " changed by a character typed "
                          << (base + i == before.cursor ? "while it was not on the screen" : "elsewhere");
            return;
        }
    }

    void CheckInvariants(int event) {
        SCOPED_TRACE("after event " + std::to_string(event));
        ASSERT_LE(editor.editMode, 2);
        if (editor.editMode == 0) { ASSERT_EQ(editor.cursor, -1); }
        if (editor.cursor != -1) {
            ASSERT_GE(editor.cursor, 0);
            ASSERT_LT(editor.cursor, editor.fileSize);
        }
        ASSERT_GE(editor.windowBase, 0);
        if (editor.modified) { ASSERT_LT(editor.windowBase, editor.fileSize); }
        ASSERT_LE(editor.nibble, 1);
        ASSERT_GE(editor.scrollScale, 1);
        ASSERT_GE(editor.scrollMax, 1);
        ASSERT_GE(editor.topLine, 0);
        ASSERT_GE(editor.hScroll, 0);
        ASSERT_GE(editor.pageLines, 0);
        ASSERT_LE(editor.pageLines, 1023);
        ASSERT_EQ(editor.fileSize, static_cast<FileOffset>(kFileSize));
        ASSERT_GT(editor.fileHandle, 0);
    }

    // A question that a key brought up is not answered by the keys that go
    // on typing at the same pace, whatever they are.
    uint64_t typingIntervalMs = 0;
    void TypeOnOverTheQuestion(std::mt19937& rng, int event) {
        if (!editor.committing || typingIntervalMs == 0) return;
        static const char32_t answers[] = {U'\r', U' ', U'c', U'o', U'\x1b', U'5'};
        for (int i = 0, n = 1 + static_cast<int>(rng() % 3); i < n; ++i) {
            session->driver().advanceClock(typingIntervalMs);
            const char32_t ch = answers[rng() % std::size(answers)];
            session->driver().pushKey(ch == U'\r' ? VK_RETURN : ch == U'\x1b' ? VK_ESCAPE : 0, ch);
            Idle();
            ASSERT_TRUE(editor.committing) << "event " << event << ": a key typed on answered the question";
            ++keysTypedOn;
        }
    }

    // Returns true when the event was a typed character.
    bool RandomEvent(std::mt19937& rng, int& width, int& height) {
        auto& driver = session->driver();
        const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        switch (pick(10)) {
        case 0:
        case 1: {   // a click in the client area, the status row or a scroll bar
            int x = pick(width), y = 2 + pick(std::max(1, height - 2));
            driver.pushClick(x, y);
            break;
        }
        case 2: {   // the View mode item
            const std::string bar = driver.row(1);
            size_t at = bar.find("VIEW");
            if (at == std::string::npos) at = bar.find("EDIT");
            if (at != std::string::npos) {
                int x = 0;
                for (size_t i = 0; i < at; ++i)
                    if ((static_cast<unsigned char>(bar[i]) & 0xC0) != 0x80) ++x;
                driver.pushClick(x, 1);
            }
            break;
        }
        case 3: {
            static const uint16_t keys[] = {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_LEFT, VK_RIGHT};
            typingIntervalMs = kTypingIntervalsMs[pick(3)];
            driver.advanceClock(typingIntervalMs);
            driver.pushKey(keys[pick(8)]);
            break;
        }
        case 4:
        case 5:
        case 6: {   // typed characters, mostly hex digits, at a typist's pace
            static const char digits[] = "0123456789abcdefABCDEF";
            char32_t ch = pick(3) ? static_cast<char32_t>(digits[pick(22)]) : static_cast<char32_t>(32 + pick(224));
            RememberBeforeTyping();
            before.backspace = ch == 0x7F;
            typingIntervalMs = kTypingIntervalsMs[pick(3)];
            driver.advanceClock(typingIntervalMs);
            driver.pushKey(0, ch);
            return true;
        }
        case 7: {   // drag on the vertical scroll bar's track
            driver.pushClick(width - 1, 2 + pick(std::max(1, height - 3)));
            break;
        }
        case 8:
            if (pick(8) == 0) {
                width = 1 + pick(130);
                height = 1 + pick(60);
            } else {
                width = 40 + pick(80);
                height = 8 + pick(40);
            }
            driver.pushResize(width, height);
            break;
        default: {   // the wheel scrolls too
            InputEvent e;
            e.type = pick(2) ? InputEvent::Type::WheelDown : InputEvent::Type::WheelUp;
            e.x = pick(width);
            e.y = 2 + pick(std::max(1, height - 2));
            driver.push(e);
            break;
        }
        }
        return false;
    }
};

TEST_P(RandomEvents, KeepTheStateConsistentAndWriteOnlyConfirmedBytes) {
    std::mt19937 rng(GetParam());
    int width = 100, height = 40;
    session = std::make_unique<HeadlessSession>(std::vector<std::string>{"quillon", path}, width, height);
    Idle();
    ASSERT_GT(editor.fileHandle, 0);

    for (int event = 0; event < kEvents; ++event) {
        typingIntervalMs = 0;
        const bool typed = RandomEvent(rng, width, height);
        Idle();
        if (typed) CheckTypedCharacter(event);
        TypeOnOverTheQuestion(rng, event);
        if (HasFatalFailure()) return;
        AnswerSaveQuestions(rng);
        ASSERT_FALSE(Ended()) << "after event " << event;
        CheckInvariants(event);
        if (HasFatalFailure()) return;
    }

    // Back to full size, then quit, answering the save question at random.
    session->driver().pushResize(100, 40);
    Idle();
    AnswerSaveQuestions(rng);
    session->driver().pushKey(VK_F4, 0, qsys::display::ModAlt);
    Idle();
    session->driver().pushKey(VK_RETURN, U'\r');   // "Are you sure you want to quit?"
    Idle();
    AnswerSaveQuestions(rng);
    int code = -1;
    ASSERT_TRUE(session->waitExit(&code, 5000));
    EXPECT_EQ(code, 0);

    std::vector<uint8_t> file(kFileSize + 1);
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ssize_t got = read(fd, file.data(), file.size());
    close(fd);
    ASSERT_EQ(got, ssize_t(kFileSize)) << "the length never changes";
    file.resize(kFileSize);
    // The run must have reached the question both ways to mean anything.
    EXPECT_GT(saves, 0);
    EXPECT_GT(discards, 0);
    EXPECT_GT(bytesTyped, 0);
    EXPECT_GT(keysTypedOn, 0);
    size_t differences = 0;
    for (size_t i = 0; i < kFileSize; ++i)
        if (file[i] != model[i] && differences++ < 5) ADD_FAILURE() << "byte " << i << " unconfirmed";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEvents, testing::Values(1u, 2u, 3u));

}  // namespace
