// Overwrites of many runs as one save, on real files: the bytes each run's
// masked, repeating pattern gives, one journal record that one undo takes
// back, a stop part-way that leaves the file as it was, and many random
// overwrites that never change the file's length or a byte outside a run.
#include <qoverwrite.h>

#include <algorithm>
#include <functional>
#include <random>
#include <filesystem>

#include "dos/journal_store.h"
#include "dos/range_write.h"
#include "dos_fixture.h"
#include "runtime/journal_commands.h"
#include "support/test_files.h"

namespace {

// Gives each test one file under two names: path is the host's name for it and "D:\\a.bin" the DOS
// one. Saves go through the DOS handle, while the checks and the undo go through the host path, so
// the two must lead to the same file.
class OverwriteRuns : public DosTest {
protected:
    std::string path;
    // 0 means nothing was opened; TearDown closes only a handle above 0, so a test whose Open
    // failed still tears down.
    int handle = 0;
    void SetUp() override {
        DosTest::SetUp();
        // The undo records are kept below this directory, so it has to be set before the first
        // save; a test can then expect that the only saves to undo are its own.
        setenv("XDG_STATE_HOME", Host("state").c_str(), 1);
        path = Host("a.bin");
    }
    void TearDown() override {
        if (handle > 0) dos_close(handle);
        DosTest::TearDown();
    }
    void Open(const std::vector<uint8_t>& bytes) {
        // A failed ASSERT leaves only this helper, not the test that called it; the test then goes
        // on with handle still 0 or negative.
        ASSERT_TRUE(qtest::WriteHostFile(path, bytes));
        handle = dos_open("D:\\a.bin", DOS_OPEN_READWRITE);
        ASSERT_GT(handle, 0);
    }
    // Takes back the latest save through the same command a user runs, with its messages thrown
    // away. The tests read the exit code: 0 when a save was taken back, 1 when there was nothing
    // it could undo.
    int Undo() {
        FILE* out = fopen("/dev/null", "w");
        const int code = qsys::RunUndoCommand(path.c_str(), out, out);
        fclose(out);
        return code;
    }
};

TEST_F(OverwriteRuns, PatternsAndKeptBitsAsOneSaveThatOneUndoTakesBack) {
    const std::vector<uint8_t> original = qtest::CountingBytes(200000);
    Open(original);
    const uint8_t ab[] = {'a', 'b'};
    const uint8_t replacement[] = {0x58, 0x00, 0x50};
    const uint8_t keep[] = {0x00, 0xFF, 0x0F};   // the middle byte kept, the last one's low digit
    // Each run is offset, count, pattern, keep mask and pattern length. The last one covers 199990
    // to 199999, the very end of the file, so an end check that is off by one would refuse it.
    const DosOverwriteRun runs[] = {
        {10, 5, ab, nullptr, 2},
        {100000, 3, replacement, keep, 3},
        {199990, 10, ab, nullptr, 2},
    };
    ASSERT_EQ(dos_overwrite_runs(handle, runs, 3, 200000, nullptr, nullptr), DOS_OVERWRITE_DONE);
    std::vector<uint8_t> expected = original;
    // Five bytes from a pattern of two give a b a b a: the pattern is cut off mid-way at the run's
    // end.
    for (int i = 0; i < 5; ++i) expected[10 + i] = ab[i % 2];
    expected[100000] = 0x58;
    // Bits set in the mask come from the file, the others from the pattern: an old 0xA7 would
    // become 0x57. Byte 100001 is missing here because its mask of 0xFF keeps it whole, whatever
    // the pattern says.
    expected[100002] = static_cast<uint8_t>(0x50 | (original[100002] & 0x0F));
    for (int i = 0; i < 10; ++i) expected[199990 + i] = ab[i % 2];
    EXPECT_EQ(qtest::ReadHostFile(path), expected);
    EXPECT_EQ(Undo(), 0);
    EXPECT_EQ(qtest::ReadHostFile(path), original);
    EXPECT_EQ(Undo(), 1) << "one save, one undo";
}

TEST_F(OverwriteRuns, AStopPartWayPutsEveryByteBackAndLeavesNothingToUndo) {
    const std::vector<uint8_t> original = qtest::CountingBytes(4 << 20);
    Open(original);
    const uint8_t zero = 0;
    // 1 MiB from the start and 2 MiB up to the end of the 4 MiB file, enough for progress to be
    // told more than once.
    const DosOverwriteRun runs[] = {{0, 1 << 20, &zero, nullptr, 1}, {2 << 20, 2 << 20, &zero, nullptr, 1}};
    int calls = 0;
    // Captures nothing, so that it converts to a plain callback; the counter travels through the
    // context pointer instead. A result other than 0 asks for the stop.
    auto stopAtSecond = [](void* context, int64_t done, int64_t total) {
        EXPECT_LE(done, total);
        return ++*static_cast<int*>(context) == 2 ? 1 : 0;
    };
    EXPECT_EQ(dos_overwrite_runs(handle, runs, 2, 4 << 20, stopAtSecond, &calls), DOS_OVERWRITE_STOPPED);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(qtest::ReadHostFile(path), original);
    EXPECT_EQ(Undo(), 1);
}

TEST_F(OverwriteRuns, RefusedBeyondTheFileOrForAnotherLength) {
    Open(qtest::CountingBytes(1000));
    const uint8_t zero = 0;
    // 990 + 20 is 1010, ten bytes past the end, although the run starts inside the file.
    const DosOverwriteRun past[] = {{990, 20, &zero, nullptr, 1}};
    EXPECT_EQ(dos_overwrite_runs(handle, past, 1, 1000, nullptr, nullptr), DOS_OVERWRITE_FAILED);
    // This run fits; only the length the caller believes in, 999, differs from the real 1000,
    // which is enough to refuse the whole save.
    const DosOverwriteRun wrongLength[] = {{0, 20, &zero, nullptr, 1}};
    EXPECT_EQ(dos_overwrite_runs(handle, wrongLength, 1, 999, nullptr, nullptr), DOS_OVERWRITE_FAILED);
    EXPECT_EQ(qtest::ReadHostFile(path), qtest::CountingBytes(1000));
}

// In memory where the machine has a tmpfs, so that ten thousand flushed,
// journaled writes take seconds, not minutes.
class ManyOverwriteRuns : public OverwriteRuns {
protected:
    // Stays empty when no directory could be made in /dev/shm; the tests then run in the base
    // fixture's directory, only slower.
    std::string memoryRoot;
    void SetUp() override {
        OverwriteRuns::SetUp();
        // A writable array, because mkdtemp puts the chosen name in place of the X's.
        char name[] = "/dev/shm/qdos-runs-XXXXXX";
        if (!mkdtemp(name)) return;
        memoryRoot = name;
        // Drive, state directory and path move together and before any Open: otherwise the DOS
        // handle and the host path would mean different files.
        qsys::dos::InstallDrive('D', memoryRoot);
        setenv("XDG_STATE_HOME", (memoryRoot + "/state").c_str(), 1);
        path = memoryRoot + "/a.bin";
    }
    void TearDown() override {
        // Closes the handle first, while the file is still there. The tree is then removed
        // children first, since remove takes only an empty directory, and without following links.
        OverwriteRuns::TearDown();
        if (!memoryRoot.empty())
            nftw(memoryRoot.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16,
                 FTW_DEPTH | FTW_PHYS);
    }
};

// Runs of more than 16 MiB, more than the journal itself holds: their bytes
// before go to a data file beside it, and still make one record.
class LargeOverwriteRuns : public ManyOverwriteRuns {
protected:
    static constexpr int64_t kSize = 20 << 20;
    const std::vector<uint8_t> original = qtest::CountingBytes(size_t(kSize));
    const uint8_t ab[2] = {'a', 'b'};
    const uint8_t low[1] = {0x50}, keepLow[1] = {0x0F};
    // The first run fills bytes 5 to 17825796, the second the last seven, 20971513 to 20971519.
    // The runs only point at the arrays above, which live as long as the fixture.
    DosOverwriteRun runs[2] = {{5, 17 << 20, ab, nullptr, 2}, {kSize - 7, 7, low, keepLow, 1}};
    // Static, so that the hooks, which have no fixture object at hand, can reach it. It therefore
    // outlives a test, and SetUp has to reset it.
    static inline bool writing = false;   // the file's writes have begun
    static inline int writesSince = 0;

    void SetUp() override {
        ManyOverwriteRuns::SetUp();
        // Only now, after the base has settled which directory path and drive D lead to.
        Open(original);
        writing = false;
        writesSince = 0;
    }
    void TearDown() override {
        // The hooks are global. A test that an ASSERT ended early may have left one set, and it
        // would strike the next test's saves.
        qsys::dos::ioFault = nullptr;
        qsys::dos::beforeFileWrites = nullptr;
        qsys::dos::beforeCommitMark = nullptr;
        ManyOverwriteRuns::TearDown();
    }
    int Overwrite(DosOverwriteProgress progress = nullptr, void* context = nullptr) {
        return dos_overwrite_runs(handle, runs, 2, kSize, progress, context);
    }
    // Works out the expected file without the code under test. The pattern counts from the run's
    // start, not the file's: byte 5 is 'a', byte 6 'b'.
    std::vector<uint8_t> Filled() const {
        std::vector<uint8_t> bytes = original;
        for (int64_t i = 0; i < runs[0].count; ++i) bytes[size_t(5 + i)] = ab[i % 2];
        for (int64_t i = kSize - 7; i < kSize; ++i) bytes[size_t(i)] = uint8_t(0x50 | (original[size_t(i)] & 0x0F));
        return bytes;
    }
    // Read back from the environment, so it is right with the tmpfs and without it.
    std::string StateDirectory() const { return std::string(getenv("XDG_STATE_HOME")) + "/quillon"; }
    // The iterator throws if the directory is missing, so call this only after a save has had the
    // chance to create it.
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(StateDirectory()))
            if (entry.path().extension() == ".data") names.push_back(entry.path().string());
        return names;
    }
    // Looks the records up by the identity of the file now at path, so it must exist. The problem
    // text is dropped; a journal that cannot be read shows up as missing records.
    std::vector<qsys::dos::journal::Record> Records() {
        qsys::dos::journal::FileIdentity file;
        const int fd = open(path.c_str(), O_RDONLY);
        EXPECT_TRUE(qsys::dos::journal::IdentityOf(fd, path, file));
        close(fd);
        std::string problem;
        return qsys::dos::journal::LoadRecords(file, problem);
    }
    // Plays the next start of the editor: a fresh handle, the question whether a save was cut
    // short, and for a torn one the answer 1, which puts the old bytes back. It returns what was
    // found before settling, so a second call tells whether the matter is closed.
    int Opening() {
        const int fresh = dos_open("D:\\a.bin", DOS_OPEN_READWRITE);
        const int found = dos_overwrite_unfinished(fresh, nullptr);
        if (found == DOS_UNFINISHED_TORN) {
            EXPECT_EQ(dos_overwrite_settle(fresh, 1), 0);
        }
        dos_close(fresh);
        return found;
    }
    // The file's writes, counted once the record is on the disk.
    static void StartCounting() { writing = true; }
    // Fails the third write into the file and no other. The order of the tests matters: flushes
    // and writes made before StartCounting never reach the counter, and from the fourth write on
    // all succeed, so that the putting back can work.
    static int FailThirdWrite(bool isFlush) {
        return writing && !isFlush && ++writesSince == 3 ? qsys::dos::kShortWrite : 0;
    }
};

TEST_F(LargeOverwriteRuns, AreOneRecordThatOneUndoTakesBackByteForByte) {
    ASSERT_EQ(Overwrite(), DOS_OVERWRITE_DONE);
    EXPECT_EQ(qtest::ReadHostFile(path), Filled());
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].inDataFile);
    // One span from the first run's start to the second's end, though the gap between them is not
    // written.
    EXPECT_EQ(records[0].data.first, 5u);
    EXPECT_EQ(records[0].data.last, uint64_t(kSize - 1));
    EXPECT_EQ(DataFiles().size(), 1u);
    struct stat journal {};
    ASSERT_EQ(stat((StateDirectory() + "/" + qsys::dos::journal::BaseName(records[0].file) + ".journal").c_str(),
                   &journal),
              0);
    EXPECT_LT(journal.st_size, 4096) << "the bytes are in the data file, not the journal";
    const std::vector<uint8_t> filled = Filled();
    // The listing counts bytes that changed, not bytes written: where the pattern equals the old
    // byte, nothing is counted.
    size_t changed = 0;
    for (size_t i = 0; i < filled.size(); ++i) changed += filled[i] != original[i];
    char* listing = nullptr;
    size_t listingSize = 0;
    FILE* out = open_memstream(&listing, &listingSize);
    EXPECT_EQ(qsys::RunJournalCommand(path.c_str(), out, out), 0);
    // The stream's buffer and size are only sure to be up to date after a flush or close; the
    // buffer is then the caller's to free.
    fclose(out);
    // The line break straight after the offset also rules out a note behind it, such as one for a
    // save still running.
    EXPECT_NE(std::string(listing).find(std::to_string(changed) + " bytes at 0x5\n"), std::string::npos) << listing;
    free(listing);
    EXPECT_EQ(Undo(), 0);
    EXPECT_EQ(qtest::ReadHostFile(path), original);
    EXPECT_EQ(Undo(), 1) << "one save, one undo";
    EXPECT_TRUE(DataFiles().empty()) << "a save undone needs its bytes no more";
}

// A stop, or a failed write, once the file's writes have begun: every byte
// is put back from the data file and the record is marked undone.
TEST_F(LargeOverwriteRuns, AStopOrAFailedWriteIsRolledBackFromTheRecord) {
    // Every count told, in order: once stopped, it runs back down to where
    // the writing began, half of the total.
    static std::vector<int64_t> told;
    auto stopWhileWriting = [](void*, int64_t done, int64_t total) {
        told.push_back(done);
        // The total is twice the runs' 17825799 bytes, so writing starts at half. The stop comes
        // above 20971527, some 3 MiB into the file's writes, when there is something to put back.
        return done > total / 2 + (3 << 20) ? 1 : 0;
    };
    struct Case {
        const char* what;
        int expected;
    };
    for (const Case& c : {Case{"stop", DOS_OVERWRITE_STOPPED}, Case{"failed write", DOS_OVERWRITE_FAILED}}) {
        writing = false;
        writesSince = 0;
        qsys::dos::beforeFileWrites = StartCounting;
        const bool stop = c.expected == DOS_OVERWRITE_STOPPED;
        if (!stop) qsys::dos::ioFault = FailThirdWrite;
        // The plus turns the lambda into a function pointer, without which it and nullptr have no
        // common type.
        EXPECT_EQ(Overwrite(stop ? +stopWhileWriting : nullptr), c.expected) << c.what;
        qsys::dos::ioFault = nullptr;
        EXPECT_TRUE(writing) << c.what << ": stopped while writing the file";
        EXPECT_EQ(qtest::ReadHostFile(path), original) << c.what;
        const auto records = Records();
        ASSERT_FALSE(records.empty()) << c.what;
        // The last record is this case's own; the first case's may still stand before it.
        EXPECT_EQ(records.back().state, qsys::dos::journal::State::Undone) << c.what;
        EXPECT_TRUE(DataFiles().empty()) << c.what;
        EXPECT_EQ(Undo(), 1) << c.what;
        if (!stop) continue;
        // The counts rise to the stop and must never rise again after it. At least one has to
        // follow the peak, or the sorted check would pass on a single value.
        const auto top = std::max_element(told.begin(), told.end());
        ASSERT_TRUE(top != told.end() && top + 1 != told.end()) << "the putting back is told of";
        EXPECT_TRUE(std::is_sorted(top, told.end(), std::greater<int64_t>())) << "the count runs back";
        EXPECT_EQ(told.back(), int64_t(runs[0].count) + runs[1].count) << "down to where the writing began";
    }
}

// A state directory that fills up while the data file is written: the
// save goes on without undo, as any save whose journal cannot be kept.
TEST_F(LargeOverwriteRuns, AFullStateDirectoryStillSavesWithoutUndo) {
    // Does not wait for StartCounting, so it counts from the save's first write. Only the second
    // fails; the writes into the file itself go through.
    qsys::dos::ioFault = [](bool isFlush) { return !isFlush && ++writesSince == 2 ? ENOSPC : 0; };
    EXPECT_EQ(Overwrite(), DOS_OVERWRITE_DONE_UNJOURNALED);
    qsys::dos::ioFault = nullptr;
    EXPECT_NE(std::string(dos_journal_problem()).find("could not be written"), std::string::npos)
        << dos_journal_problem();
    EXPECT_EQ(qtest::ReadHostFile(path), Filled());
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(DataFiles().empty());
}

// A process killed in the middle: the next opening judges what it left.
TEST_F(LargeOverwriteRuns, ACrashIsJudgedByTheNextOpening) {
    struct Case {
        const char* what;
        // Called in the child alone, so the parent's hooks stay clear for judging what is left.
        void (*arm)();
        int found;
        bool filled;   // the file keeps the bytes after, and undo takes them back
    };
    const Case cases[] = {
        {"before the file's writes", [] { qsys::dos::beforeFileWrites = [] { _exit(0); }; }, DOS_UNFINISHED_NONE,
         false},
        {"in the middle of them",
         [] {
             qsys::dos::beforeFileWrites = StartCounting;
             // Leaves at the sixth write into the file, when some new bytes are in place and
             // others are not.
             qsys::dos::ioFault = [](bool isFlush) {
                 if (writing && !isFlush && ++writesSince == 6) _exit(0);
                 return 0;
             };
         },
         DOS_UNFINISHED_TORN, false},
        {"before the commit mark", [] { qsys::dos::beforeCommitMark = [] { _exit(0); }; }, DOS_UNFINISHED_NONE, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(qtest::WriteHostFile(path, original));
        pid_t child = fork();
        if (child == 0) {
            c.arm();
            Overwrite();
            // Reached only if no hook ended the child, so exit code 0 proves that the crash came
            // where the case wants it. _exit also keeps the child from running the parent's
            // tear-down.
            _exit(1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
        if (c.found == DOS_UNFINISHED_TORN) {
            EXPECT_NE(qtest::ReadHostFile(path), original) << c.what;
        }
        EXPECT_EQ(Opening(), c.found) << c.what;
        EXPECT_EQ(Opening(), DOS_UNFINISHED_NONE) << c.what << ": settled once";
        // A save whose writes had all landed counts as done even without its mark: it is
        // committed, keeps its data file and can be undone. The other two end with the old bytes,
        // an undone record and no data file.
        EXPECT_EQ(qtest::ReadHostFile(path), c.filled ? Filled() : original) << c.what;
        EXPECT_EQ(Records().back().state,
                  c.filled ? qsys::dos::journal::State::Committed : qsys::dos::journal::State::Undone)
            << c.what;
        EXPECT_EQ(DataFiles().size(), c.filled ? 1u : 0u) << c.what;
        EXPECT_EQ(Undo(), c.filled ? 0 : 1) << c.what;
        EXPECT_EQ(qtest::ReadHostFile(path), original) << c.what;
    }
}

// A data file that is not as its record says, or not this user's private
// file, is never used: nothing is undone, and a save cut short with it is
// told of and settled as the file stands.
TEST_F(LargeOverwriteRuns, ADataFileNotAsRecordedIsRefused) {
    struct Case {
        const char* what;
        void (*spoil)(const std::string& data);
    };
    const Case cases[] = {
        {"a byte changed",
         [](const std::string& data) {
             // One byte in place, the length unchanged: only a check of the contents can notice
             // it.
             const int fd = open(data.c_str(), O_WRONLY);
             pwrite(fd, "\xEE", 1, 1000);
             close(fd);
         }},
        {"cut short", [](const std::string& data) { truncate(data.c_str(), 1 << 20); }},
        {"a link in its place",
         [](const std::string& data) {
             // The link leads to the very bytes recorded, so it is refused for being a link, not
             // for what it holds.
             rename(data.c_str(), (data + ".kept").c_str());
             symlink((data + ".kept").c_str(), data.c_str());
         }},
        {"another user's",
         [](const std::string& data) {
             // The same bytes written by another user, put in its place.
             const std::string copy = "/dev/shm/qdos-other-data";   // the same file system
             const std::vector<uint8_t> bytes = qtest::ReadHostFile(data);
             // A copy left by an earlier run could belong to someone else and block the write
             // below.
             unlink(copy.c_str());
             RunUnprivileged([&] { return qtest::WriteHostFile(copy, bytes, 0600); });
             rename(copy.c_str(), data.c_str());
         }},
    };
    for (const Case& c : cases) {
        // Only root can write a file as another user.
        if (std::string(c.what) == "another user's" && geteuid() != 0) continue;
        for (bool cutShort : {false, true}) {
            ASSERT_TRUE(qtest::WriteHostFile(path, original));
            // From the mark on, every write and flush fails. The file already has its new bytes,
            // so the save reports done, but its record stays pending for the next opening to
            // judge.
            if (cutShort) qsys::dos::beforeCommitMark = [] { qsys::dos::ioFault = [](bool) { return EIO; }; };
            ASSERT_EQ(Overwrite(), DOS_OVERWRITE_DONE) << c.what;   // a mark that fails leaves it pending
            qsys::dos::ioFault = nullptr;
            qsys::dos::beforeCommitMark = nullptr;
            const std::vector<std::string> data = DataFiles();
            ASSERT_EQ(data.size(), 1u) << c.what;
            c.spoil(data[0]);
            // A pending save needs the data file to be judged and is told of as lost; a committed
            // one raises no question, and only its undo is refused.
            EXPECT_EQ(Opening(), cutShort ? DOS_UNFINISHED_LOST : DOS_UNFINISHED_NONE) << c.what;
            EXPECT_EQ(Undo(), 1) << c.what;
            EXPECT_EQ(qtest::ReadHostFile(path), Filled()) << c.what << (cutShort ? ", cut short" : "");
            // There is a kept file only in the link case; elsewhere this unlink just fails. The
            // data file has to go, or the next round would count two.
            unlink((data[0] + ".kept").c_str());
            unlink(data[0].c_str());
        }
    }
}

TEST_F(ManyOverwriteRuns, ManyRandomOverwritesKeepTheLengthAndTouchOnlyTheirRuns) {
    std::vector<uint8_t> model = qtest::CountingBytes(50000);
    Open(model);
    // A fixed seed, so that a failing round comes back on the next run.
    std::mt19937 rng(25);
    uint8_t pattern[8], keep[8];
    for (int round = 0; round < 10000; ++round) {
        DosOverwriteRun runs[3];
        unsigned count = 0;
        int64_t at = std::uniform_int_distribution<int64_t>(0, 1000)(rng);
        const uint32_t period = std::uniform_int_distribution<uint32_t>(1, 8)(rng);
        for (uint32_t i = 0; i < period; ++i) {
            pattern[i] = static_cast<uint8_t>(rng());
            keep[i] = round % 3 == 0 ? static_cast<uint8_t>(rng()) : 0;
        }
        while (count < 3 && at < 50000) {
            const uint32_t length = std::uniform_int_distribution<uint32_t>(1, 40)(rng);
            if (at + length > 50000) break;
            runs[count++] = {at, length, pattern, round % 3 == 0 ? keep : nullptr, period};
            // The gap is at least 1, so runs ascend and never touch: one of 40 bytes at 1000 is
            // followed at 1041 or later, and byte 1040 must stay as it was.
            at += length + std::uniform_int_distribution<int64_t>(1, 20000)(rng);
        }
        if (count == 0) continue;
        // A save made without a journal passes too; only the file's bytes are judged here.
        ASSERT_NE(dos_overwrite_runs(handle, runs, count, 50000, nullptr, nullptr), DOS_OVERWRITE_FAILED) << round;
        for (unsigned k = 0; k < count; ++k)
            for (uint32_t i = 0; i < runs[k].count; ++i) {
                uint8_t& b = model[runs[k].offset + i];
                const uint8_t kept = runs[k].keep ? runs[k].keep[i % period] : 0;
                // The same rule as the save, worked out on the model: old 0xC7, mask 0x0F and
                // pattern 0x5A give 0x07 | 0x50 = 0x57.
                b = static_cast<uint8_t>((b & kept) | (pattern[i % period] & ~kept));
            }
        // Reading the whole file back each round would cost too much; the comparison after the
        // loop covers the rounds since the last check.
        if (round % 1000 == 0) {
            ASSERT_EQ(qtest::ReadHostFile(path), model) << round;
        }
    }
    EXPECT_EQ(qtest::ReadHostFile(path), model);
    EXPECT_EQ(qtest::ReadHostFile(path).size(), 50000u);
}

}  // namespace
