// The save journal: its entries read back as written, a record cut short
// anywhere is never taken for a whole one, and the store keeps the newest
// records of the one file within its limits.
#include "dos/journal_store.h"

#include <sys/stat.h>

#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "dos_fixture.h"

namespace {

using namespace qsys::dos::journal;

// The after bytes are the complement of the before bytes, 0x11 against 0xEE, so swapping the two
// would show. The store tests pass sequence 0 because AppendRecord assigns the number.
Record MakeRecord(uint32_t sequence, size_t count, uint8_t fill, uint64_t length = 4096) {
    Record r;
    r.sequence = sequence;
    r.file = {0x801, 1234, length, "/srv/data/a.bin"};
    r.offset = 0x1f0;
    r.savedAt = 1798107060;
    r.before.assign(count, fill);
    r.after.assign(count, static_cast<uint8_t>(~fill));
    return r;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

TEST(JournalFormat, RecordsAndMarksReadBackAsWritten) {
    std::vector<uint8_t> bytes;
    Append(bytes, EncodeRecord(MakeRecord(1, 3, 0x11)));
    Append(bytes, EncodeMark(1, State::Committed));
    Append(bytes, EncodeRecord(MakeRecord(2, 1, 0x22)));
    Append(bytes, EncodeMark(2, State::Committed));
    Append(bytes, EncodeMark(2, State::Undone));   // the newest mark holds
    Append(bytes, EncodeRecord(MakeRecord(3, 2, 0x33)));

    // States come from the marks that follow a record. Record 1 has one mark, record 2 has two and
    // the later wins, and record 3 has none, so it reads as Pending.
    Contents c = Parse(bytes.data(), bytes.size());
    EXPECT_EQ(c.validLength, bytes.size());
    ASSERT_EQ(c.records.size(), 3u);
    const Record& first = c.records[0];
    EXPECT_EQ(first.sequence, 1u);
    EXPECT_EQ(first.file.device, 0x801u);
    EXPECT_EQ(first.file.inode, 1234u);
    EXPECT_EQ(first.file.length, 4096u);
    EXPECT_EQ(first.file.path, "/srv/data/a.bin");
    EXPECT_EQ(first.offset, 0x1f0u);
    EXPECT_EQ(first.savedAt, 1798107060);
    EXPECT_EQ(first.before, std::vector<uint8_t>(3, 0x11));
    EXPECT_EQ(first.after, std::vector<uint8_t>(3, 0xEE));
    EXPECT_EQ(first.state, State::Committed);
    EXPECT_EQ(c.records[1].state, State::Undone);
    EXPECT_EQ(c.records[2].state, State::Pending);
}

TEST(JournalFormat, ASettledSizeIsTheSizeOfTheRecordAndItsMark) {
    Record pending = MakeRecord(1, 5, 0x10);
    Record settled = MakeRecord(2, 0, 0x20);
    settled.state = State::Resolved;
    Record longPath = MakeRecord(3, 7, 0x30);
    longPath.file.path.assign(70000, 'p');   // cut to what its length can say
    longPath.state = State::Committed;
    // The real encodings are the measure: a mark counts only once the state has left Pending, and
    // the path counts at the length it is stored with, not the 70000 characters given.
    for (const Record& r : {pending, settled, longPath}) {
        size_t size = EncodeRecord(r).size();
        if (r.state != State::Pending) size += EncodeMark(r.sequence, r.state).size();
        EXPECT_EQ(SettledSize(r), size) << r.sequence;
    }
}

TEST(JournalFormat, AnEntryCutShortAnywhereIsNeverRead) {
    std::vector<uint8_t> whole;
    Append(whole, EncodeRecord(MakeRecord(1, 5, 0x11)));
    Append(whole, EncodeMark(1, State::Committed));
    // The end of the last whole entry. validLength must stay here however much of a torn entry
    // follows, since that is where the next append may go on.
    const size_t kept = whole.size();
    std::vector<uint8_t> record = EncodeRecord(MakeRecord(2, 40, 0x44));
    std::vector<uint8_t> mark = EncodeMark(2, State::Committed);

    // A cut of 0 adds nothing, and the loop stops one byte short of the full record, so each
    // proper prefix is tried.
    for (size_t cut = 0; cut < record.size(); ++cut) {
        std::vector<uint8_t> bytes = whole;
        bytes.insert(bytes.end(), record.begin(), record.begin() + cut);
        Contents c = Parse(bytes.data(), bytes.size());
        ASSERT_EQ(c.records.size(), 1u) << "cut at " << cut;
        EXPECT_EQ(c.records[0].state, State::Committed);
        EXPECT_EQ(c.validLength, kept) << "cut at " << cut;
    }
    // The record whole and its commit mark cut: the save is unfinished.
    Append(whole, record);
    // With the second record whole, a partial mark must neither hide that record nor count as a
    // commit.
    for (size_t cut = 0; cut < mark.size(); ++cut) {
        std::vector<uint8_t> bytes = whole;
        bytes.insert(bytes.end(), mark.begin(), mark.begin() + cut);
        Contents c = Parse(bytes.data(), bytes.size());
        ASSERT_EQ(c.records.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(c.records[1].state, State::Pending) << "cut at " << cut;
    }
}

TEST(JournalFormat, DamageEndsTheJournal) {
    std::vector<uint8_t> bytes = EncodeRecord(MakeRecord(1, 8, 0x11));
    // The positions run from the first byte to the last. A single flipped bit at each of them must
    // be enough to reject the record.
    for (size_t at : {size_t(0), size_t(9), size_t(52), bytes.size() - 9, bytes.size() - 1}) {
        std::vector<uint8_t> damaged = bytes;
        damaged[at] ^= 0x40;
        EXPECT_TRUE(Parse(damaged.data(), damaged.size()).records.empty()) << "byte " << at;
    }
    // A mark for a record that is not there.
    std::vector<uint8_t> stray = EncodeMark(7, State::Committed);
    // A valid length of 0 shows that parsing stops at the stray mark instead of stepping over it.
    EXPECT_EQ(Parse(stray.data(), stray.size()).validLength, 0u);
}

// The store, in a state directory of the test's own.
class JournalStore : public DosTest {
protected:
    // JournalDirectory follows XDG_STATE_HOME, so setting it here keeps each test's journal under
    // its own root.
    void SetUp() override {
        DosTest::SetUp();
        setenv("XDG_STATE_HOME", Host("state").c_str(), 1);
    }
    // Gives 0 when there is no journal or it cannot be read. The count check also fails if a
    // trimming append leaves a second file behind.
    static size_t JournalSize() {
        struct stat st {};
        std::string dir = JournalDirectory();
        // One journal file in the directory: the one these tests write.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path());
        EXPECT_EQ(names.size(), 1u);
        return names.empty() || stat(names[0].c_str(), &st) != 0 ? 0 : size_t(st.st_size);
    }
};

TEST_F(JournalStore, AppendsAndSettlesInAPrivateDirectory) {
    Record r = MakeRecord(0, 2, 0x10);
    ASSERT_TRUE(AppendRecord(r));
    // The number is written back into the caller's record. The mark below needs it to name the
    // record it settles.
    EXPECT_EQ(r.sequence, 1u);
    Record next = MakeRecord(0, 2, 0x20);
    ASSERT_TRUE(AppendRecord(next));
    EXPECT_EQ(next.sequence, 2u);
    ASSERT_TRUE(AppendMark(next.file, next.sequence, State::Committed));

    std::vector<Record> records = LoadRecords(r.file);
    ASSERT_EQ(records.size(), 2u);
    // The mark named sequence 2, so the earlier record stays pending.
    EXPECT_EQ(records[0].state, State::Pending);
    EXPECT_EQ(records[1].state, State::Committed);
    EXPECT_EQ(records[1].before, std::vector<uint8_t>(2, 0x20));

    struct stat st {};
    ASSERT_EQ(stat(JournalDirectory().c_str(), &st), 0);
    // Journals hold bytes copied from the user's files, so the modes leave both directory and
    // files to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const auto& e : std::filesystem::directory_iterator(JournalDirectory())) {
        ASSERT_EQ(stat(e.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
    }
}

TEST_F(JournalStore, WithoutAStateDirectoryNothingIsJournaled) {
    unsetenv("XDG_STATE_HOME");
    const char* home = getenv("HOME");
    // The text is copied because the pointer from getenv need not survive a change to the
    // environment. HOME belongs to the whole process and is put back at the end for the tests that
    // follow.
    std::string saved = home ? home : "";
    unsetenv("HOME");
    Record r = MakeRecord(0, 2, 0x10);
    EXPECT_FALSE(AppendRecord(r));
    EXPECT_TRUE(LoadRecords(r.file).empty());
    // A state directory that cannot be made.
    setenv("XDG_STATE_HOME", "/proc/quillon-cannot", 1);
    // Directories cannot be created under /proc, even by root, so this case holds for whichever
    // user runs the tests.
    EXPECT_FALSE(AppendRecord(r));
    if (home) setenv("HOME", saved.c_str(), 1);
}

TEST_F(JournalStore, KeepsTheNewest64Records) {
    for (int i = 0; i < 70; ++i) {
        // The fill is the loop count, so the first byte of a record tells which append made it.
        Record r = MakeRecord(0, 4, static_cast<uint8_t>(i));
        ASSERT_TRUE(AppendRecord(r));
        ASSERT_TRUE(AppendMark(r.file, r.sequence, State::Committed));
    }
    std::vector<Record> records = LoadRecords(MakeRecord(0, 0, 0).file);
    ASSERT_EQ(records.size(), kMaxRecords);
    // Of the fills 0 to 69 the newest 64 remain, so the oldest kept is 70 - 64 = 6. Trimming does
    // not renumber: the last sequence is still 70, and the kept records keep their commit marks.
    EXPECT_EQ(records.front().before[0], 70 - kMaxRecords);
    EXPECT_EQ(records.back().before[0], 69);
    EXPECT_EQ(records.back().sequence, 70u);
    for (const Record& r : records) EXPECT_EQ(r.state, State::Committed);
}

TEST_F(JournalStore, KeepsAtMost16MiB) {
    // Each record stores count bytes before and count bytes after, 3 MiB each. A third would bring
    // 18 MiB, so each append from the third on drops the oldest, and fills 2 and 3 remain.
    const size_t count = 3u << 20;   // 6 MiB a record: two fit, not three
    for (int i = 0; i < 4; ++i) {
        Record r = MakeRecord(0, count, static_cast<uint8_t>(i));
        ASSERT_TRUE(AppendRecord(r));
    }
    std::vector<Record> records = LoadRecords(MakeRecord(0, 0, 0).file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].before[0], 2);
    EXPECT_EQ(records[1].before[0], 3);
    EXPECT_LE(JournalSize(), kMaxBytes);
    // A record that alone exceeds the limit is refused.
    Record huge = MakeRecord(0, kMaxBytes / 2 + 1, 9);
    EXPECT_FALSE(AppendRecord(huge));
    EXPECT_EQ(LoadRecords(huge.file).size(), 2u);
}

TEST_F(JournalStore, RecordsOfAnotherFileWithTheSameInodeAreNotItsOwn) {
    Record old = MakeRecord(0, 2, 0x10, 4096);
    ASSERT_TRUE(AppendRecord(old));
    FileIdentity other = old.file;
    // Device, inode and path still match; the length alone tells the two files apart.
    other.length = 8192;   // the inode now holds another file
    EXPECT_TRUE(LoadRecords(other).empty());
    // Looking with the wrong identity finds nothing, but it must not remove what is there.
    EXPECT_EQ(LoadRecords(old.file).size(), 1u);

    // Both identities share one journal, which holds the records of one file. The first append
    // under the new length therefore drops the old ones.
    Record fresh = MakeRecord(0, 2, 0x20, 8192);
    ASSERT_TRUE(AppendRecord(fresh));
    EXPECT_EQ(LoadRecords(other).size(), 1u);
    EXPECT_TRUE(LoadRecords(old.file).empty()) << "the other file's records were dropped";
}

TEST_F(JournalStore, ATornTailIsCutBeforeTheNextRecord) {
    Record first = MakeRecord(0, 2, 0x10);
    ASSERT_TRUE(AppendRecord(first));
    ASSERT_TRUE(AppendMark(first.file, first.sequence, State::Committed));
    std::string path;
    for (const auto& e : std::filesystem::directory_iterator(JournalDirectory())) path = e.path();
    // Half an encoded record written straight to the end is what a crash in the middle of an
    // append leaves behind.
    const std::vector<uint8_t> half = EncodeRecord(MakeRecord(2, 30, 0x77));
    int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(write(fd, half.data(), half.size() / 2), ssize_t(half.size() / 2));
    close(fd);

    // Parsing ends at a torn entry, so a record placed after it would never be read. The append
    // has to cut the tail first.
    Record next = MakeRecord(0, 2, 0x30);
    ASSERT_TRUE(AppendRecord(next));
    std::vector<Record> records = LoadRecords(first.file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].state, State::Committed);
    EXPECT_EQ(records[1].before[0], 0x30);
}

TEST_F(JournalStore, AMarkThatWaitedForTheLockLandsInTheJournalThatReplacedTheOne) {
    Record r = MakeRecord(0, 2, 0x10);
    ASSERT_TRUE(AppendRecord(r));
    std::string path;
    for (const auto& e : std::filesystem::directory_iterator(JournalDirectory())) path = e.path();
    // Another instance holds the journal while the mark waits for it, and
    // replaces it by a fresh copy, as an append that trims does.
    int held = open(path.c_str(), O_RDWR);
    // flock locks belong to the open file description, so this one blocks the marker thread's own
    // descriptor although both are in one process.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    bool marked = false;
    std::thread marker([&] { marked = AppendMark(r.file, r.sequence, State::Committed); });
    // Gives the thread time to open the journal and block on the lock. If it is slower, it opens
    // the new file and the test passes without exercising the wait.
    usleep(100 * 1000);
    std::filesystem::copy_file(path, path + ".new");
    // The name now leads to another inode. The waiting thread gets its lock on the old one and has
    // to notice that before writing, or its mark is lost with the replaced file.
    ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
    flock(held, LOCK_UN);
    close(held);
    // The join must come before marked is read, since the thread writes it without a lock.
    marker.join();
    EXPECT_TRUE(marked);
    std::vector<Record> records = LoadRecords(r.file);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, State::Committed) << "the mark went into the replaced journal";
}

}  // namespace
