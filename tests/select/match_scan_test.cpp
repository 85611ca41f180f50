// Replace's scan of the file against a byte-by-byte look at the same bytes.
#include <gtest/gtest.h>
#include <qdos.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "select/match_scan.h"

namespace {

std::vector<FileOffset> found;
FileOffset foundLength = 0;
bool Record(FileOffset at, FileOffset count) {
    for (FileOffset k = 0; k < count; ++k) found.push_back(at + k * foundLength);
    return true;
}

// Non-overlapping starts, each past the end of the one before.
std::vector<FileOffset> Expected(const std::vector<uint8_t>& file, const std::string& what) {
    std::vector<FileOffset> starts;
    for (size_t at = 0; at + what.size() <= file.size();) {
        if (memcmp(file.data() + at, what.data(), what.size()) == 0) {
            starts.push_back(static_cast<FileOffset>(at));
            at += what.size();
        } else {
            ++at;
        }
    }
    return starts;
}

TEST(MatchScan, FindsEveryMatchAcrossPiecesInOnePass) {
    // Runs of 'a' astride the 64 KiB piece edges, where a match is split,
    // and one of 40,000 over the second edge, told in runs of matches.
    std::vector<uint8_t> file(3 * 65536 + 7, 'x');
    for (size_t edge : {65536u, 2 * 65536u})
        for (size_t i = edge - 5; i < edge + 4; ++i) file[i] = 'a';
    for (size_t i = 1000; i < 1010; ++i) file[i] = 'a';
    for (size_t i = 100000; i < 140000; ++i) file[i] = 'a';
    char name[] = "/tmp/match_scan_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    close(fd);
    editor.fileHandle = static_cast<int16_t>(dos_open(name, DOS_OPEN_READ));
    ASSERT_GT(editor.fileHandle, 0);
    editor.fileSize = static_cast<FileOffset>(file.size());
    editor.windowBase = editor.fileSize;   // the window holds none of these bytes
    struct Case {
        std::string what;
        bool ignoreCase;   // not one memcmp a match: told one match at a time
    };
    for (const auto& [what, ignoreCase] : {Case{"a", false}, Case{"aa", false}, Case{"aaa", false},
                                           Case{"xa", false}, Case{"aa", true}}) {
        const uint8_t any[4] = {0, 0, 0, 0};
        BytePattern pattern{reinterpret_cast<const uint8_t*>(what.data()), any, static_cast<int16_t>(what.size()),
                            ignoreCase, -1, {0, 0}, false};
        PreparePattern(&pattern);
        foundLength = static_cast<FileOffset>(what.size());
        const std::vector<FileOffset> expected = Expected(file, what);
        found.clear();
        EXPECT_TRUE(ScanShownMatches(pattern, 0, Record));
        EXPECT_EQ(found, expected) << what;
        EXPECT_EQ(FindShownMatch(pattern, expected[1]), expected[1]) << what;
        EXPECT_EQ(FindShownMatch(pattern, expected.back() + static_cast<FileOffset>(what.size())), -1) << what;
    }
    dos_close(editor.fileHandle);
    editor.fileHandle = 0;
    unlink(name);
}

}  // namespace
