// In-place overwrites on real files: only the caller's changes are written,
// over what the file holds now; nothing is written into a file that changed
// length or went; a full disk or a file-size limit leaves the file as it
// was; a crash between the write and its commit mark can be put right.
#include <qoverwrite.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include "dos/journal_store.h"
#include "dos/range_write.h"
#include "dos_fixture.h"
#include "support/test_files.h"

namespace {

using namespace qsys::dos;

// Signal settings and resource limits changed by the body end with the child. The result travels
// as the exit code, because gtest failures recorded in the child never reach the parent, and a
// child killed by a signal counts as false.
bool InChild(const std::function<bool()>& body) {
    pid_t child = fork();
    if (child == 0) _exit(body() ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Overwrite : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        setenv("XDG_STATE_HOME", Host("state").c_str(), 1);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(qtest::WriteHostFile(Host(name), bytes));
    }
    std::vector<uint8_t> Read(const std::string& name) { return qtest::ReadHostFile(Host(name)); }
    int Open(const std::string& name) {
        int handle = dos_open(("D:\\" + name).c_str(), DOS_OPEN_READWRITE);
        EXPECT_GT(handle, 0) << name;
        return handle;
    }
    // Builds the key LoadRecords matches on. The length is the present one, so records are found
    // only while the file has the length it was saved with.
    static journal::FileIdentity IdentityOf(const std::string& path) {
        struct stat st {};
        stat(path.c_str(), &st);
        return {uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size), path};
    }
};

TEST_F(Overwrite, WritesOnlyTheChangesOverTheFileAsItIsNow) {
    const std::vector<uint8_t> original = qtest::CountingBytes(100);
    Write("a.bin", original);
    int handle = Open("a.bin");
    std::vector<uint8_t> wanted = original;
    wanted[3] = 0xA3;
    wanted[40] = 0xA4;
    // Another program changes other bytes meanwhile, and one of ours.
    std::vector<uint8_t> theirs = original;
    theirs[10] = 0xB0;
    theirs[40] = 0xB4;
    Write("a.bin", theirs);

    std::vector<uint8_t> merged(100);
    ASSERT_EQ(dos_overwrite(handle, 0, original.data(), wanted.data(), 100, 100, merged.data()), DOS_OVERWRITE_DONE);
    std::vector<uint8_t> expected = theirs;
    expected[3] = 0xA3;
    expected[40] = 0xA4;
    EXPECT_EQ(Read("a.bin"), expected);
    // The caller gets the merged bytes back, and so learns of the foreign change at 10.
    EXPECT_EQ(merged, expected);

    // One record, committed, over the span of the bytes that changed.
    auto records = journal::LoadRecords(IdentityOf(Host("a.bin")));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, journal::State::Committed);
    EXPECT_EQ(records[0].offset, 3u);
    // The span is 3 to 40, 38 bytes, with 41 as the exclusive end. Before holds the bytes found on
    // disk, 0xB4 at 40, so an undo would return the other program's value and not the caller's
    // older one.
    EXPECT_EQ(records[0].before, std::vector<uint8_t>(theirs.begin() + 3, theirs.begin() + 41));
    EXPECT_EQ(records[0].after, std::vector<uint8_t>(expected.begin() + 3, expected.begin() + 41));
    EXPECT_EQ(records[0].file.path, Host("a.bin"));
    dos_close(handle);
}

TEST_F(Overwrite, NothingIsWrittenIntoAFileThatChangedLengthOrWent) {
    const std::vector<uint8_t> original = qtest::CountingBytes(4000);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<uint8_t> onDiskAfter;   // at the path
    } cases[] = {
        {"truncated", [&] { truncate(Host("a.bin").c_str(), 1000); },
         std::vector<uint8_t>(original.begin(), original.begin() + 1000)},
        {"grown", [&] {
             std::vector<uint8_t> longer = original;
             longer.resize(5000, 0x55);
             Write("a.bin", longer);
         }, [&] { std::vector<uint8_t> v = original; v.resize(5000, 0x55); return v; }()},
        {"deleted", [&] { unlink(Host("a.bin").c_str()); }, {}},
        {"replaced by a rename", [&] {
             // The replacement has the same 4000 bytes, so comparing lengths cannot reveal it.
             Write("new.bin", std::vector<uint8_t>(4000, 0x66));
             rename(Host("new.bin").c_str(), Host("a.bin").c_str());
         }, std::vector<uint8_t>(4000, 0x66)},
        {"replaced by a rename, the old file kept under another name", [&] {
             // The extra link keeps the old inode in the file system after the rename. A link
             // count of zero therefore cannot give the replacement away; the name has to be
             // compared with the open file.
             link(Host("a.bin").c_str(), Host("kept.bin").c_str());
             Write("new.bin", std::vector<uint8_t>(4000, 0x66));
             rename(Host("new.bin").c_str(), Host("a.bin").c_str());
         }, std::vector<uint8_t>(4000, 0x66)},
    };
    for (const Case& c : cases) {
        // Earlier cases cut, delete or replace the file, so each round starts by writing it anew.
        Write("a.bin", original);
        int handle = Open("a.bin");
        // The handle is already open and keeps referring to the old file whatever now stands at
        // the path.
        c.change();
        std::vector<uint8_t> wanted = original, merged(4000);
        wanted[500] = 0xFF;
        EXPECT_EQ(dos_overwrite(handle, 0, original.data(), wanted.data(), 4000, 4000, merged.data()),
                  DOS_OVERWRITE_FAILED) << c.what;
        EXPECT_EQ(Read("a.bin"), c.onDiskAfter) << c.what;
        // This name exists only in the last case. It is the file the handle still reaches, so it
        // shows that nothing was written through the handle either.
        if (access(Host("kept.bin").c_str(), F_OK) == 0) {
            EXPECT_EQ(Read("kept.bin"), original) << c.what;
            unlink(Host("kept.bin").c_str());
        }
        dos_close(handle);
    }
}

TEST_F(Overwrite, AFileSizeLimitFailsTheWriteAndPutsTheOldBytesBack) {
    const std::vector<uint8_t> original = qtest::CountingBytes(64 * 1024);
    Write("a.bin", original);
    // The range straddles the limit: the first part can be written, the
    // rest cannot.
    EXPECT_TRUE(InChild([&] {
        // The default action of SIGXFSZ would kill the child; once ignored, the write past the
        // limit fails with an error instead.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {40 * 1024, 40 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        int handle = dos_open(("D:\\a.bin"), DOS_OPEN_READWRITE);
        // The range runs from 36 to 44 KiB and the limit is 40, so 4 KiB fit and 4 do not. The
        // journal, with at most 8 KiB before and 8 KiB after, stays under the same limit and can
        // still be written.
        std::vector<uint8_t> was(original.begin() + 36 * 1024, original.begin() + 44 * 1024);
        std::vector<uint8_t> wanted(was.size(), 0xEE), merged(was.size());
        return handle > 0 && dos_overwrite(handle, 36 * 1024, was.data(), wanted.data(), unsigned(was.size()),
                                           int32_t(original.size()), merged.data()) == DOS_OVERWRITE_FAILED;
    }));
    EXPECT_EQ(Read("a.bin"), original);
}

// A small file system of its own, in a mount namespace of this child only.
// The child's exit code: 0 when body held, 1 when not, kNoMount when no
// file system could be mounted (root without the right to mount).
constexpr int kNoMount = 3;
int WithSmallFileSystem(const std::string& dir, const std::function<bool()>& body) {
    pid_t child = fork();
    if (child == 0) {
        // The mounts are made private first, because a shared root would pass the new tmpfs on to
        // the parent's namespace.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") != 0)
            _exit(kNoMount);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

TEST_F(Overwrite, AFullDiskFailsBeforeAnyByteIsWritten) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    MakeDir("small");
    const int outcome = WithSmallFileSystem(Host("small"), [&] {
        // A file with a hole: writing into it needs blocks the disk lacks.
        const std::string file = Host("small/a.bin");
        int fd = open(file.c_str(), O_CREAT | O_RDWR, 0644);
        // Extending an empty file this way gives it 64 KiB of length with no data blocks behind
        // it.
        if (fd < 0 || ftruncate(fd, 64 * 1024) != 0) return false;
        close(fd);
        int filler = open(Host("small/filler").c_str(), O_CREAT | O_WRONLY, 0644);
        std::vector<uint8_t> chunk(4096, 1);
        // Writes until the file system refuses more.
        while (write(filler, chunk.data(), chunk.size()) > 0) {}
        // Room for the first pages of the write, not for all of them.
        struct stat st {};
        fstat(filler, &st);
        // Frees 8 KiB while the overwrite needs 16. Writing page by page would get partway and
        // then fail, so the shortage has to be found before the first byte. The journal lies
        // outside this file system and is not short of space.
        if (ftruncate(filler, st.st_size - 8192) != 0) return false;
        close(filler);

        int handle = dos_open("D:\\small\\a.bin", DOS_OPEN_READWRITE);
        std::vector<uint8_t> was(16384, 0), wanted(16384, 0x5A), merged(16384);
        const int result = dos_overwrite(handle, 16384, was.data(), wanted.data(), 16384, 64 * 1024, merged.data());
        const std::vector<uint8_t> after = qtest::ReadHostFile(file);
        // A hole reads as zeros, so a single 0x5A that reached the file would show.
        return handle > 0 && result == DOS_OVERWRITE_FAILED && after == std::vector<uint8_t>(64 * 1024, 0);
    });
    if (outcome == kNoMount) GTEST_SKIP() << "no tmpfs could be mounted here";
    EXPECT_EQ(outcome, 0);
}

TEST_F(Overwrite, ACrashBeforeTheCommitMarkIsOfferedForRestoring) {
    const std::vector<uint8_t> original = qtest::CountingBytes(300);
    std::vector<uint8_t> wanted = original;
    wanted[7] = 0x70;
    wanted[200] = 0x71;
    // Both answers are tried: 1 puts the old bytes back, 0 keeps the new ones. Either must settle
    // the record so that the question does not come up again.
    for (int restore : {1, 0}) {
        Write("a.bin", original);
        pid_t child = fork();
        if (child == 0) {
            // Set after the fork, so the hook changes in the child alone. SIGKILL cannot be
            // caught: no clean-up runs, and the journal is left with a record but no mark.
            beforeCommitMark = [] { raise(SIGKILL); };
            int handle = dos_open("D:\\a.bin", DOS_OPEN_READWRITE);
            std::vector<uint8_t> merged(300);
            dos_overwrite(handle, 0, original.data(), wanted.data(), 300, 300, merged.data());
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // If the hook had not run, the child would have ended with _exit and this check would stop
        // the test.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ASSERT_EQ(Read("a.bin"), wanted) << "the write reached the disk before the crash";

        int handle = Open("a.bin");
        EXPECT_EQ(dos_overwrite_unfinished(handle), 1);
        EXPECT_EQ(dos_overwrite_settle(handle, restore), 0);
        EXPECT_EQ(Read("a.bin"), restore ? original : wanted);
        EXPECT_EQ(dos_overwrite_unfinished(handle), 0) << "asked once";
        dos_close(handle);
    }
}

TEST_F(Overwrite, AnUnfinishedSaveOfAnotherFileIsNotOffered) {
    const std::vector<uint8_t> original = qtest::CountingBytes(300);
    Write("a.bin", original);
    pid_t child = fork();
    if (child == 0) {
        beforeCommitMark = [] { raise(SIGKILL); };
        int handle = dos_open("D:\\a.bin", DOS_OPEN_READWRITE);
        std::vector<uint8_t> wanted(300, 1), merged(300);
        dos_overwrite(handle, 0, original.data(), wanted.data(), 300, 300, merged.data());
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The same inode, but another length: not the file the save was made on.
    ASSERT_EQ(truncate(Host("a.bin").c_str(), 200), 0);
    int handle = Open("a.bin");
    EXPECT_EQ(dos_overwrite_unfinished(handle), 0);
    // Settling with nothing on offer fails. Restoring here would have written the 300 old bytes
    // into a file of 200.
    EXPECT_EQ(dos_overwrite_settle(handle, 1), -1);
    EXPECT_EQ(Read("a.bin").size(), 200u);
    dos_close(handle);
}

}  // namespace
