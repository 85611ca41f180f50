// In-place overwrites on real files: only the caller's changes are written,
// over what the file holds now; nothing is written into a file that changed
// length or went; a full disk or a file-size limit leaves the file as it
// was; a save cut short is judged by what the file holds, and only a torn
// one is left to the user.
#include <qoverwrite.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <filesystem>

#include "dos/journal_store.h"
#include "runtime/journal_commands.h"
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
    static journal::FileIdentity IdentityOf(const std::string& path) {
        journal::FileIdentity file;
        int fd = open(path.c_str(), O_RDONLY);
        EXPECT_TRUE(journal::IdentityOf(fd, path, file)) << path;
        close(fd);
        return file;
    }
    std::vector<journal::Record> Records(const std::string& name) {
        std::string problem;
        const journal::FileIdentity file = IdentityOf(Host(name));
        std::vector<journal::Record> kept;
        for (journal::Record& r : journal::LoadRecords(file, problem))
            if (r.file.appliesTo(file)) kept.push_back(std::move(r));
        return kept;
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
    EXPECT_EQ(merged, expected);

    // One record, committed, over the span of the bytes that changed.
    auto records = Records("a.bin");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, journal::State::Committed);
    ASSERT_EQ(records[0].ranges.size(), 1u);
    EXPECT_EQ(records[0].ranges[0].offset, 3u);
    EXPECT_EQ(records[0].ranges[0].before, std::vector<uint8_t>(theirs.begin() + 3, theirs.begin() + 41));
    EXPECT_EQ(records[0].ranges[0].after, std::vector<uint8_t>(expected.begin() + 3, expected.begin() + 41));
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
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {40 * 1024, 40 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        int handle = dos_open(("D:\\a.bin"), DOS_OPEN_READWRITE);
        std::vector<uint8_t> was(original.begin() + 36 * 1024, original.begin() + 44 * 1024);
        std::vector<uint8_t> wanted(was.size(), 0xEE), merged(was.size());
        return handle > 0 && dos_overwrite(handle, 36 * 1024, was.data(), wanted.data(), unsigned(was.size()),
                                           int32_t(original.size()), merged.data()) == DOS_OVERWRITE_FAILED;
    }));
    EXPECT_EQ(Read("a.bin"), original);
    // Rolled back: the next opening has nothing to ask.
    int handle = Open("a.bin");
    EXPECT_EQ(dos_overwrite_unfinished(handle, nullptr), DOS_UNFINISHED_NONE);
    dos_close(handle);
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


// Faults at chosen writes and flushes of a save, counted from 1 over every
// WriteExactly and FlushData it makes: the record's write and flush, one
// write for each run of changed bytes, the file's flush, the mark's write
// and flush (and the writes that put bytes back after a failure).
int g_ioCalls = 0;
std::vector<int> g_failAt;
int g_failWith = 0;
int CountedFault(bool) {
    ++g_ioCalls;
    for (int k : g_failAt)
        if (k == g_ioCalls) return g_failWith;
    return 0;
}

class SaveCutShort : public Overwrite {
protected:
    const std::vector<uint8_t> original = qtest::CountingBytes(300);
    std::vector<uint8_t> wanted = [this] {
        std::vector<uint8_t> w = original;
        w[7] = 0x70;     // two runs of changed bytes: two writes
        w[200] = 0x71;
        return w;
    }();
    void SetUp() override {
        Overwrite::SetUp();
        Write("a.bin", original);
    }
    void TearDown() override {
        ioFault = nullptr;
        beforeCommitMark = nullptr;
        Overwrite::TearDown();
    }
    int Save(const std::vector<int>& failAt = {}, int error = ENOSPC) {
        g_ioCalls = 0;
        g_failAt = failAt;
        g_failWith = error;
        ioFault = CountedFault;
        int handle = Open("a.bin");
        std::vector<uint8_t> merged(300);
        const int result = dos_overwrite(handle, 0, original.data(), wanted.data(), 300, 300, merged.data());
        ioFault = nullptr;
        dos_close(handle);
        return result;
    }
    // Opens the file as the editor does and looks for a save to settle.
    int Opening(DosUnfinishedSave* save = nullptr) {
        int handle = Open("a.bin");
        const int found = dos_overwrite_unfinished(handle, save);
        dos_close(handle);
        return found;
    }
    int Settle(int restore) {
        int handle = Open("a.bin");
        const int result = dos_overwrite_settle(handle, restore);
        dos_close(handle);
        return result;
    }
    // A save whose second run failed and whose first could not be put back.
    void MakeTornSave() {
        ASSERT_EQ(Save({4, 5}, EIO), DOS_OVERWRITE_FAILED);
        std::vector<uint8_t> torn = original;
        torn[7] = 0x70;
        ASSERT_EQ(Read("a.bin"), torn);
    }
};

TEST_F(SaveCutShort, AMarkThatCannotBeWrittenChangesNothingTheUserSees) {
    for (int error : {ENOSPC, EIO, EFBIG, kShortWrite}) {
        for (int call : {6, 7}) {   // the mark's write, its flush
            Write("a.bin", original);
            EXPECT_EQ(Save({call}, error), DOS_OVERWRITE_DONE) << error << " at " << call;
            EXPECT_EQ(Read("a.bin"), wanted);
            EXPECT_EQ(Opening(), DOS_UNFINISHED_NONE) << "a finished save is not offered for restoring";
            EXPECT_EQ(Read("a.bin"), wanted);
            auto records = Records("a.bin");
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(records.back().state, journal::State::Committed) << "it can still be undone";
        }
    }
}

TEST_F(SaveCutShort, ATornSaveIsAskedAboutOnceAndRestoredOnOK) {
    for (int restore : {1, 0}) {
        Write("a.bin", original);
        MakeTornSave();
        DosUnfinishedSave save = {};
        EXPECT_EQ(Opening(&save), DOS_UNFINISHED_TORN);
        EXPECT_EQ(save.first, 7);
        EXPECT_EQ(save.last, 200);
        EXPECT_EQ(strlen(save.savedAt), 16u) << save.savedAt;
        EXPECT_EQ(Opening(), DOS_UNFINISHED_TORN) << "not settled until answered";
        EXPECT_EQ(Settle(restore), 0);
        EXPECT_EQ(Read("a.bin")[7], restore ? original[7] : 0x70);
        EXPECT_EQ(Opening(), DOS_UNFINISHED_NONE) << "asked once";
    }
}

TEST_F(SaveCutShort, ASaveThatCannotBeRestoredIsNotAskedAboutAgain) {
    MakeTornSave();
    const std::vector<uint8_t> torn = Read("a.bin");
    ASSERT_EQ(Opening(), DOS_UNFINISHED_TORN);
    g_ioCalls = 0;
    g_failAt = {1};   // the write into the file, not the journal's
    g_failWith = EIO;
    ioFault = CountedFault;
    EXPECT_EQ(Settle(1), -1);
    ioFault = nullptr;
    EXPECT_EQ(Read("a.bin"), torn);
    EXPECT_EQ(Opening(), DOS_UNFINISHED_NONE);
}

TEST_F(SaveCutShort, AFileChangedSinceIsNeverWrittenAndToldOnce) {
    MakeTornSave();
    std::vector<uint8_t> theirs = Read("a.bin");
    theirs[200] = 0x99;   // neither the byte before nor the one after
    Write("a.bin", theirs);
    EXPECT_EQ(Opening(), DOS_UNFINISHED_CHANGED);
    EXPECT_EQ(Read("a.bin"), theirs);
    EXPECT_EQ(Opening(), DOS_UNFINISHED_NONE);
    EXPECT_EQ(Settle(1), -1);
    EXPECT_EQ(Read("a.bin"), theirs);
}

// A new file on the inode a torn save's file had, of the same length: the
// save is not its own, and not a byte of it goes there.
// A new file on the inode a torn save's file had, of the same length: the
// save is not its own, and not a byte of it goes there, even where the new
// file looks torn by it.
TEST_F(SaveCutShort, ANewFileOnTheSameInodeGetsNothingOfTheOldOne) {
    MakeTornSave();
    const journal::FileIdentity old = IdentityOf(Host("a.bin"));
    if (!old.hasBirth) GTEST_SKIP() << "this file system keeps no birth time";
    ASSERT_EQ(unlink(Host("a.bin").c_str()), 0);
    std::vector<uint8_t> other = original;
    other[7] = 0x70;   // as the torn save left its file
    other[100] = 0x42;
    Write("a.bin", other);
    const journal::FileIdentity now = IdentityOf(Host("a.bin"));
    if (now.inode != old.inode) {
        // The freed inode went to another process meanwhile: the record
        // moves to the new file's journal, naming its inode, as reuse
        // would have it.
        std::string problem;
        journal::Record moved = journal::LoadRecords(old, problem).back();
        moved.file.inode = now.inode;
        journal::JournalLock lock(now, true, true);
        ASSERT_TRUE(lock.append(moved));
    }
    EXPECT_EQ(Opening(), DOS_UNFINISHED_NONE);
    EXPECT_EQ(Settle(1), -1);
    EXPECT_EQ(Read("a.bin"), other);
}

// Every write and flush of a save failing in turn (and each with the next,
// so that putting bytes back fails too), then the next opening: a save
// reported done keeps its bytes, a failed one leaves the bytes as they
// were, and only a torn file is asked about.
TEST_F(SaveCutShort, FaultsAnywhereNeverRevertASaveOrWriteAByteNotConfirmed) {
    std::vector<std::vector<int>> faults;
    for (int k = 1; k <= 9; ++k) faults.push_back({k});
    for (int k = 1; k <= 8; ++k) faults.push_back({k, k + 1});
    for (int error : {ENOSPC, EIO, EFBIG, kShortWrite}) {
        for (const std::vector<int>& at : faults) {
            std::string what = "error " + std::to_string(error) + " at";
            for (int k : at) what += " " + std::to_string(k);
            Write("a.bin", original);
            const int result = Save(at, error);
            const std::vector<uint8_t> after = Read("a.bin");
            for (size_t i = 0; i < after.size(); ++i)
                ASSERT_TRUE(after[i] == original[i] || after[i] == wanted[i]) << what << ": byte " << i;
            const bool torn = after != original && after != wanted;
            // A failure whose bytes stayed all the same (putting them back
            // failed too) is a save the journal keeps, as one done.
            if (result != DOS_OVERWRITE_FAILED) {
                EXPECT_EQ(after, wanted) << what;
            }

            const int found = Opening();
            EXPECT_EQ(found, torn ? DOS_UNFINISHED_TORN : DOS_UNFINISHED_NONE) << what;
            EXPECT_EQ(Read("a.bin"), after) << what << ": the opening wrote nothing by itself";
            if (found == DOS_UNFINISHED_TORN) {
                EXPECT_EQ(Settle(1), 0) << what;
                EXPECT_EQ(Read("a.bin"), original) << what;
            }
            auto records = Records("a.bin");
            if (result == DOS_OVERWRITE_DONE || (result == DOS_OVERWRITE_FAILED && after == wanted)) {
                ASSERT_FALSE(records.empty()) << what;
                EXPECT_EQ(records.back().state, journal::State::Committed) << what;
            }
            for (const journal::Record& r : records) EXPECT_NE(r.state, journal::State::Pending) << what;
            std::filesystem::remove_all(Host("state"));
        }
    }
}

// A child that saves and stops between its record and its mark until told
// to go on.
struct HeldSave {
    pid_t pid = -1;
    int reached[2] = {-1, -1}, go[2] = {-1, -1};
};
HeldSave StartHeldSave(const std::vector<uint8_t>& was, const std::vector<uint8_t>& wanted) {
    static HeldSave held;
    held = HeldSave{};
    EXPECT_EQ(pipe(held.reached), 0);
    EXPECT_EQ(pipe(held.go), 0);
    held.pid = fork();
    if (held.pid == 0) {
        beforeCommitMark = [] {
            char c = 'r';
            if (write(held.reached[1], &c, 1) != 1 || read(held.go[0], &c, 1) != 1) _exit(3);
        };
        int handle = dos_open("D:\\a.bin", DOS_OPEN_READWRITE);
        std::vector<uint8_t> merged(was.size());
        _exit(dos_overwrite(handle, 0, was.data(), wanted.data(), unsigned(was.size()), int32_t(was.size()),
                            merged.data()) == DOS_OVERWRITE_DONE ? 0 : 1);
    }
    char c;
    EXPECT_EQ(read(held.reached[0], &c, 1), 1) << "the save reached its mark";
    return held;
}
bool FinishHeldSave(HeldSave& held) {
    char c = 'g';
    EXPECT_EQ(write(held.go[1], &c, 1), 1);
    int status = 0;
    waitpid(held.pid, &status, 0);
    for (int fd : {held.reached[0], held.reached[1], held.go[0], held.go[1]}) close(fd);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SaveCutShort, ASaveStillRunningIsLeftAlone) {
    HeldSave held = StartHeldSave(original, wanted);
    EXPECT_EQ(Opening(), DOS_UNFINISHED_NONE);
    EXPECT_EQ(Settle(1), -1);
    EXPECT_EQ(Read("a.bin"), wanted);
    char* listed = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&listed, &size);
    const std::string path = Host("a.bin");
    EXPECT_EQ(qsys::RunJournalCommand(path.c_str(), out, stderr), 0);
    fclose(out);
    EXPECT_NE(std::string(listed).find("2 bytes at 0x7  (being saved now)"), std::string::npos) << listed;
    free(listed);
    EXPECT_TRUE(FinishHeldSave(held));
    EXPECT_EQ(Records("a.bin").back().state, journal::State::Committed);
}

// Two saves of the same file at once: the second waits for the first and
// records the bytes the first left, so two undos walk back through both.
TEST_F(SaveCutShort, SimultaneousSavesTakeTurnsAndUndoInOrder) {
    HeldSave first = StartHeldSave(original, wanted);
    std::vector<uint8_t> second = original;
    second[7] = 0x80;   // the same byte as the first save, from the same reading
    pid_t other = fork();
    if (other == 0) {
        int handle = dos_open("D:\\a.bin", DOS_OPEN_READWRITE);
        std::vector<uint8_t> merged(300);
        _exit(dos_overwrite(handle, 0, original.data(), second.data(), 300, 300, merged.data()) == DOS_OVERWRITE_DONE
                  ? 0 : 1);
    }
    usleep(200 * 1000);
    EXPECT_EQ(waitpid(other, nullptr, WNOHANG), 0) << "the second save waits for the first";
    EXPECT_EQ(Read("a.bin"), wanted);
    EXPECT_TRUE(FinishHeldSave(first));
    int status = 0;
    waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<uint8_t> both = wanted;
    both[7] = 0x80;
    EXPECT_EQ(Read("a.bin"), both);

    FILE* devnull = fopen("/dev/null", "w");
    const std::string path = Host("a.bin");
    EXPECT_EQ(qsys::RunUndoCommand(path.c_str(), devnull, devnull), 0);
    EXPECT_EQ(Read("a.bin"), wanted) << "the first undo leaves what the first save wrote";
    EXPECT_EQ(qsys::RunUndoCommand(path.c_str(), devnull, devnull), 0);
    EXPECT_EQ(Read("a.bin"), original);
    fclose(devnull);
}

}  // namespace
