// The run time's file calls: what they refuse, that they never block, and
// that writes are complete or reported as failed.
#include <signal.h>
#include <sys/resource.h>

#include <thread>

#include "dos_fixture.h"
#include "support/test_files.h"

TEST_F(DosTest, ReadSeekWriteAndLength) {
    MakeFile("data.bin", "0123456789");
    int handle = dos_open("D:\\DATA.BIN", DOS_OPEN_READWRITE);
    ASSERT_GE(handle, 5);
    EXPECT_EQ(dos_filelength(handle), 10);
    EXPECT_EQ(dos_lseek(handle, 4, DOS_SEEK_SET), 4);
    char buffer[16] = {};
    EXPECT_EQ(dos_read(handle, buffer, sizeof buffer), 6);   // short at the end
    EXPECT_STREQ(buffer, "456789");
    EXPECT_EQ(dos_lseek(handle, 2, DOS_SEEK_SET), 2);
    EXPECT_EQ(dos_write(handle, "ab", 2), 2);
    EXPECT_EQ(dos_write(handle, "", 0), 0);   // a write of nothing truncates nothing
    EXPECT_EQ(dos_lseek(handle, 20, DOS_SEEK_SET), 20);
    EXPECT_EQ(dos_read(handle, buffer, 4), 0);
    EXPECT_EQ(dos_close(handle), 0);
    EXPECT_EQ(ReadHost("data.bin"), "01ab456789");
    // A closed handle, and numbers that were never handles, are refused.
    for (int bad : {handle, 0, 1, 4, 99, -1}) {
        EXPECT_EQ(dos_read(bad, buffer, 1), -1) << bad;
        EXPECT_EQ(dos_write(bad, "x", 1), -1) << bad;
        EXPECT_EQ(dos_filelength(bad), -1) << bad;
        EXPECT_EQ(dos_close(bad), -1) << bad;
    }
    int readOnly = dos_open("D:\\data.bin", DOS_OPEN_READ);
    ASSERT_GT(readOnly, 0);
    EXPECT_EQ(dos_write(readOnly, "zz", 2), -1);
    dos_close(readOnly);
    EXPECT_EQ(ReadHost("data.bin"), "01ab456789");
}

TEST_F(DosTest, OnlyRegularFilesOpenAndNothingBlocks) {
    MakeDir("dir");
    ASSERT_EQ(mkfifo(Host("fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("nowhere", Host("dangling").c_str()), 0);
    qsys::dos::InstallDrive('E', "/dev");
    // Every open runs on a thread of its own so a blocking one fails the test
    // instead of hanging it.
    for (const char* name : {"D:\\dir", "D:\\fifo", "D:\\dangling", "D:\\", "E:\\null", "E:\\full", "E:\\zero"}) {
        for (int access : {DOS_OPEN_READ, DOS_OPEN_READWRITE}) {
            std::atomic<int> result{-2};
            std::thread opener([&] { result = dos_open(name, access); });
            for (int i = 0; i < 200 && result == -2; ++i) usleep(5000);
            ASSERT_NE(result.load(), -2) << name << " blocked";
            opener.join();
            EXPECT_EQ(result.load(), -1) << name;
        }
    }
    EXPECT_EQ(dos_access("D:\\fifo", DOS_ACCESS_EXISTS), 0);
    EXPECT_EQ(dos_access("D:\\nothing", DOS_ACCESS_EXISTS), -1);
}

TEST_F(DosTest, PermissionsAreHonouredForAnOrdinaryUser) {
    MakeFile("secret.bin", "s", 0000);
    MakeFile("locked.bin", "l", 0444);
    EXPECT_TRUE(RunUnprivileged([] {
        return dos_open("D:\\secret.bin", DOS_OPEN_READ) == -1 &&
               dos_access("D:\\locked.bin", DOS_ACCESS_WRITE) == -1 &&
               dos_access("D:\\locked.bin", DOS_ACCESS_EXISTS) == 0 &&
               dos_open("D:\\locked.bin", DOS_OPEN_READWRITE) == -1 &&
               dos_open("D:\\locked.bin", DOS_OPEN_READ) > 0;
    }));
}

TEST_F(DosTest, OddNamesAreJustNames) {
    std::string longName(250, 'n');
    const std::string names[] = {"with blanks in it.bin", "ctrl\x1b[31m\x07.bin", "bytes\xff\xfe\x80.bin",
                                 longName, "*.*", "semi;colon$(x)`y`"};
    for (const std::string& name : names) {
        MakeFile(name, "ok");
        int handle = dos_open(("D:\\" + name).c_str(), DOS_OPEN_READ);
        EXPECT_GT(handle, 0) << name;
        dos_close(handle);
    }
    // A "*.*" in an open is a name, never a pattern: only the file of that name.
    int handle = dos_open("D:\\*.*", DOS_OPEN_READ);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(dos_filelength(handle), 2);
    dos_close(handle);
    EXPECT_EQ(dos_open("D:\\*.bin", DOS_OPEN_READ), -1);
    std::string tooLong = "D:\\" + std::string(300, 'x');
    EXPECT_EQ(dos_open(tooLong.c_str(), DOS_OPEN_READ), -1);
    EXPECT_EQ(dos_access(tooLong.c_str(), DOS_ACCESS_EXISTS), -1);
    std::vector<LongEntry> entries;
    EXPECT_NE(LongList(tooLong, 0, entries), 0);
}

TEST_F(DosTest, FailingWritesAreReported) {
    MakeFile("grow.bin", std::string(100, 'a'));
    int handle = dos_open("D:\\grow.bin", DOS_OPEN_READWRITE);
    ASSERT_GT(handle, 0);
    // A file size limit makes the host stop the write part-way: the call must
    // fail, not report the bytes that fit as success.
    signal(SIGXFSZ, SIG_IGN);
    rlimit before{}, limit{150, 150};
    getrlimit(RLIMIT_FSIZE, &before);
    limit.rlim_max = before.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    ASSERT_EQ(dos_lseek(handle, 90, DOS_SEEK_SET), 90);
    EXPECT_EQ(dos_write(handle, std::string(100, 'b').c_str(), 100), -1);
    ASSERT_EQ(dos_lseek(handle, 0, DOS_SEEK_SET), 0);
    EXPECT_EQ(dos_write(handle, "cc", 2), 2);
    setrlimit(RLIMIT_FSIZE, &before);
    dos_close(handle);
}

TEST_F(DosTest, FilesOfAnySizeOpenSeekAndRead) {
    const std::vector<uint8_t> tail = {0xE1, 0xE2};
    for (int64_t size : {int64_t(0x7FFFFFFF), int64_t(0x80000000), int64_t(0x100000001), int64_t(1) << 40}) {
        SCOPED_TRACE(size);
        if (std::string why = qtest::MakeSparseFile(Host("big.bin"), size, size - 2, tail); !why.empty())
            GTEST_SKIP() << why;
        int handle = dos_open("D:\\big.bin", DOS_OPEN_READ);
        ASSERT_GT(handle, 0);
        EXPECT_EQ(dos_filelength(handle), size);
        EXPECT_EQ(dos_lseek(handle, -2, DOS_SEEK_END), size - 2);
        uint8_t got[4] = {};
        EXPECT_EQ(dos_read(handle, got, sizeof got), 2);
        EXPECT_EQ(got[0], 0xE1);
        EXPECT_EQ(got[1], 0xE2);
        EXPECT_EQ(dos_lseek(handle, 0, DOS_SEEK_CUR), size);
        // Before the start or past the largest offset is not taken, and the
        // position stays.
        EXPECT_EQ(dos_lseek(handle, -size - 1, DOS_SEEK_CUR), -1);
        EXPECT_EQ(dos_lseek(handle, INT64_MAX, DOS_SEEK_CUR), -1);
        EXPECT_EQ(dos_lseek(handle, 0, DOS_SEEK_CUR), size);
        // Grown behind our back: the length follows.
        ASSERT_EQ(truncate(Host("big.bin").c_str(), size + 16), 0);
        EXPECT_EQ(dos_filelength(handle), size + 16);
        dos_close(handle);
    }
}
