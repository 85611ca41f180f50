// The largest files in the smallest terminals: with a page of a row or
// none, End moves the top line past the file's last line, where every
// product of a line and 16 is at its largest; and the edit cursor's keys
// at the last byte.  This runs in the sanitizer build too, where an
// overflow stops the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/startup.h"
#include "state/editor_state.h"
#include "support/test_files.h"

namespace {

using qsys::HeadlessSession;

struct Case {
    const char* directory;   // where a file of this size fits
    int64_t size;
};

class SmallTerminal : public testing::TestWithParam<Case> {
protected:
    std::string path;
    std::unique_ptr<HeadlessSession> session;

    void TearDown() override {
        if (session) {
            int code;
            if (!session->waitExit(&code, 0)) (void)session.release();   // left to the process's end
        }
        if (!path.empty()) unlink(path.c_str());
    }
    void Idle() {
        for (int tries = 0; tries < 50; ++tries)
            if (session->waitIdle(200)) return;
        FAIL() << "the program does not wait for input";
    }
    void Key(uint16_t vk, uint8_t mods = 0) {
        session->driver().pushKey(vk, 0, mods);
        Idle();
    }
    // The sparse file of the case's size, ending in e1 e2: "", or why this
    // file system cannot hold it.
    std::string MakeFile() {
        char name[128];
        snprintf(name, sizeof name, "%s/quillon-small-XXXXXX", GetParam().directory);
        const int fd = mkstemp(name);
        if (fd < 0) return std::string("cannot create a file in ") + GetParam().directory;
        close(fd);
        path = name;
        const int64_t size = GetParam().size;
        std::string why = qtest::MakeSparseFile(path, size, size - 2, {0xE1, 0xE2});
        if (!why.empty()) path.clear();
        return why;
    }
    void Start(int height) {
        session = std::make_unique<HeadlessSession>(std::vector<std::string>{"quillon", path}, 80, height);
        Idle();
        ASSERT_EQ(editor.fileSize, GetParam().size);
    }
    void Quit() {
        session->driver().pushKey(VK_F4, 0, qsys::display::ModAlt);
        Idle();
        session->driver().pushKey(VK_RETURN, U'\r');   // "Are you sure you want to quit?"
        int code = -1;
        ASSERT_TRUE(session->waitExit(&code, 5000));
        session.reset();
    }
    // The title's percent is a figure of 0 to 100, and the top line one a
    // scroll request may reach.
    void ExpectSaneScreen(const char* after) {
        const std::string title = session->driver().title();
        const size_t at = title.rfind("bytes) ");
        ASSERT_NE(at, std::string::npos) << title;
        const int percent = std::stoi(title.substr(at + 7));
        EXPECT_GE(percent, 0) << after << ": " << title;
        EXPECT_LE(percent, 100) << after << ": " << title;
        EXPECT_GE(editor.topLine, 0) << after;
        EXPECT_LE(editor.topLine, editor.lastTopLine) << after;
    }
};

TEST_P(SmallTerminal, EndAndHomeStayInsideTheFile) {
    if (std::string why = MakeFile(); !why.empty()) GTEST_SKIP() << why;
    for (int height : {1, 2, 3, 4}) {
        SCOPED_TRACE(height);
        Start(height);
        Key(VK_END);
        ExpectSaneScreen("End");
        EXPECT_EQ(editor.topLine, editor.lastTopLine);
        Key(VK_UP);
        Key(VK_NEXT);
        ExpectSaneScreen("Page Down");
        Key(VK_HOME);
        ExpectSaneScreen("Home");
        EXPECT_EQ(editor.topLine, 0);
        Key(VK_END);
        Quit();
    }
}

// In edit mode at the file's last byte, every move onward stays there: a
// line or a page past the largest offset is no offset.
TEST_P(SmallTerminal, CursorKeysAtTheLastByteStayOnIt) {
    if (std::string why = MakeFile(); !why.empty()) GTEST_SKIP() << why;
    const int64_t last = GetParam().size - 1;
    for (int height : {3, 6, 40}) {
        SCOPED_TRACE(height);
        Start(height);
        Key(VK_F10);   // the menu bar, then its fifth item: the mode
        for (int i = 0; i < 4; ++i) Key(VK_RIGHT);
        Key(VK_RETURN);
        ASSERT_NE(editor.editMode, 0);
        Key(VK_END, qsys::display::ModCtrl);
        EXPECT_EQ(editor.cursor, last);
        for (uint16_t vk : {VK_DOWN, VK_NEXT, VK_RIGHT, VK_END}) {
            Key(vk);
            EXPECT_EQ(editor.cursor, last) << vk;
        }
        ExpectSaneScreen("the keys");
        Key(VK_UP);
        EXPECT_EQ(editor.cursor, last - 16);
        Quit();
    }
}

// 2^31 - 1 is the largest size of signed 32-bit offsets; 2^63 - 1 the
// largest of all, which only a file system such as tmpfs holds.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminal,
                         testing::Values(Case{"/tmp", INT32_MAX}, Case{"/tmp", int64_t(1) << 40},
                                         Case{"/dev/shm", INT64_MAX}));

}  // namespace
