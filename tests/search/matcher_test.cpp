// The search engine on real files, tick by tick, without a display: where it
// finds a pattern, what it reports, and that no occurrence is passed over.
#include "search/engine_fixture.h"

namespace {

using Matcher = EngineOnAFile;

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

TEST_F(Matcher, FindPreviousGoesBackFromTheMatchOrTheTopLine) {
    Open("aaa.............aa");
    SetPattern("aa");
    EXPECT_EQ(RunFrom(0), 0);
    EXPECT_EQ(FindNext(), 1);
    EXPECT_EQ(FindPrevious(), 0);
    EXPECT_STREQ(editor.statusMessage, "Found at: 0");
    EXPECT_EQ(editor.topLine, 0);
    EXPECT_EQ(FindPrevious(), -1);   // nothing starts before the first byte
    EXPECT_STREQ(editor.statusMessage, "Not found");
    EXPECT_FALSE(editor.findNextEnabled);

    // Without a match it looks before the top line, which shows 16 and 17.
    editor.topLine = 1;
    EXPECT_EQ(FindPrevious(), 1);
}

TEST_F(Matcher, CountsEveryMatchOverlapsIncluded) {
    Open("aaaa aAaa");
    SetPattern("aa");
    EXPECT_EQ(Count(), 4);
    EXPECT_STREQ(editor.statusMessage, "4 matches");
    SetPattern("aA", true);
    EXPECT_EQ(Count(), 6);
    SetPattern(" ");
    EXPECT_EQ(Count(), 1);
    EXPECT_STREQ(editor.statusMessage, "1 match");
    SetPattern("b");
    EXPECT_EQ(Count(), 0);
    EXPECT_STREQ(editor.statusMessage, "0 matches");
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
