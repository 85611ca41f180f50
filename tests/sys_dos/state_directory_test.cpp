// The journal's directory is used only when nobody else could have written
// it: a planted record is never applied, a journal open to others is never
// used, a FIFO in its place is refused at once, and root with another
// user's home makes nothing there.
#include <qoverwrite.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "dos/journal_store.h"
#include "dos_fixture.h"
#include "runtime/journal_commands.h"
#include "support/test_files.h"

namespace {

using namespace qsys::dos;

// The tests run overwrites, the check made on opening and the two journal commands against one
// 64-byte file, with the state directory set through the environment. Most plant a record while
// the directories are still acceptable, then spoil one thing: a mode, an owner or a kind of file.
// ExpectRefused holds the shared verdict, that the planted bytes stay out and the stated reason is
// given. A save changes the file, so its content is put back before the next case.
constexpr uid_t kNobody = 65534;

class PrivateState : public DosTest {
public:
    const std::vector<uint8_t> original = qtest::CountingBytes(64);
    std::string path, state, dir;
    // The lambdas in the case table reach the fixture through a PrivateState reference, so the
    // base class's helper is passed on here as a public member.
    std::string Host(const std::string& relative) const { return DosTest::Host(relative); }

    void SetUp() override {
        DosTest::SetUp();
        path = Host("a.bin");
        state = Host("state");
        dir = state + "/quillon";
        // Only the name is set here. The directory does not exist yet, so a test either lets the
        // journal make it or makes it by hand.
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        ASSERT_TRUE(qtest::WriteHostFile(path, original));
    }
    // Asked anew on each call, since the journal's name follows from device and inode and would
    // change if path came to name another file.
    journal::FileIdentity Identity() {
        journal::FileIdentity file;
        int fd = open(path.c_str(), O_RDONLY);
        EXPECT_TRUE(journal::IdentityOf(fd, path, file));
        close(fd);
        return file;
    }
    // Must give the same name as the journal code, or the cases would spoil a file that nobody
    // reads. Device 0x801 and inode 0x2a give "801-2a.journal". Two 64-bit numbers need at most 42
    // bytes with the dash, the suffix and the final zero, so 64 are enough.
    std::string JournalName() {
        const journal::FileIdentity file = Identity();
        char name[64];
        snprintf(name, sizeof name, "%llx-%llx.journal", (unsigned long long)file.device,
                 (unsigned long long)file.inode);
        return dir + "/" + name;
    }
    // A record that claims the file held "PWNED!" before a save that wrote
    // what it holds now: applying it in any way writes the planted bytes.
    void PlantRecord(journal::State state) {
        journal::Record r;
        r.file = Identity();
        r.savedAt = time(nullptr);
        // The range starts at offset 0 and its second half equals the file's first six bytes, so a
        // refusal cannot be put down to a record that does not fit the file.
        r.ranges.push_back({0, {'P', 'W', 'N', 'E', 'D', '!'}, std::vector<uint8_t>(original.begin(), original.begin() + 6)});
        journal::JournalLock lock(r.file, true, true);
        ASSERT_TRUE(lock.append(r));
        // A record planted as Pending stays as append left it. For another state a mark follows,
        // under the sequence number read from r after the append.
        if (state != journal::State::Pending) {
            ASSERT_TRUE(lock.mark(r.sequence, state));
        }
    }
    // Changes byte 40 alone, well clear of the planted bytes at 0 to 5, so the checks can tell the
    // save's own write from a planted one. The file must hold the original bytes when this is
    // called.
    int Save() {
        std::vector<uint8_t> wanted = original, merged(original.size());
        wanted[40] = 0xEE;
        int handle = dos_open("D:\\a.bin", DOS_OPEN_READWRITE);
        EXPECT_GT(handle, 0);
        const int result =
            dos_overwrite(handle, 0, original.data(), wanted.data(), unsigned(original.size()), 64, merged.data());
        dos_close(handle);
        return result;
    }
    // Acts as a program that opens the file and settles a torn save when told of one. If a planted
    // record were believed, its bytes could reach the file here, and the caller's next look at the
    // content would show it.
    int Opening() {
        int handle = dos_open("D:\\a.bin", DOS_OPEN_READWRITE);
        const int found = dos_overwrite_unfinished(handle, nullptr);
        if (found == DOS_UNFINISHED_TORN) dos_overwrite_settle(handle, 1);
        dos_close(handle);
        return found;
    }
    struct Run {
        int code;
        std::string err;
    };
    Run Call(int (*command)(const char*, FILE*, FILE*)) {
        char* text = nullptr;
        size_t size = 0;
        FILE* err = open_memstream(&text, &size);
        FILE* out = fopen("/dev/null", "w");
        Run run{command(path.c_str(), out, err), ""};
        fclose(out);
        // open_memstream makes text valid only at a flush or close, so err is closed before text
        // is read. The buffer then has to be freed here.
        fclose(err);
        run.err = text;
        free(text);
        return run;
    }
    // Nothing planted or kept there is used: the file is not written but
    // by the save itself, which says it went without undo and why, as do
    // --journal and --undo.
    void ExpectRefused(const std::string& why, const std::string& what) {
        alarm(10);   // a hang fails the test instead of stopping the suite
        EXPECT_EQ(Opening(), DOS_UNFINISHED_NONE) << what;
        EXPECT_EQ(qtest::ReadHostFile(path), original) << what;
        for (auto command : {qsys::RunJournalCommand, qsys::RunUndoCommand}) {
            Run run = Call(command);
            EXPECT_EQ(run.code, 1) << what;
            EXPECT_NE(run.err.find("no journal is used: "), std::string::npos) << what << ": " << run.err;
            EXPECT_NE(run.err.find(why), std::string::npos) << what << ": " << run.err;
        }
        // Looked at again before the save, since undo is the command that would write the planted
        // bytes back.
        EXPECT_EQ(qtest::ReadHostFile(path), original) << what;
        EXPECT_EQ(Save(), DOS_OVERWRITE_DONE_UNJOURNALED) << what;
        EXPECT_NE(std::string(dos_journal_problem()).find(why), std::string::npos) << what << ": "
                                                                                   << dos_journal_problem();
        EXPECT_EQ(qtest::ReadHostFile(path)[40], 0xEE) << what;
        // EXPECT checks do not return early, so this is reached even after a failure. A timer left
        // running would end the process in the middle of a later test.
        alarm(0);
    }
};

TEST_F(PrivateState, ASavedJournalIsPrivateAndUsed) {
    ASSERT_EQ(Save(), DOS_OVERWRITE_DONE);
    EXPECT_STREQ(dos_journal_problem(), "");
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type,
    // so the match is exact.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(JournalName().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Shows that a private journal is really used, which gives the refusals in the other tests
    // their meaning.
    EXPECT_EQ(Call(qsys::RunUndoCommand).code, 0);
    EXPECT_EQ(qtest::ReadHostFile(path), original);
}

TEST_F(PrivateState, AJournalOthersCouldHaveWrittenIsNeverUsed) {
    struct Case {
        const char* what;
        std::function<void(PrivateState&)> spoil;
        const char* why;
    } cases[] = {
        {"our directory writable by all", [](PrivateState& t) { chmod(t.dir.c_str(), 0777); },
         "quillon is writable by group or others"},
        {"the state directory writable by its group", [](PrivateState& t) { chmod(t.state.c_str(), 0770); },
         "state is writable by group or others"},
        {"a directory above writable by all, not sticky", [](PrivateState& t) { chmod(t.Host("").c_str(), 0777); },
         " is writable by group or others"},
        {"our directory a link to a private one", [](PrivateState& t) {
             // A relative link is resolved from its own directory, so this one leads to the same
             // private directory as before. The link itself is the only thing wrong.
             rename(t.dir.c_str(), (t.state + "/elsewhere").c_str());
             symlink("elsewhere", t.dir.c_str());
         }, "quillon is a link"},
        {"the journal open to all", [](PrivateState& t) { chmod(t.JournalName().c_str(), 0666); },
         "is open to other users"},
        {"the journal a link", [](PrivateState& t) {
             rename(t.JournalName().c_str(), (t.dir + "/elsewhere").c_str());
             symlink("elsewhere", t.JournalName().c_str());
         }, ".journal is a link"},
        {"the journal with a second name", [](PrivateState& t) {
             // A hard link leaves owner and mode as they were and raises only the link count, to
             // 2.
             link(t.JournalName().c_str(), (t.dir + "/second").c_str());
         }, "has other names"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(state);
        // One case leaves a directory above open to all. Without this reset the cases after it
        // could be refused for that reason instead of their own.
        chmod(root.c_str(), 0755);
        PlantRecord(journal::State::Committed);
        c.spoil(*this);
        ExpectRefused(c.why, c.what);
        ASSERT_TRUE(qtest::WriteHostFile(path, original));
    }
}

// In a sticky directory such as /tmp, users cannot rename or remove entries that belong to others,
// so write permission for all does not let them swap the state directory.
TEST_F(PrivateState, AStickyDirectoryAboveIsFine) {
    chmod(root.c_str(), 01777);
    ASSERT_EQ(Save(), DOS_OVERWRITE_DONE) << dos_journal_problem();
    chmod(root.c_str(), 0755);
}

// Opening a FIFO for reading normally blocks until a writer comes, which the alarm in
// ExpectRefused would catch. Both directories are made with mode 0700, so the FIFO is the only
// thing amiss.
TEST_F(PrivateState, AFifoAtTheJournalsPlaceIsRefusedAtOnce) {
    ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(JournalName().c_str(), 0600), 0);
    ExpectRefused(".journal is not a regular file", "a FIFO");
}

TEST_F(PrivateState, APlantedRecordInAnotherUsersDirectoryIsNeverApplied) {
    if (geteuid() != 0) GTEST_SKIP() << "a directory of another user needs root to make";
    for (journal::State planted : {journal::State::Pending, journal::State::Committed}) {
        std::filesystem::remove_all(state);
        PlantRecord(planted);
        // The state directory and all in it become the other user's, as if
        // that user had made them with the records in them.
        for (const auto& e : std::filesystem::recursive_directory_iterator(state)) lchown(e.path().c_str(), kNobody, kNobody);
        // The iterator visits what is inside state but not state itself, so that needs its own
        // call. The modes stay private; only the owner differs.
        chown(state.c_str(), kNobody, kNobody);
        ExpectRefused("state belongs to another user", "planted");
        ASSERT_TRUE(qtest::WriteHostFile(path, original));
    }
}

TEST_F(PrivateState, AJournalFileOfAnotherUserIsNeverRead) {
    if (geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to make";
    PlantRecord(journal::State::Committed);
    // The directories still belong to the user running the test, so the refusal has to come from
    // the owner of the journal file itself.
    chown(JournalName().c_str(), kNobody, kNobody);
    ExpectRefused(".journal belongs to another user", "journal of nobody");
}

// Root with a user's HOME (sudo -E, su): nothing is made in that home,
// and a save says why it goes without undo.
TEST_F(PrivateState, RootWithAnotherUsersHomeMakesNothingThere) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root and a second user";
    const std::string home = Host("home");
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(chown(home.c_str(), kNobody, kNobody), 0);
    // With this variable gone the state directory is looked for under HOME, the case under test.
    // SetUp sets it again for the next test.
    unsetenv("XDG_STATE_HOME");
    const char* saved = getenv("HOME");
    // Copied before setenv, which may make the pointer from getenv invalid.
    const std::string savedHome = saved ? saved : "";
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(Save(), DOS_OVERWRITE_DONE_UNJOURNALED);
    EXPECT_EQ(std::string(dos_journal_problem()), home + " belongs to another user");
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "nothing made in the user's home";
    Run listed = Call(qsys::RunJournalCommand);
    EXPECT_EQ(listed.code, 1);
    EXPECT_NE(listed.err.find("no journal is used: " + home + " belongs to another user"), std::string::npos)
        << listed.err;
    if (saved) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
