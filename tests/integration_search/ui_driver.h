// Driving the whole program on the headless driver as a user would: keys,
// clicks on texts found on the screen, and waiting until it is idle.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/startup.h"
#include "state/editor_state.h"

namespace ui {

using qsys::HeadlessSession;
using qsys::display::HeadlessDriver;

struct Spot {
    int x, y;
};

// Where an ASCII text first appears on the screen, searching rows from
// fromRow down.
inline std::optional<Spot> Find(const HeadlessDriver& driver, const std::string& text, int fromRow = 0) {
    const auto screen = driver.screen();
    for (int y = fromRow; y < screen.height(); ++y)
        for (int x = 0; x + static_cast<int>(text.size()) <= screen.width(); ++x) {
            bool match = true;
            for (size_t i = 0; i < text.size() && match; ++i)
                match = screen.at(x + static_cast<int>(i), y).ch == static_cast<unsigned char>(text[i]);
            if (match) return Spot{x, y};
        }
    return std::nullopt;
}

inline bool OnScreen(const HeadlessDriver& driver, const std::string& text) {
    return Find(driver, text).has_value();
}

inline std::string Screen(const HeadlessDriver& driver) {
    std::string all;
    for (int y = 0; y < driver.screen().height(); ++y) all += driver.row(y) + "\n";
    return all;
}

// A session with its helpers; every action waits until the program is idle.
class Session {
public:
    explicit Session(std::vector<std::string> args, int width = 100, int height = 40)
        : session_(std::make_unique<HeadlessSession>(std::move(args), width, height)) {
        Idle();
    }
    HeadlessDriver& driver() { return session_->driver(); }
    void Idle() { EXPECT_TRUE(session_->waitIdle()) << Screen(driver()); }
    // True once the program has ended (after the keys that quit it).
    bool WaitExit() {
        int code = -1;
        return session_->waitExit(&code);
    }
    void Key(uint16_t vk, char32_t ch = 0, uint8_t mods = 0) {
        driver().pushKey(vk, ch, mods);
        Idle();
    }
    // Alt with a letter: a menu or a dialog control's mnemonic.
    void Alt(char letter) {
        char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter);
        char lower = static_cast<char>(upper >= 'A' && upper <= 'Z' ? upper + 32 : upper);
        Key(static_cast<uint16_t>(upper), static_cast<char32_t>(lower), qsys::display::ModAlt);
    }
    void Type(const std::string& text) {
        driver().pushText(text);
        Idle();
    }
    // Clicks the first cell of a text on the screen (from a row on).
    bool Click(const std::string& text, int fromRow = 0, bool twice = false) {
        auto spot = Find(driver(), text, fromRow);
        EXPECT_TRUE(spot) << "\"" << text << "\" not on the screen:\n" << Screen(driver());
        if (!spot) return false;
        if (twice)
            driver().pushDoubleClick(spot->x, spot->y);
        else
            driver().pushClick(spot->x, spot->y);
        Idle();
        return true;
    }
    void Menu(char popup, char item) {
        Alt(popup);
        Key(static_cast<uint16_t>(item - 32), static_cast<char32_t>(item));
    }
    // File > Go to offset: picks a radix by its mnemonic (0: stay in hex),
    // types the offset and presses OK.
    void GoTo(char radix, const std::string& text) {
        Menu('f', 'g');
        ASSERT_TRUE(OnScreen(driver(), "position:")) << Screen(driver());
        if (radix) {
            // The mnemonic leaves the focus on the radio button and puts
            // the field's number, 0, into it: click the field and empty it.
            Alt(radix);
            auto frame = Find(driver(), "[-]", 2);
            ASSERT_TRUE(frame);
            driver().pushClick(frame->x + 1 + 42 / 4, frame->y + 1 + 11 / 8);
            Key(VK_END);
            for (int i = 0; i < 3; ++i) Key(VK_BACK);
        }
        Type(text);
        Alt('o');
        EXPECT_FALSE(OnScreen(driver(), "position:"));
    }

private:
    std::unique_ptr<HeadlessSession> session_;
};

// A directory of its own under /tmp, removed with everything in it.
class TempDir {
public:
    TempDir() {
        char templ[] = "/tmp/quillon_ui_XXXXXX";
        path_ = mkdtemp(templ);
        // Save journals go here too.
        setenv("XDG_STATE_HOME", (path_ + "/state").c_str(), 1);
    }
    ~TempDir() { (void)!system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::string file = path_ + "/" + name;
        FILE* f = fopen(file.c_str(), "wb");
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        return file;
    }
    std::string Write(const std::string& name, const std::string& text) const {
        return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // A file of `size` bytes that begins with `head` and is a hole after it:
    // large enough for a search to take many ticks, yet cheap to make.
    std::string WriteSparse(const std::string& name, off_t size, const std::string& head = "") const {
        std::string file = Write(name, head);
        EXPECT_EQ(truncate(file.c_str(), size), 0) << file;
        return file;
    }
    std::string Mkdir(const std::string& name) const {
        std::string dir = path_ + "/" + name;
        mkdir(dir.c_str(), 0755);
        return dir;
    }

private:
    std::string path_;
};

}  // namespace ui
