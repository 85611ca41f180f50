// The open-file dialog with the real binary: started without a name, the
// user enters a subdirectory, picks a file and it opens; in both name
// families.
#include <sys/stat.h>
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
