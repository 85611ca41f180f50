// Drafts of unsaved edits on real files: what a signal handler writes is
// the latest state in memory, and a draft another run still keeps is not
// offered as one left behind.
#include <qdraft.h>

#include <filesystem>
#include <initializer_list>
#include <utility>

#include "dos_fixture.h"
#include "support/test_files.h"

namespace {

class Draft : public DosTest {
protected:
    const std::vector<uint8_t> original = qtest::CountingBytes(500);
    void SetUp() override {
        DosTest::SetUp();
        setenv("XDG_STATE_HOME", Host("state").c_str(), 1);
        ASSERT_TRUE(qtest::WriteHostFile(Host("a.bin"), original));
    }
    int Open() { return dos_open("D:\\a.bin", DOS_OPEN_READWRITE); }
    // Bytes typed over the file as it was written: each is put in the
    // draft with the byte it replaces.
    void Change(std::initializer_list<std::pair<int64_t, uint8_t>> bytes) {
        for (auto [offset, value] : bytes) dos_draft_put(offset, value, original[offset]);
    }
};

TEST_F(Draft, TheSignalTimeWriteHoldsTheLatestEdits) {
    int editing = Open();
    dos_draft_begin(editing);
    Change({{10, 0xA0}, {11, 0xA1}});
    ASSERT_EQ(dos_draft_write(), 0);
    Change({{11, original[11]}, {400, 0xB0}, {10, 0xA2}});   // taken back, new, typed over again
    dos_draft_write_now();                           // as a signal handler would
    dos_close(editing);
    dos_draft_begin(-1);   // the run ends, its draft kept on disk

    int reopened = Open();
    DosDraft draft = {};
    ASSERT_EQ(dos_draft_found(reopened, &draft), 1);
    EXPECT_EQ(draft.count, 2u);
    EXPECT_EQ(draft.first, 10);
    EXPECT_EQ(draft.last, 400);
    EXPECT_EQ(strlen(draft.savedAt), 16u);
    std::vector<uint8_t> window = original;
    EXPECT_EQ(dos_draft_apply(reopened, 0, window.data(), unsigned(window.size())), 2u);
    std::vector<uint8_t> expected = original;
    expected[10] = 0xA2;
    expected[400] = 0xB0;
    EXPECT_EQ(window, expected);
    EXPECT_EQ(qtest::ReadHostFile(Host("a.bin")), original);
    dos_draft_discard(reopened);
    EXPECT_EQ(dos_draft_found(reopened, nullptr), 0);
    dos_close(reopened);
}

TEST_F(Draft, ADraftAnotherRunKeepsIsNotOffered) {
    int editing = Open();
    dos_draft_begin(editing);
    Change({{3, 0x33}});
    ASSERT_EQ(dos_draft_write(), 0);
    int other = Open();   // a second run opens the same file meanwhile
    EXPECT_EQ(dos_draft_found(other, nullptr), 0);
    dos_draft_begin(-1);
    EXPECT_EQ(dos_draft_found(other, nullptr), 1) << "once that run is gone it is one left behind";
    dos_draft_discard(other);
    dos_close(other);
    dos_close(editing);
}

// A save cut short wrote some of the kept bytes and the user kept what it
// wrote: the bytes it did not reach are still offered, the others not.
TEST_F(Draft, BytesASaveAlreadyWroteAreNotOfferedAgain) {
    int editing = Open();
    dos_draft_begin(editing);
    Change({{10, 0xA0}, {11, 0xA1}, {400, 0xB0}});
    ASSERT_EQ(dos_draft_write(), 0);
    dos_close(editing);
    dos_draft_begin(-1);
    std::vector<uint8_t> torn = original;
    torn[10] = 0xA0;
    torn[11] = 0xA1;
    ASSERT_TRUE(qtest::WriteHostFile(Host("a.bin"), torn));

    int reopened = Open();
    DosDraft draft = {};
    ASSERT_EQ(dos_draft_found(reopened, &draft), 1);
    EXPECT_EQ(draft.count, 1u);
    EXPECT_EQ(draft.first, 400);
    std::vector<uint8_t> window = torn;
    EXPECT_EQ(dos_draft_apply(reopened, 0, window.data(), unsigned(window.size())), 1u);
    std::vector<uint8_t> expected = torn;
    expected[400] = 0xB0;
    EXPECT_EQ(window, expected);
    dos_draft_discard(reopened);
    dos_close(reopened);
}

// Two runs editing one file: while the first keeps the draft, the second
// cannot write its own, but it must still remember every byte it changed,
// so that its draft is whole once it can be written.
TEST_F(Draft, BytesChangedWhileAnotherRunKeepsTheDraftAreKept) {
    int first = Open();
    dos_draft_begin(first);
    Change({{1, 0x11}});
    ASSERT_EQ(dos_draft_write(), 0);
    dos_draft_begin(-1);   // that run's draft stays on disk
    std::string path;
    for (const auto& entry : std::filesystem::directory_iterator(Host("state/quillon")))
        if (entry.path().extension() == ".draft") path = entry.path();
    ASSERT_FALSE(path.empty());
    int held = open(path.c_str(), O_RDWR);   // the first run, still editing, holds it
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(held, F_OFD_SETLK, &whole), 0);

    int second = Open();
    dos_draft_begin(second);
    Change({{10, 0xA0}, {11, 0xA1}});
    EXPECT_EQ(dos_draft_write(), 1) << "the first run keeps the draft: later";
    close(held);   // the first run ends
    Change({{12, 0xA2}});
    ASSERT_EQ(dos_draft_write(), 0);
    dos_draft_begin(-1);

    DosDraft draft = {};
    ASSERT_EQ(dos_draft_found(second, &draft), 1);
    EXPECT_EQ(draft.count, 3u);
    EXPECT_EQ(draft.first, 10);
    EXPECT_EQ(draft.last, 12);
    dos_draft_discard(second);
    dos_close(second);
    dos_close(first);
}

// A draft left behind that another user wrote, or could have written, puts
// no byte into the window: the bytes it holds may be anyone's.
TEST_F(Draft, ADraftOthersCouldHaveWrittenIsNeverOffered) {
    struct Case {
        const char* what;
        void (*spoil)(const std::string& draft);
    };
    const Case cases[] = {
        {"open to all", [](const std::string& draft) { chmod(draft.c_str(), 0666); }},
        {"another user's", [](const std::string& draft) { chown(draft.c_str(), 65534, 65534); }},
        {"a link to one of ours",
         [](const std::string& draft) {
             rename(draft.c_str(), (draft + ".kept").c_str());
             symlink((draft + ".kept").c_str(), draft.c_str());
         }},
    };
    for (const Case& c : cases) {
        if (std::string(c.what) == "another user's" && geteuid() != 0) continue;
        int editing = Open();
        dos_draft_begin(editing);
        Change({{20, 0xC0}});
        ASSERT_EQ(dos_draft_write(), 0) << c.what;
        dos_draft_begin(-1);
        dos_close(editing);
        std::string path;
        for (const auto& entry : std::filesystem::directory_iterator(Host("state/quillon")))
            if (entry.path().extension() == ".draft") path = entry.path();
        ASSERT_FALSE(path.empty()) << c.what;
        c.spoil(path);

        int reopened = Open();
        EXPECT_EQ(dos_draft_found(reopened, nullptr), 0) << c.what;
        std::vector<uint8_t> window = original;
        EXPECT_EQ(dos_draft_apply(reopened, 0, window.data(), unsigned(window.size())), 0u) << c.what;
        EXPECT_EQ(window, original) << c.what;
        dos_close(reopened);
        unlink(path.c_str());
        unlink((path + ".kept").c_str());
    }
}

}  // namespace
