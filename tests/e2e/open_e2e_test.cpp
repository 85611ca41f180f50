// The open-file dialog with the real binary: started without a name, the
// user enters a subdirectory, picks a file and it opens; in both name
// families.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e_support.h"

namespace {

class OpenEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = e2e::TempPath("opendir");
        ::mkdir(dir_.c_str(), 0755);
        ::mkdir((dir_ + "/subdir").c_str(), 0755);
        std::string file = dir_ + "/subdir/picked.bin";
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("hello, picked", f);
        std::fclose(f);
        ASSERT_EQ(::chdir(dir_.c_str()), 0);
    }
    // Clicks the first screen cell that shows `text`.
    bool clickText(const std::string& text) {
        for (int y = 0; y < term_.rows(); ++y) {
            std::string row = term_.rowText(y);
            size_t at = row.find(text);
            if (at == std::string::npos) continue;
            // Columns: count the UTF-8 characters before the match.
            int x = 0;
            for (size_t i = 0; i < at; ++i)
                if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++x;
            term_.click(x, y);
            term_.settle(150);
            return true;
        }
        return false;
    }
    void pickAndOpen(const char* subdir, const char* file) {
        ASSERT_TRUE(term_.start({QUILLON_BINARY}, env_));
        ASSERT_TRUE(term_.waitForText("Open file")) << term_.screenText();
        term_.settle();
        ASSERT_TRUE(clickText(subdir)) << term_.screenText();
        ASSERT_TRUE(term_.waitForText(file)) << term_.screenText();
        ASSERT_TRUE(clickText(file));
        term_.enter();
        ASSERT_TRUE(term_.waitForText("68 65 6c 6c 6f")) << term_.screenText();
        term_.settle(200);
        EXPECT_TRUE(e2e::WaitForTitle(term_, file)) << term_.title();
        EXPECT_EQ(term_.screenText().find("Open file"), std::string::npos);
    }
    std::string dir_;
    std::vector<std::string> env_;
    qtest::PtyTerminal term_{100, 40};
};

TEST_F(OpenEndToEnd, LongNames) { pickAndOpen("subdir", "picked.bin"); }

TEST_F(OpenEndToEnd, ShortNames) {
    env_ = {"QUILLON_WINVER=3.10"};
    pickAndOpen("SUBDIR", "PICKED.BIN");
}

}  // namespace

namespace {

// A name with a blank and a right-to-left override: the caption and the
// terminal's title show it as given, the mark as U+FFFD.
TEST_F(OpenEndToEnd, TheCaptionAndTitleShowTheNameGivenWithoutItsMarks) {
    const std::string name = "with blank \xE2\x80\xAEnib.bin";
    FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("hello", f);
    std::fclose(f);
    e2e::StartQuillon(term_, {name});
    EXPECT_NE(term_.rowText(0).find("with blank \xEF\xBF\xBDnib.bin"), std::string::npos) << term_.rowText(0);
    EXPECT_TRUE(e2e::WaitForTitle(term_, "with blank \xEF\xBF\xBDnib.bin")) << term_.title();
    EXPECT_EQ(term_.title().find("\xE2\x80\xAE"), std::string::npos);
}

// With too little address space to start, one line says so and the exit
// code is 1, whatever part of the start-up ran short; nothing is left on
// the terminal's modes.
TEST_F(OpenEndToEnd, TooLittleAddressSpaceEndsWithOneLine) {
    int endedWithLine = 0;
    for (rlim_t megabytes = 4; megabytes <= 12; megabytes += 2) {
        SCOPED_TRACE(std::to_string(megabytes) + " MiB");
        qtest::PtyTerminal term(100, 40);
        ASSERT_TRUE(term.startFunction([&] {
            struct rlimit limit = {megabytes << 20, megabytes << 20};
            setrlimit(RLIMIT_AS, &limit);
            execl(QUILLON_BINARY, QUILLON_BINARY, "/dev/null", static_cast<char*>(nullptr));
            return 127;
        }));
        int status = 0;
        if (!term.waitExit(&status, 1500)) continue;   // it had enough: it runs
        ASSERT_TRUE(WIFEXITED(status)) << term.rawOutput();
        if (WEXITSTATUS(status) == 127) continue;    // too little even to load
        EXPECT_EQ(WEXITSTATUS(status), 1) << term.rawOutput();
        std::string out = term.rawOutput();
        EXPECT_EQ(out.find("terminate"), std::string::npos) << out;
        size_t line = out.find("quillon: ");
        ASSERT_NE(line, std::string::npos) << out;
        EXPECT_EQ(out.find('\n', line) + 1, out.size()) << out;   // one line, the last
        ++endedWithLine;
    }
    EXPECT_GT(endedWithLine, 0);
}

}  // namespace
