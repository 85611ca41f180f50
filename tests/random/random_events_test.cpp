// Thousands of random user events on the whole program: clicks, keys,
// typed characters, scroll bars, resizes, mode toggles and answers to the
// save question.  After each event the state record must be consistent; at
// the end the file may differ from the original only where a save was
// confirmed, and its length never changes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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
            session->driver().pushKey(ok ? VK_RETURN : VK_ESCAPE, ok ? U'\r' : 0x1B);
            // The box may have taken the release of a scroll-bar press that
            // asked the question: release again so the bar stops repeating.
            InputEvent release;
            release.type = InputEvent::Type::MouseUp;
            session->driver().push(release);
            Idle();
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

    void RandomEvent(std::mt19937& rng, int& width, int& height) {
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
            driver.pushKey(keys[pick(8)]);
            break;
        }
        case 4:
        case 5:
        case 6: {   // typed characters, mostly hex digits
            static const char digits[] = "0123456789abcdefABCDEF";
            char32_t ch = pick(3) ? static_cast<char32_t>(digits[pick(22)]) : static_cast<char32_t>(32 + pick(224));
            driver.pushKey(0, ch);
            break;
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
    }
};

TEST_P(RandomEvents, KeepTheStateConsistentAndWriteOnlyConfirmedBytes) {
    std::mt19937 rng(GetParam());
    int width = 100, height = 40;
    session = std::make_unique<HeadlessSession>(std::vector<std::string>{"quillon", path}, width, height);
    Idle();
    ASSERT_GT(editor.fileHandle, 0);

    for (int event = 0; event < kEvents; ++event) {
        RandomEvent(rng, width, height);
        Idle();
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
    size_t differences = 0;
    for (size_t i = 0; i < kFileSize; ++i)
        if (file[i] != model[i] && differences++ < 5) ADD_FAILURE() << "byte " << i << " unconfirmed";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEvents, testing::Values(1u, 2u, 3u));

}  // namespace
