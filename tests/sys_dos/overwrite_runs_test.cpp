// Overwrites of many runs as one save, on real files: the bytes each run's
// masked, repeating pattern gives, one journal record that one undo takes
// back, a stop part-way that leaves the file as it was, and many random
// overwrites that never change the file's length or a byte outside a run.
#include <qoverwrite.h>

#include <random>

#include "dos/range_write.h"
#include "dos_fixture.h"
#include "runtime/journal_commands.h"
#include "support/test_files.h"

namespace {

int faultCalls = 0;   // writes seen by the fault hook

class OverwriteRuns : public DosTest {
protected:
    std::string path;
    int handle = 0;
    void SetUp() override {
        DosTest::SetUp();
        setenv("XDG_STATE_HOME", Host("state").c_str(), 1);
        path = Host("a.bin");
    }
    void TearDown() override {
        if (handle > 0) dos_close(handle);
        DosTest::TearDown();
    }
    void Open(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(qtest::WriteHostFile(path, bytes));
        handle = dos_open("D:\\a.bin", DOS_OPEN_READWRITE);
        ASSERT_GT(handle, 0);
    }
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
    const DosOverwriteRun runs[] = {
        {10, 5, ab, nullptr, 2},
        {100000, 3, replacement, keep, 3},
        {199990, 10, ab, nullptr, 2},
    };
    ASSERT_EQ(dos_overwrite_runs(handle, runs, 3, 200000, nullptr, nullptr), DOS_OVERWRITE_DONE);
    std::vector<uint8_t> expected = original;
    for (int i = 0; i < 5; ++i) expected[10 + i] = ab[i % 2];
    expected[100000] = 0x58;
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
    const DosOverwriteRun runs[] = {{0, 1 << 20, &zero, nullptr, 1}, {2 << 20, 2 << 20, &zero, nullptr, 1}};
    int calls = 0;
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
    const DosOverwriteRun past[] = {{990, 20, &zero, nullptr, 1}};
    EXPECT_EQ(dos_overwrite_runs(handle, past, 1, 1000, nullptr, nullptr), DOS_OVERWRITE_FAILED);
    const DosOverwriteRun wrongLength[] = {{0, 20, &zero, nullptr, 1}};
    EXPECT_EQ(dos_overwrite_runs(handle, wrongLength, 1, 999, nullptr, nullptr), DOS_OVERWRITE_FAILED);
    EXPECT_EQ(qtest::ReadHostFile(path), qtest::CountingBytes(1000));
}

// In memory where the machine has a tmpfs, so that ten thousand flushed,
// journaled writes take seconds, not minutes.
class ManyOverwriteRuns : public OverwriteRuns {
protected:
    std::string memoryRoot;
    void SetUp() override {
        OverwriteRuns::SetUp();
        char name[] = "/dev/shm/qdos-runs-XXXXXX";
        if (!mkdtemp(name)) return;
        memoryRoot = name;
        qsys::dos::InstallDrive('D', memoryRoot);
        setenv("XDG_STATE_HOME", (memoryRoot + "/state").c_str(), 1);
        path = memoryRoot + "/a.bin";
    }
    void TearDown() override {
        OverwriteRuns::TearDown();
        if (!memoryRoot.empty())
            nftw(memoryRoot.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16,
                 FTW_DEPTH | FTW_PHYS);
    }
};

// More than a record holds: written without one, and a stop or a failed
// write still puts every byte back.
TEST_F(ManyOverwriteRuns, RunsBeyondARecordAreWrittenWithoutUndoOrPutBackWhole) {
    const int64_t size = int64_t(DOS_OVERWRITE_RUNS_MOST) + (3 << 20);
    const std::vector<uint8_t> original = qtest::CountingBytes(size_t(size));
    Open(original);
    const uint8_t ab[] = {'a', 'b'};
    const DosOverwriteRun runs[] = {{5, DOS_OVERWRITE_RUNS_MOST, ab, nullptr, 2}, {size - 7, 7, ab, nullptr, 2}};
    int calls = 0;
    auto stopAtThird = [](void* context, int64_t, int64_t) { return ++*static_cast<int*>(context) == 3 ? 1 : 0; };
    EXPECT_EQ(dos_overwrite_runs(handle, runs, 2, size, stopAtThird, &calls), DOS_OVERWRITE_STOPPED);
    EXPECT_EQ(qtest::ReadHostFile(path), original);

    qsys::dos::ioFault = [](bool isFlush) { return isFlush ? 0 : (++faultCalls == 4 ? qsys::dos::kShortWrite : 0); };
    EXPECT_EQ(dos_overwrite_runs(handle, runs, 2, size, nullptr, nullptr), DOS_OVERWRITE_FAILED);
    qsys::dos::ioFault = nullptr;
    EXPECT_EQ(qtest::ReadHostFile(path), original);

    EXPECT_EQ(dos_overwrite_runs(handle, runs, 2, size, nullptr, nullptr), DOS_OVERWRITE_DONE_UNJOURNALED);
    std::vector<uint8_t> expected = original;
    for (int64_t i = 0; i < DOS_OVERWRITE_RUNS_MOST; ++i) expected[size_t(5 + i)] = ab[i % 2];
    for (int i = 0; i < 7; ++i) expected[size_t(size - 7 + i)] = ab[i % 2];
    EXPECT_EQ(qtest::ReadHostFile(path), expected);
    EXPECT_EQ(qtest::ReadHostFile(path).size(), size_t(size));
}

TEST_F(ManyOverwriteRuns, ManyRandomOverwritesKeepTheLengthAndTouchOnlyTheirRuns) {
    std::vector<uint8_t> model = qtest::CountingBytes(50000);
    Open(model);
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
            at += length + std::uniform_int_distribution<int64_t>(1, 20000)(rng);
        }
        if (count == 0) continue;
        ASSERT_NE(dos_overwrite_runs(handle, runs, count, 50000, nullptr, nullptr), DOS_OVERWRITE_FAILED) << round;
        for (unsigned k = 0; k < count; ++k)
            for (uint32_t i = 0; i < runs[k].count; ++i) {
                uint8_t& b = model[runs[k].offset + i];
                const uint8_t kept = runs[k].keep ? runs[k].keep[i % period] : 0;
                b = static_cast<uint8_t>((b & kept) | (pattern[i % period] & ~kept));
            }
        if (round % 1000 == 0) {
            ASSERT_EQ(qtest::ReadHostFile(path), model) << round;
        }
    }
    EXPECT_EQ(qtest::ReadHostFile(path), model);
    EXPECT_EQ(qtest::ReadHostFile(path).size(), 50000u);
}

}  // namespace
