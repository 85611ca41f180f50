// The save journal: its entries read back as written (those of the first
// version too), a record cut short anywhere is never taken for a whole
// one, and the store keeps the newest records of the one file within its
// limits, under a lock a second holder cannot take.
#include "dos/journal_store.h"

#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dos_fixture.h"

namespace {

using namespace qsys::dos::journal;

// Checks the save journal first as bytes in memory, where encoded records and marks are joined and
// given to Parse, then as files on disk, through JournalLock and LoadRecords. A record starts out
// pending, and a later mark with its sequence number settles it; reading stops at the first entry
// that is torn, damaged or unknown. The store tests use a fixed device and inode, so their records
// share one journal whose name is known. There append gives the sequence number, so it must come
// before mark.
FileIdentity MakeIdentity(uint64_t length = 4096) {
    FileIdentity file;
    file.device = 0x801;
    file.inode = 1234;
    file.length = length;
    file.hasBirth = true;
    file.birthSeconds = 1798100000;
    file.birthNanoseconds = 123456789;
    file.path = "/srv/data/a.bin";
    return file;
}

// The new bytes are the complement of the old, so the two differ for any fill and a mix-up shows.
// Store tests pass 0 as the sequence, since append sets it.
Record MakeRecord(uint32_t sequence, size_t count, uint8_t fill, uint64_t length = 4096) {
    Record r;
    r.sequence = sequence;
    r.file = MakeIdentity(length);
    r.savedAt = 1798107060;
    Range range;
    range.offset = 0x1f0;
    range.before.assign(count, fill);
    // The complement is taken as an int, and the cast brings it back to a byte: 0x11 gives 0xEE.
    range.after.assign(count, static_cast<uint8_t>(~fill));
    r.ranges.push_back(std::move(range));
    return r;
}

// at() throws for a record without ranges, such as one in a data file, instead of reading past the
// end.
const std::vector<uint8_t>& Before(const Record& r) { return r.ranges.at(0).before; }

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

TEST(JournalFormat, RecordsAndMarksReadBackAsWritten) {
    std::vector<uint8_t> bytes;
    Append(bytes, EncodeRecord(MakeRecord(1, 3, 0x11)));
    Append(bytes, EncodeMark(1, State::Committed));
    Append(bytes, EncodeRecord(MakeRecord(2, 1, 0x22)));
    Append(bytes, EncodeMark(2, State::Committed));
    Append(bytes, EncodeMark(2, State::Undone));   // the newest mark holds
    Record several = MakeRecord(3, 2, 0x33);
    several.ranges.push_back({0x7000, {1, 2, 3}, {4, 5, 6}});
    several.ranges.push_back({0x1'0000'0000, {}, {}});   // past 4 GiB, and empty
    Append(bytes, EncodeRecord(several));

    Contents c = Parse(bytes.data(), bytes.size());
    // Nothing is left over: every entry was understood up to the last byte.
    EXPECT_EQ(c.validLength, bytes.size());
    ASSERT_EQ(c.records.size(), 3u);
    const Record& first = c.records[0];
    EXPECT_EQ(first.sequence, 1u);
    EXPECT_EQ(first.file.device, 0x801u);
    EXPECT_EQ(first.file.inode, 1234u);
    EXPECT_EQ(first.file.length, 4096u);
    EXPECT_EQ(first.file.path, "/srv/data/a.bin");
    EXPECT_TRUE(first.file.hasBirth);
    EXPECT_EQ(first.file.birthSeconds, 1798100000);
    EXPECT_EQ(first.file.birthNanoseconds, 123456789u);
    ASSERT_EQ(first.ranges.size(), 1u);
    EXPECT_EQ(first.ranges[0].offset, 0x1f0u);
    EXPECT_EQ(first.savedAt, 1798107060);
    EXPECT_EQ(first.ranges[0].before, std::vector<uint8_t>(3, 0x11));
    EXPECT_EQ(first.ranges[0].after, std::vector<uint8_t>(3, 0xEE));
    EXPECT_EQ(first.state, State::Committed);
    EXPECT_EQ(c.records[1].state, State::Undone);
    // No mark was written for the third record, so it reads back as an unfinished save.
    EXPECT_EQ(c.records[2].state, State::Pending);
    // The empty range is kept as a range of its own, not dropped.
    ASSERT_EQ(c.records[2].ranges.size(), 3u);
    EXPECT_EQ(c.records[2].ranges[1].offset, 0x7000u);
    EXPECT_EQ(c.records[2].ranges[1].after, (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_EQ(c.records[2].ranges[2].offset, 0x1'0000'0000u);
    EXPECT_TRUE(c.records[2].ranges[2].before.empty());
}

// A journal written by the first version: one range, no birth time.
TEST(JournalFormat, RecordsOfTheFirstVersionAreStillRead) {
    // The array holds a terminating zero as well, so only its first two bytes are copied below.
    const uint8_t path[] = "/a";
    // Put together by hand, so that the old layout is held fixed here whatever EncodeRecord
    // writes. The tag comes first, then the sequence number 5, low byte first.
    std::vector<uint8_t> bytes = {'Q', 'J', 'R', 'N', 5, 0, 0, 0};
    // Appends the low n bytes of v, lowest first: 0x1f0 in 8 bytes becomes F0 01 and six zeros.
    auto put = [&](uint64_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    };
    // In order: device, inode, file length, range offset, time of the save, number of bytes in the
    // range, and length of the path.
    put(0x801, 8), put(1234, 8), put(4096, 8), put(0x1f0, 8), put(1798107060, 8), put(2, 4), put(2, 2);
    bytes.insert(bytes.end(), path, path + 2);
    // The two old bytes, then the two new ones; the count above is that of each half, not of both.
    bytes.insert(bytes.end(), {0x10, 0x11, 0xA0, 0xA1});
    // The CRC covers everything from the tag on, so it must be added last.
    put(Crc32(bytes.data(), bytes.size()), 4);
    Append(bytes, EncodeMark(5, State::Committed));

    Contents c = Parse(bytes.data(), bytes.size());
    ASSERT_EQ(c.records.size(), 1u);
    const Record& r = c.records[0];
    EXPECT_EQ(r.sequence, 5u);
    EXPECT_EQ(r.state, State::Committed);
    EXPECT_FALSE(r.file.hasBirth);
    EXPECT_EQ(r.file.path, "/a");
    ASSERT_EQ(r.ranges.size(), 1u);
    EXPECT_EQ(r.ranges[0].offset, 0x1f0u);
    EXPECT_EQ(r.ranges[0].before, (std::vector<uint8_t>{0x10, 0x11}));
    EXPECT_EQ(r.ranges[0].after, (std::vector<uint8_t>{0xA0, 0xA1}));
    // It applies to its file whatever birth time the file has now.
    EXPECT_TRUE(r.file.appliesTo(MakeIdentity()));
}

// Only a summary goes into the journal: number of ranges, first and last offset, changed bytes,
// and the length and CRC of the data file. The ranges stay empty, and parsing needs no data file
// to exist. The last offset is 16 below the file's length of 4 GiB, so it needs all 32 bits.
Record MakeDataRecord(uint32_t sequence, uint64_t dataLength) {
    Record r;
    r.sequence = sequence;
    r.file = MakeIdentity(1ull << 32);
    r.savedAt = 1798107060;
    r.inDataFile = true;
    r.data = {200000, 0x10, 0xFFFF'FFF0, 123456, dataLength, 0xCAFEF00D};
    return r;
}

// A record whose bytes are in a data file reads back beside those of the
// journal, before and after it, and never when cut short.
TEST(JournalFormat, ARecordInADataFileReadsBackBesideTheOthers) {
    std::vector<uint8_t> bytes;
    Append(bytes, EncodeRecord(MakeRecord(1, 3, 0x11)));
    // Kept apart from the rest, as its size sets the limits of the cuts below.
    const std::vector<uint8_t> data = EncodeRecord(MakeDataRecord(2, 30u << 20));
    Append(bytes, data);
    Append(bytes, EncodeMark(2, State::Committed));
    Append(bytes, EncodeRecord(MakeRecord(3, 2, 0x33)));
    Contents c = Parse(bytes.data(), bytes.size());
    EXPECT_EQ(c.validLength, bytes.size());
    ASSERT_EQ(c.records.size(), 3u);
    const Record& r = c.records[1];
    EXPECT_TRUE(r.inDataFile);
    EXPECT_FALSE(c.records[0].inDataFile);
    EXPECT_EQ(r.sequence, 2u);
    EXPECT_EQ(r.state, State::Committed);
    EXPECT_EQ(r.file.length, 1ull << 32);
    EXPECT_EQ(r.file.path, "/srv/data/a.bin");
    EXPECT_TRUE(r.ranges.empty());
    EXPECT_EQ(r.data.rangeCount, 200000u);
    EXPECT_EQ(r.data.first, 0x10u);
    EXPECT_EQ(r.data.last, 0xFFFF'FFF0u);
    EXPECT_EQ(r.data.changed, 123456u);
    EXPECT_EQ(r.data.length, 30u << 20);
    EXPECT_EQ(r.data.crc, 0xCAFEF00Du);
    EXPECT_EQ(Before(c.records[2]), std::vector<uint8_t>(2, 0x33));
    // The settled size counts what the journal itself holds, not the 30 MiB in the data file.
    EXPECT_EQ(SettledSize(r), data.size() + EncodeMark(2, State::Committed).size());
    EXPECT_LT(data.size(), 200u) << "the journal's part stays small";
    // Device, inode and sequence number are all in hex: inode 1234 is 4d2.
    EXPECT_EQ(DataFileName("801-4d2", 0x2f), "801-4d2.2f.data");

    // Where the second record starts; each cut and each flipped bit below falls inside that
    // record.
    const size_t before = EncodeRecord(MakeRecord(1, 3, 0x11)).size();
    for (size_t cut = 0; cut < data.size(); ++cut) {
        std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + before + cut);
        EXPECT_EQ(Parse(shorter.data(), shorter.size()).records.size(), 1u) << "cut at " << cut;
        std::vector<uint8_t> damaged = bytes;
        // The third record is intact but lies behind the damage, so it is not read either and only
        // the first is left.
        damaged[before + cut] ^= 0x08;
        EXPECT_EQ(Parse(damaged.data(), damaged.size()).records.size(), 1u) << "byte " << cut;
    }
}

// Eight bytes at a time, the same CRC as one at a time, and in parts the
// same as whole.
TEST(JournalFormat, TheCrcOfPartsIsTheCrcOfTheWhole) {
    // The well-known check value of CRC-32. It ties the function to the standard; the comparisons
    // below would pass for any checksum that can be carried on.
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
    std::vector<uint8_t> bytes(1000);
    // Without the second term the bytes would repeat every 256: byte 0 is 0, but byte 256 is 32.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + (i >> 3));
    // 0 and 1000 leave one part empty, 7 and 8 lie on either side of an eight-byte step, and 513
    // starts the second part one byte past such a step. The CRC of the first part is passed on as
    // the start of the second.
    for (size_t split : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(513), size_t(1000)})
        EXPECT_EQ(Crc32(bytes.data() + split, bytes.size() - split, Crc32(bytes.data(), split)),
                  Crc32(bytes.data(), bytes.size()))
            << split;
}

TEST(JournalFormat, ARecordAppliesOnlyToAFileOfTheSameIdentity) {
    const FileIdentity recorded = MakeIdentity();
    FileIdentity now = recorded;
    now.path = "/elsewhere/b.bin";
    EXPECT_TRUE(recorded.appliesTo(now)) << "the path is not matched";
    for (auto change : std::vector<void (*)(FileIdentity&)>{
             [](FileIdentity& f) { f.device++; }, [](FileIdentity& f) { f.inode++; },
             [](FileIdentity& f) { f.length++; }, [](FileIdentity& f) { f.birthSeconds++; },
             [](FileIdentity& f) { f.birthNanoseconds++; }, [](FileIdentity& f) { f.hasBirth = false; }}) {
        // A fresh copy each time, so one field alone differs and must be enough to refuse. That
        // includes a missing birth time, since the record has one; only a record without a birth
        // time leaves it unchecked.
        FileIdentity other = recorded;
        change(other);
        EXPECT_FALSE(recorded.appliesTo(other));
    }
}

// An entry of a kind this version does not know ends what is read: a
// newer journal is never misread.
TEST(JournalFormat, AnEntryOfAnUnknownKindEndsTheJournal) {
    std::vector<uint8_t> bytes = EncodeRecord(MakeRecord(1, 2, 0x11));
    const size_t known = bytes.size();
    std::vector<uint8_t> newer = EncodeRecord(MakeRecord(2, 2, 0x22));
    // The last byte of the four-byte tag, which tells the kind of entry.
    newer[3] = '3';
    Append(bytes, newer);
    // This mark belongs to the first record but lies behind the unknown entry. It is not read, so
    // that record stays pending.
    Append(bytes, EncodeMark(1, State::Committed));
    Contents c = Parse(bytes.data(), bytes.size());
    ASSERT_EQ(c.records.size(), 1u);
    EXPECT_EQ(c.records[0].state, State::Pending);
    EXPECT_EQ(c.validLength, known);
}

// SettledSize has to agree with the encoder, byte for byte. The three records cover one still
// pending, one with an empty range, and one with two ranges and a path too long to store.
TEST(JournalFormat, ASettledSizeIsTheSizeOfTheRecordAndItsMark) {
    Record pending = MakeRecord(1, 5, 0x10);
    Record settled = MakeRecord(2, 0, 0x20);
    settled.state = State::Resolved;
    Record longPath = MakeRecord(3, 7, 0x30);
    longPath.ranges.push_back({0x9000, {1}, {2}});
    // A two-byte length reaches 65535, so the size must count the shortened path, not 70000 bytes.
    longPath.file.path.assign(70000, 'p');   // cut to what its length can say
    longPath.state = State::Committed;
    for (const Record& r : {pending, settled, longPath}) {
        size_t size = EncodeRecord(r).size();
        // A pending record has no mark in the journal yet, so none is counted.
        if (r.state != State::Pending) size += EncodeMark(r.sequence, r.state).size();
        EXPECT_EQ(SettledSize(r), size) << r.sequence;
    }
}

TEST(JournalFormat, AnEntryCutShortAnywhereIsNeverRead) {
    std::vector<uint8_t> whole;
    Append(whole, EncodeRecord(MakeRecord(1, 5, 0x11)));
    Append(whole, EncodeMark(1, State::Committed));
    const size_t kept = whole.size();
    std::vector<uint8_t> record = EncodeRecord(MakeRecord(2, 40, 0x44));
    std::vector<uint8_t> mark = EncodeMark(2, State::Committed);

    // Starts at 0, where nothing of the record is there, and stops one byte short of the whole,
    // which would rightly be read.
    for (size_t cut = 0; cut < record.size(); ++cut) {
        std::vector<uint8_t> bytes = whole;
        bytes.insert(bytes.end(), record.begin(), record.begin() + cut);
        Contents c = Parse(bytes.data(), bytes.size());
        ASSERT_EQ(c.records.size(), 1u) << "cut at " << cut;
        EXPECT_EQ(c.records[0].state, State::Committed);
        // The valid length stays at the end of the last whole entry, which is where the next
        // record has to go.
        EXPECT_EQ(c.validLength, kept) << "cut at " << cut;
    }
    // The record whole and its commit mark cut: the save is unfinished.
    Append(whole, record);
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
    // Offsets from the tag to the last byte, so that a flipped bit is caught wherever in the
    // record it falls.
    for (size_t at : {size_t(0), size_t(9), size_t(33), size_t(53), size_t(57), size_t(70), bytes.size() - 9,
                      bytes.size() - 1}) {
        std::vector<uint8_t> damaged = bytes;
        damaged[at] ^= 0x40;
        EXPECT_TRUE(Parse(damaged.data(), damaged.size()).records.empty()) << "byte " << at;
    }
    // A mark for a record that is not there.
    std::vector<uint8_t> stray = EncodeMark(7, State::Committed);
    // Such a mark is not skipped as harmless: reading stops in front of it.
    EXPECT_EQ(Parse(stray.data(), stray.size()).validLength, 0u);
}

// The store, in a state directory of the test's own.
class JournalStore : public DosTest {
protected:
    // Set anew before each test, so the journals stay out of the user's own state directory and a
    // test that unsets or redirects the variable does not affect the next.
    void SetUp() override {
        DosTest::SetUp();
        setenv("XDG_STATE_HOME", Host("state").c_str(), 1);
    }
    static std::string Directory() { return StateDirectoryPath(); }
    // Named by device and inode alone, in hex, so two files that held the same inode in turn share
    // this journal.
    static std::string JournalPath() { return Directory() + "/801-4d2.journal"; }   // of MakeIdentity()
    // A journal that is not there counts as 0 bytes.
    static size_t JournalSize() {
        struct stat st {};
        return stat(JournalPath().c_str(), &st) != 0 ? 0 : size_t(st.st_size);
    }
    // The lock is a temporary, let go before this returns, so calls can follow one another. The
    // sequence number comes back in r. Inside the fixture this name hides the free Append that
    // joins bytes.
    static bool Append(Record& r) { return JournalLock(r.file, true, true).append(r); }
    // Needs the sequence number append put into r, so r must have been appended first.
    static bool Mark(const Record& r, State state) { return JournalLock(r.file, false, true).mark(r.sequence, state); }
    // A journal can hold records of an earlier file with the same inode, so only those that apply
    // to this one are kept. Any problem in loading fails the test.
    static std::vector<Record> Load(const FileIdentity& file) {
        std::string problem;
        std::vector<Record> kept;
        for (Record& r : LoadRecords(file, problem))
            if (r.file.appliesTo(file)) kept.push_back(std::move(r));
        EXPECT_EQ(problem, "");
        return kept;
    }
};

TEST_F(JournalStore, AppendsAndSettlesInAPrivateDirectory) {
    Record r = MakeRecord(0, 2, 0x10);
    ASSERT_TRUE(Append(r));
    EXPECT_EQ(r.sequence, 1u);
    Record next = MakeRecord(0, 2, 0x20);
    ASSERT_TRUE(Append(next));
    EXPECT_EQ(next.sequence, 2u);
    // Only the second record is marked; the first must stay pending, which shows that a mark
    // settles the record it names and no other.
    ASSERT_TRUE(Mark(next, State::Committed));

    std::vector<Record> records = Load(r.file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].state, State::Pending);
    EXPECT_EQ(records[1].state, State::Committed);
    EXPECT_EQ(Before(records[1]), std::vector<uint8_t>(2, 0x20));

    struct stat st {};
    ASSERT_EQ(stat(Directory().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Whatever files the store made, not just the journal, must be closed to group and others.
    for (const auto& e : std::filesystem::directory_iterator(Directory())) {
        ASSERT_EQ(stat(e.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
    }
}

TEST_F(JournalStore, WithoutAStateDirectoryNothingIsJournaled) {
    unsetenv("XDG_STATE_HOME");
    const char* home = getenv("HOME");
    // Copied before HOME is unset, as the pointer from getenv need not outlive a change of the
    // environment. HOME has to go too, because the default state directory lies under it.
    std::string saved = home ? home : "";
    unsetenv("HOME");
    Record r = MakeRecord(0, 2, 0x10);
    EXPECT_FALSE(Append(r));
    // Load also expects an empty problem: having no state directory is not reported as an error
    // when reading.
    EXPECT_TRUE(Load(r.file).empty());
    // A state directory that cannot be made.
    setenv("XDG_STATE_HOME", "/proc/quillon-cannot", 1);
    // No directory can be made under /proc, not even by root, so this fails whoever runs the test.
    EXPECT_FALSE(Append(r));
    if (home) setenv("HOME", saved.c_str(), 1);
}

TEST_F(JournalStore, KeepsTheNewest64Records) {
    // The fill tells the records apart: with 64 kept, those of 0 to 5 are gone and the oldest left
    // is 6.
    for (int i = 0; i < 70; ++i) {
        Record r = MakeRecord(0, 4, static_cast<uint8_t>(i));
        ASSERT_TRUE(Append(r));
        ASSERT_TRUE(Mark(r, State::Committed));
    }
    std::vector<Record> records = Load(MakeIdentity());
    ASSERT_EQ(records.size(), kMaxRecords);
    EXPECT_EQ(Before(records.front())[0], 70 - kMaxRecords);
    EXPECT_EQ(Before(records.back())[0], 69);
    // Numbers go on counting when old records are dropped; they are not given out again from 1.
    EXPECT_EQ(records.back().sequence, 70u);
    for (const Record& r : records) EXPECT_EQ(r.state, State::Committed);
}

TEST_F(JournalStore, KeepsAtMost16MiB) {
    const size_t count = 3u << 20;   // 6 MiB a record: two fit, not three
    for (int i = 0; i < 4; ++i) {
        Record r = MakeRecord(0, count, static_cast<uint8_t>(i));
        // None of these is marked, so the size limit drops pending records as well.
        ASSERT_TRUE(Append(r));
    }
    std::vector<Record> records = Load(MakeIdentity());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Before(records[0])[0], 2);
    EXPECT_EQ(Before(records[1])[0], 3);
    EXPECT_LE(JournalSize(), kMaxBytes);
    // A record that alone exceeds the limit is refused, and says why.
    Record huge = MakeRecord(0, kMaxBytes / 2 + 1, 9);
    // Half the limit and one byte more, held once as old and once as new bytes, is 2 bytes over
    // before any header.
    JournalLock lock(huge.file, true, true);
    EXPECT_FALSE(lock.append(huge));
    EXPECT_NE(lock.problem().find("larger than a journal may be"), std::string::npos) << lock.problem();
    // The refusal cost none of the older records. The lock is still held here, and loading works
    // all the same.
    EXPECT_EQ(Load(huge.file).size(), 2u);
}

// A data file counts toward the journal's bytes; the newest record stays
// whatever its size, and the data files no record needs go.
TEST_F(JournalStore, DataFilesCountTowardTheLimitAndGoWithTheirRecords) {
    auto dataFile = [](uint32_t sequence) { return Directory() + "/" + DataFileName("801-4d2", sequence); };
    // The same file length as in MakeDataRecord; with another, the identity would differ and the
    // record would be dropped for that, not for size.
    Record small = MakeRecord(0, 4, 0x10, 1ull << 32);
    ASSERT_TRUE(Append(small));
    ASSERT_TRUE(Mark(small, State::Committed));
    Record large = MakeDataRecord(0, 20u << 20);
    {
        // The data file is named by its sequence number, so the number is needed before the record
        // is appended. The block lets the lock go, as Append takes one of its own.
        JournalLock lock(large.file, true, true);
        ASSERT_EQ(lock.nextSequence(), 2u);
    }
    for (uint32_t sequence : {2u, 0x77u}) {   // its own, and one a crash left
        // The stream is a temporary, closed at the end of this statement. A few bytes are enough,
        // because the limit goes by the 20 MiB the record states, not by the size on disk.
        std::ofstream(dataFile(sequence)) << "bytes";
        chmod(dataFile(sequence).c_str(), 0600);
    }
    // 20 MiB is over the limit even alone, but the newest record is kept. Appending also clears
    // out the data file 0x77, which no record names.
    ASSERT_TRUE(Append(large));
    EXPECT_EQ(large.sequence, 2u);
    std::vector<Record> records = Load(large.file);
    ASSERT_EQ(records.size(), 1u) << "20 MiB leave no room for the older one";
    EXPECT_TRUE(records[0].inDataFile);
    EXPECT_TRUE(std::filesystem::exists(dataFile(2)));
    EXPECT_FALSE(std::filesystem::exists(dataFile(0x77)));
    ASSERT_TRUE(Mark(large, State::Committed));
    Record next = MakeRecord(0, 4, 0x20, 1ull << 32);
    // Now the large record is no longer the newest, and with it the limit is passed, so it goes
    // and the small one stays.
    ASSERT_TRUE(Append(next));
    records = Load(large.file);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].inDataFile);
    EXPECT_FALSE(std::filesystem::exists(dataFile(2))) << "dropped with its record";
}

// However it got there, a journal too large to be one of ours does not
// stop every later save from being journaled: it starts afresh.
TEST_F(JournalStore, AJournalOverTheLimitStartsAfresh) {
    Record r = MakeRecord(0, 2, 0x10);
    ASSERT_TRUE(Append(r));
    // Makes the file longer, not shorter: five times the limit, the added part reading as zeros.
    ASSERT_EQ(truncate(JournalPath().c_str(), 5 * off_t(kMaxBytes)), 0);
    Record next = MakeRecord(0, 2, 0x20);
    ASSERT_TRUE(Append(next));
    std::vector<Record> records = Load(next.file);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Before(records[0])[0], 0x20);
    // Shows the file was begun again; a record added behind the zeros would leave it at 80 MiB.
    EXPECT_LT(JournalSize(), 1000u);
}

TEST_F(JournalStore, RecordsOfAnotherFileWithTheSameInodeAreNotItsOwn) {
    Record old = MakeRecord(0, 2, 0x10, 4096);
    ASSERT_TRUE(Append(old));
    FileIdentity other = old.file;
    // Device and inode are unchanged, so both identities lead to the same journal file, and only
    // the length tells them apart.
    other.length = 8192;   // the inode now holds another file
    EXPECT_TRUE(Load(other).empty());
    EXPECT_EQ(Load(old.file).size(), 1u);

    Record fresh = MakeRecord(0, 2, 0x20, 8192);
    // Reading left the old record in place; it is appending for the new file that drops it.
    ASSERT_TRUE(Append(fresh));
    EXPECT_EQ(Load(other).size(), 1u);
    EXPECT_TRUE(Load(old.file).empty()) << "the other file's records were dropped";
}

TEST_F(JournalStore, ATornTailIsCutBeforeTheNextRecord) {
    Record first = MakeRecord(0, 2, 0x10);
    ASSERT_TRUE(Append(first));
    ASSERT_TRUE(Mark(first, State::Committed));
    // Stands for a write that stopped half-way; it goes straight into the file, past the store.
    const std::vector<uint8_t> half = EncodeRecord(MakeRecord(2, 30, 0x77));
    int fd = open(JournalPath().c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(write(fd, half.data(), half.size() / 2), ssize_t(half.size() / 2));
    close(fd);

    Record next = MakeRecord(0, 2, 0x30);
    // Without the cut, this record would lie behind the torn half, where Parse stops, and would
    // never be read.
    ASSERT_TRUE(Append(next));
    std::vector<Record> records = Load(first.file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].state, State::Committed);
    EXPECT_EQ(Before(records[1])[0], 0x30);
}

// The lock is one per file and outlives a journal replaced by a trim; a
// second holder, even in the same process, finds it busy.
TEST_F(JournalStore, TheLockIsTheFilesAcrossReplacedJournals) {
    JournalLock first(MakeIdentity(), true, true);
    ASSERT_TRUE(first.held());
    Record r = MakeRecord(0, 2, 0x10);
    // Goes through the lock already held; the Append helper would try to take a second one.
    ASSERT_TRUE(first.append(r));
    JournalLock second(MakeIdentity(), false, false);
    EXPECT_FALSE(second.held());
    // Busy is told apart from failure: the lock is not held, but there is no problem to report.
    EXPECT_TRUE(second.busy());
    EXPECT_EQ(second.problem(), "");
    FileIdentity other = MakeIdentity();
    other.inode = 99;
    JournalLock otherFile(other, false, false);
    EXPECT_TRUE(otherFile.held()) << "another file's lock is its own";
}

}  // namespace
