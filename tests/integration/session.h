// The whole program on the headless driver, driven as a user would drive
// it: keys, clicks on texts found on the screen, and the file on disk.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/startup.h"
#include "support/test_files.h"
#include "state/editor_state.h"

namespace quillon_test {

using qsys::display::HeadlessDriver;
using qsys::display::ModAlt;

struct Spot {
    int x, y;
};

class ProgramSession : public testing::Test {
protected:
    std::string root;
    std::unique_ptr<qsys::HeadlessSession> session;

    void SetUp() override {
        // Read-only files refuse writes only to an ordinary user.
        if (geteuid() == 0) { ASSERT_TRUE(setgid(65534) == 0 && setuid(65534) == 0); }
        char name[] = "/tmp/quillon-session-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        // Save journals go to the scratch directory.
        setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    }
    void TearDown() override {
        // A session is destroyed only once its program has ended; one still
        // running is left to the end of the test's process.
        if (session && !Ended()) (void)session.release();
        session.reset();
        nftw(root.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }

    std::string Host(const std::string& name) const { return root + "/" + name; }
    std::string MakeFile(const std::string& name, const std::vector<uint8_t>& bytes, mode_t mode = 0644) {
        EXPECT_TRUE(qtest::WriteHostFile(Host(name), bytes, mode)) << name;
        return Host(name);
    }
    // A file whose byte i is i mod 251, so every window looks different.
    static std::vector<uint8_t> Pattern(size_t size) { return qtest::CountingBytes(size); }
    std::vector<uint8_t> ReadHost(const std::string& name) { return qtest::ReadHostFile(Host(name)); }

    void Start(std::vector<std::string> args, int width = 100, int height = 40) {
        args.insert(args.begin(), "quillon");
        session = std::make_unique<qsys::HeadlessSession>(std::move(args), width, height);
        Idle();
    }
    HeadlessDriver& driver() { return session->driver(); }
    // Until the program waits for input, or has ended.
    void Idle() {
        for (int tries = 0; tries < 25; ++tries)
            if (session->waitIdle(200) || Ended()) return;
        ADD_FAILURE() << "the program neither waits nor ends:\n" << ScreenText();
    }
    bool Ended() {
        int code = -1;
        return session->waitExit(&code, 0);
    }
    bool WaitExit(int* code) { return session->waitExit(code, 5000); }
    // Quits after a pause (so that no key goes on with earlier typing) and
    // waits for the end, for the next session to start its own program.
    void Quit() {
        driver().advanceClock(500);
        if (!Ended()) {
            AltF4();
            Enter();   // "Are you sure you want to quit?"
        }
        int code;
        ASSERT_TRUE(WaitExit(&code)) << ScreenText();
        session.reset();
    }

    void Key(uint16_t vk, char32_t ch = 0, uint8_t mods = 0) {
        driver().pushKey(vk, ch, mods);
        Idle();
    }
    void Enter() { Key(VK_RETURN, U'\r'); }
    void Esc() { Key(VK_ESCAPE, 0x1B); }
    // Alt with a letter: a menu's or a button's mnemonic.
    void Alt(char upper) { Key(static_cast<uint16_t>(upper), static_cast<char32_t>(upper + 32), ModAlt); }
    void AltF4() { Key(VK_F4, 0, ModAlt); }
    void AltSpace() { Key(VK_SPACE, U' ', ModAlt); }
    void Type(const std::string& text) {
        driver().pushText(text);
        Idle();
    }
    void ClickCell(int x, int y) {
        driver().pushClick(x, y);
        Idle();
    }

    std::string Row(int y) { return driver().row(y); }
    std::string ScreenText() {
        std::string all;
        const auto screen = driver().screen();
        for (int y = 0; y < screen.height(); ++y) all += driver().row(y) + "\n";
        return all;
    }
    std::optional<Spot> Find(const std::string& text) {
        const auto screen = driver().screen();
        for (int y = 0; y < screen.height(); ++y) {
            std::string row = driver().row(y);
            size_t at = row.find(text);
            if (at != std::string::npos) {
                // Cell index: count the UTF-8 characters before the match.
                int x = 0;
                for (size_t i = 0; i < at; ++i)
                    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++x;
                return Spot{x, y};
            }
        }
        return std::nullopt;
    }
    bool OnScreen(const std::string& text) { return Find(text).has_value(); }
    void Click(const std::string& text) {
        auto spot = Find(text);
        ASSERT_TRUE(spot) << "\"" << text << "\" not on the screen:\n" << ScreenText();
        ClickCell(spot->x, spot->y);
    }
    // The menu bar's View mode item.
    void ToggleMode() {
        auto spot = Find("VIEW");
        if (!spot) spot = Find("EDIT");
        ASSERT_TRUE(spot && spot->y == 1) << ScreenText();
        ClickCell(spot->x, 1);
    }
};

}  // namespace quillon_test
