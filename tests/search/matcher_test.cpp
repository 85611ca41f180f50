// The search engine on real files, tick by tick, without a display: where it
// finds a pattern, what it reports, and that no occurrence is passed over.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/open_document.h"
#include "search/search_engine.h"
#include "system/dos/host_dos.h"

namespace {

class Matcher : public testing::Test {
protected:
    void SetUp() override {
        qsys::dos::InitializeFromHost();
        editor.windowBuffer = buffer_;
        editor.loadedBuffer = loaded_;
        // A directory of its own: the file is opened by its 8.3 name, and
        // the aliases of a shared directory change as others add files.
        char templ[] = "/tmp/quillon_matcher_XXXXXX";
        ASSERT_TRUE(mkdtemp(templ));
        dir_ = templ;
        hostPath_ = dir_ + "/data.bin";
    }
    void TearDown() override {
        if (editor.fileHandle > 0) OpenDocument("");
        unlink(hostPath_.c_str());
        rmdir(dir_.c_str());
    }

    void Open(const std::vector<uint8_t>& bytes) {
        FILE* f = fopen(hostPath_.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        OpenDocument(DosPath().c_str());
        ASSERT_GT(editor.fileHandle, 0);
        ASSERT_EQ(editor.fileSize, static_cast<FileOffset>(bytes.size()));
    }
    // A file of zeros a search takes many ticks over, made as a hole.
    void OpenSparse(FileOffset size) {
        Open(std::vector<uint8_t>{});
        ASSERT_EQ(truncate(hostPath_.c_str(), size), 0);
        OpenDocument(DosPath().c_str());
        ASSERT_EQ(editor.fileSize, size);
    }
    std::string DosPath() const {
        std::string dos = "C:" + hostPath_;
        for (char& c : dos)
            if (c == '/') c = '\\';
        return dos;
    }
    void Open(const std::string& text) { Open(std::vector<uint8_t>(text.begin(), text.end())); }

    void SetPattern(const std::string& bytes, bool ignoreCase = false) {
        memcpy(editor.pattern, bytes.data(), bytes.size());
        memset(editor.patternAnyBits, 0, sizeof editor.patternAnyBits);
        editor.patternLength = static_cast<int16_t>(bytes.size());
        editor.ignoreCase = ignoreCase;
    }

    // Runs the search to its end, as the message loop would.
    FileOffset RunFrom(FileOffset start) {
        editor.searchStart = start;
        StartSearch(start);
        return Finish();
    }
    FileOffset Finish() {
        for (int ticks = 0; editor.searchRunning && ticks < 100000; ++ticks) SearchTick();
        EXPECT_FALSE(editor.searchRunning);
        return editor.foundAt;
    }
    FileOffset FindNext() {
        FindNextCommand(editor.mainWindow);
        return Finish();
    }

    uint8_t buffer_[kWindowSize];
    uint8_t loaded_[kWindowSize];
    std::string dir_;
    std::string hostPath_;
};

TEST_F(Matcher, FindsFirstOccurrenceAfterAPartialMatch) {
    struct Case {
        const char* file;
        const char* pattern;
        FileOffset found;
    } cases[] = {
        {"aab", "ab", 1},
        {"ab", "ab", 0},
        {"abababc", "ababc", 2},
        {"aabaabaaab", "aabaaab", 3},
        {"xyz", "xyzw", -1},
        {"abc", "c", 2},
    };
    for (const Case& c : cases) {
        Open(c.file);
        SetPattern(c.pattern);
        EXPECT_EQ(RunFrom(0), c.found) << c.pattern << " in " << c.file;
    }
}

TEST_F(Matcher, FindNextStartsOneByteAfterTheLastMatch) {
    Open("aaa");
    SetPattern("aa");
    EXPECT_EQ(RunFrom(0), 0);
    EXPECT_STREQ(editor.statusMessage, "Found at: 0");
    EXPECT_EQ(FindNext(), 1);
    EXPECT_STREQ(editor.statusMessage, "Found at: 1");
    EXPECT_EQ(FindNext(), -1);
    EXPECT_STREQ(editor.statusMessage, "Not found");
    EXPECT_FALSE(editor.findNextEnabled);
}

TEST_F(Matcher, MatchSpanningTheWindowBoundaryReportsItsFirstByte) {
    // "aaab" straddles 16384: the occurrence of "aab" starts at 16382 and a
    // partial match from 16381 has to fall back across the boundary.
    std::vector<uint8_t> bytes(kWindowSize + 100, 0);
    memcpy(&bytes[kWindowSize - 3], "aaab", 4);
    Open(bytes);
    SetPattern("aab");
    EXPECT_EQ(RunFrom(0), kWindowSize - 2);
    EXPECT_STREQ(editor.statusMessage, "Found at: 3ffe");
    EXPECT_GT(editor.windowBase, 0);   // found while scanning the second window
    EXPECT_EQ(editor.markStart, kWindowSize - 2);
    EXPECT_EQ(editor.markLength, 3);
    EXPECT_EQ(editor.topLine, (kWindowSize - 2) / 16);
}

TEST_F(Matcher, FoldsOnlyAsciiLettersAndOnlyWhenAsked) {
    Open("ABC[\xC1" "aAaB");
    struct Case {
        const char* pattern;
        bool ignoreCase;
        FileOffset found;
    } cases[] = {
        {"abc", true, 0},
        {"abc", false, -1},
        {"{", true, -1},          // 0x7B is no letter: not folded onto '['
        {"\xE1", true, -1},       // bytes above 127 compare unchanged
        {"\xC1", true, 4},
        {"AAB", true, 6},         // the fallback folds too
    };
    for (const Case& c : cases) {
        SetPattern(c.pattern, c.ignoreCase);
        EXPECT_EQ(RunFrom(0), c.found) << c.pattern << " ignoreCase " << c.ignoreCase;
    }
}

TEST_F(Matcher, EmptyPatternAndStartPastTheEndReportNotFound) {
    Open(std::vector<uint8_t>(kWindowSize * 2 + 5, 0));
    SetPattern("");
    EXPECT_EQ(RunFrom(0), -1);
    EXPECT_STREQ(editor.statusMessage, "Not found");

    SetPattern(std::string(1, '\0'));
    EXPECT_EQ(RunFrom(editor.fileSize), -1);
    EXPECT_EQ(RunFrom(editor.fileSize - 1), editor.fileSize - 1);
}

TEST_F(Matcher, StopAbortsAndGreysFindNext) {
    OpenSparse(FileOffset(256) << 20);
    SetPattern("x");
    StartSearch(0);
    SearchTick();
    ASSERT_TRUE(editor.searchRunning);
    StopSearchCommand(editor.mainWindow);
    EXPECT_FALSE(editor.searchRunning);
    EXPECT_EQ(editor.foundAt, -1);
    EXPECT_STREQ(editor.statusMessage, "Search aborted");
    EXPECT_FALSE(editor.findNextEnabled);
}

}  // namespace
