// Taking back saves from the command line, and listing them, on real files.
#include "runtime/journal_commands.h"

#include <qoverwrite.h>

#include <regex>

#include "dos_fixture.h"
#include "dos/journal_store.h"
#include "dos/range_write.h"
#include "support/test_files.h"

namespace {

namespace journal = qsys::dos::journal;

// Makes saves to a real file through the same overwrite call the editor uses, then runs the undo
// and list commands in this process and checks exit code, text and the bytes on disk. Save and
// Call meet only in the file and in the journal kept under the test's own state directory, so each
// test must save before it calls. Call passes whatever path holds at that moment, while Save
// always opens a.bin. Later tests make the cases a plain save cannot: a failed write, a changed
// length, a record of several ranges.
class JournalCommands : public DosTest {
protected:
    std::vector<uint8_t> original = qtest::CountingBytes(1000);
    std::string path;

    void SetUp() override {
        DosTest::SetUp();
        setenv("XDG_STATE_HOME", Host("state").c_str(), 1);
        path = Host("a.bin");
        ASSERT_TRUE(qtest::WriteHostFile(path, original));
    }
    // Saves the file with these bytes changed, as the editor does.
    void Save(const std::vector<std::pair<size_t, uint8_t>>& changes) {
        // Read from disk each time, so a second Save builds on what the first left, and bytes not
        // listed are equal in was and wanted.
        std::vector<uint8_t> was = qtest::ReadHostFile(path), wanted = was, merged(was.size());
        for (auto [at, value] : changes) wanted[at] = value;
        int handle = dos_open("D:\\a.bin", DOS_OPEN_READWRITE);
        // A failed ASSERT returns from Save only; the calling test goes on without the save.
        ASSERT_GT(handle, 0);
        ASSERT_EQ(dos_overwrite(handle, 0, was.data(), wanted.data(), unsigned(was.size()), int32_t(was.size()),
                                merged.data()),
                  DOS_OVERWRITE_DONE);
        dos_close(handle);
    }
    struct Run {
        int code;
        std::string out, err;
    };
    Run Call(int (*command)(const char*, FILE*, FILE*)) {
        char* outText = nullptr;
        char* errText = nullptr;
        size_t outSize = 0, errSize = 0;
        FILE* out = open_memstream(&outText, &outSize);
        FILE* err = open_memstream(&errText, &errSize);
        Run run;
        run.code = command(path.c_str(), out, err);
        // The text and size of a memory stream are settled only by a flush or close, so both are
        // closed before the copy. The buffers are then ours to free.
        fclose(out);
        fclose(err);
        run.out = outText;
        run.err = errText;
        free(outText);
        free(errText);
        return run;
    }
};

TEST_F(JournalCommands, EachUndoTakesBackTheNewestSave) {
    // The two saves overlap at 0x1f1: the first undo must bring back 0xBB there, not the byte of
    // the original file.
    Save({{0x1f0, 0xAA}, {0x1f1, 0xBB}});
    Save({{0x1f1, 0xCC}, {5, 0x01}});

    Run first = Call(qsys::RunUndoCommand);
    EXPECT_EQ(first.code, 0) << first.err;
    // The count is of changed bytes, not of the span: 5 to 0x1f1 spans 493 bytes, but 2 changed.
    // The offset is the lowest one, though 5 was listed last.
    EXPECT_TRUE(std::regex_match(first.out, std::regex("restored 2 bytes at 0x5 of " + path +
                                                       ", saved \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\n")))
        << first.out;
    std::vector<uint8_t> afterFirstSave = original;
    afterFirstSave[0x1f0] = 0xAA;
    afterFirstSave[0x1f1] = 0xBB;
    EXPECT_EQ(qtest::ReadHostFile(path), afterFirstSave);

    Run second = Call(qsys::RunUndoCommand);
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_NE(second.out.find("restored 2 bytes at 0x1f0 of "), std::string::npos) << second.out;
    EXPECT_EQ(qtest::ReadHostFile(path), original);

    // Saves already undone are not taken up again, so a third call fails with exit code 1 and
    // leaves the file alone.
    Run none = Call(qsys::RunUndoCommand);
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("nothing to undo"), std::string::npos) << none.err;
}

TEST_F(JournalCommands, AnUndoAfterAnotherProgramChangedTheRangeIsRefused) {
    Save({{10, 0xAA}, {12, 0xBB}});
    std::vector<uint8_t> theirs = qtest::ReadHostFile(path);
    // The save did not change byte 11, but it lies between 10 and 12, and a change there is enough
    // to refuse the undo.
    theirs[11] = 0x99;   // inside the saved range
    ASSERT_TRUE(qtest::WriteHostFile(path, theirs));

    Run refused = Call(qsys::RunUndoCommand);
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("changed since"), std::string::npos) << refused.err;
    EXPECT_EQ(qtest::ReadHostFile(path), theirs);

    Run listed = Call(qsys::RunJournalCommand);
    EXPECT_EQ(listed.code, 0);
    EXPECT_NE(listed.out.find("2 bytes at 0xa  (changed since"), std::string::npos) << listed.out;
}

TEST_F(JournalCommands, TheListShowsWhatCanBeUndoneNewestFirst) {
    // A file without saves is a success for the list, where undo exits with 1.
    Run empty = Call(qsys::RunJournalCommand);
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.out, "no save of " + path + " can be undone\n");

    Save({{0x20, 1}});
    Save({{0x300, 2}, {0x301, 3}});
    Run listed = Call(qsys::RunJournalCommand);
    EXPECT_EQ(listed.code, 0);
    // regex_match must match the whole text, so this also checks the order and that no further
    // line follows. Only the form of the times is checked.
    EXPECT_TRUE(std::regex_match(listed.out, std::regex("saves of " + path + " that can be undone, newest first:\n"
                                                        "  [-0-9]{10} \\d\\d:\\d\\d  2 bytes at 0x300\n"
                                                        "  [-0-9]{10} \\d\\d:\\d\\d  1 byte at 0x20\n")))
        << listed.out;

    ASSERT_EQ(Call(qsys::RunUndoCommand).code, 0);
    listed = Call(qsys::RunJournalCommand);
    EXPECT_EQ(listed.out.find("0x300"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("1 byte at 0x20"), std::string::npos) << listed.out;

    unlink(path.c_str());
    Run missing = Call(qsys::RunJournalCommand);
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("No such file"), std::string::npos) << missing.err;
}

TEST_F(JournalCommands, AFileNameNeverReachesTheTerminalAsAControlSequence) {
    // C0 controls, a C1 control in UTF-8 and one as a lone byte; a printable
    // non-ASCII letter stays as it is.
    path = Host("a\x1b]2;x\x07\xc2\x9b" "2J\x9b" "3J\xc3\xa9.bin");
    // No file of this name exists, so both commands must quote the name in their error.
    for (auto command : {qsys::RunJournalCommand, qsys::RunUndoCommand}) {
        Run run = Call(command);
        EXPECT_EQ(run.code, 1);
        // The message ends in a newline, itself below 0x20, so the last character is left out.
        for (unsigned char c : run.err.substr(0, run.err.size() - 1))
            EXPECT_FALSE(c < 0x20 || c == 0x7F) << run.err;
        // The UTF-8 form of the C1 control ends in the same byte, so one search covers both.
        EXPECT_EQ(run.err.find("\x9b"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("\\x1b]2;x\\x07\\xc2\\x9b2J\\x9b3J\xc3\xa9.bin: No such file"), std::string::npos)
            << run.err;
    }
}

// Returns the error a write step is to fail with, 0 to let it go on. Calls 1 to 3 pass, 4 fails
// the second run, 5 its repair. The count is never reset, so these numbers hold only for the first
// save made under this hook.
int FailTheSecondRunAndItsRepair(bool) {
    static int calls = 0;
    ++calls;
    return calls == 4 || calls == 5 ? EIO : 0;   // record write and flush, first run, second run, repair
}

TEST_F(JournalCommands, ASaveCutShortIsListedAndUndoLeavesItToTheEditor) {
    Save({{0x20, 1}});
    // Set after the first Save, whose own steps would otherwise be counted.
    qsys::dos::ioFault = FailTheSecondRunAndItsRepair;
    std::vector<uint8_t> was = qtest::ReadHostFile(path), wanted = was, merged(was.size());
    // The two bytes are 512 apart so that they are written as two runs; written as one, the fourth
    // call would fall on another step.
    wanted[0x100] = 0xAA;
    wanted[0x300] = 0xBB;
    int handle = dos_open("D:\\a.bin", DOS_OPEN_READWRITE);
    EXPECT_EQ(dos_overwrite(handle, 0, was.data(), wanted.data(), 1000, 1000, merged.data()), DOS_OVERWRITE_FAILED);
    dos_close(handle);
    qsys::dos::ioFault = nullptr;

    Run listed = Call(qsys::RunJournalCommand);
    EXPECT_EQ(listed.code, 0);
    EXPECT_NE(listed.out.find("2 bytes at 0x100  (cut short part-way: the next opening offers to restore it)\n"),
              std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("1 byte at 0x20\n"), std::string::npos) << listed.out;
    const std::vector<uint8_t> torn = qtest::ReadHostFile(path);
    // Undo stops at the unfinished newest save; it does not pass over it to the finished one at
    // 0x20.
    Run undo = Call(qsys::RunUndoCommand);
    EXPECT_EQ(undo.code, 1);
    EXPECT_NE(undo.err.find("was cut short part-way; open it in quillon"), std::string::npos) << undo.err;
    EXPECT_EQ(qtest::ReadHostFile(path), torn);
}

TEST_F(JournalCommands, AfterTheLengthChangedUndoSaysSo) {
    Save({{5, 1}});
    // Byte 5 still holds what the save wrote; the length alone makes undo refuse.
    ASSERT_EQ(truncate(path.c_str(), 900), 0);
    Run undo = Call(qsys::RunUndoCommand);
    EXPECT_EQ(undo.code, 1);
    EXPECT_NE(undo.err.find("its length changed since its last save (1000 bytes then, 900 now); nothing undone"),
              std::string::npos) << undo.err;
}

// A save of several ranges (as a paste or a fill makes) is one record:
// one --undo takes all of it back, and the list counts all its bytes.
TEST_F(JournalCommands, ASaveOfSeveralRangesIsUndoneWhole) {
    std::vector<uint8_t> saved = original;
    journal::Record r;
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_TRUE(journal::IdentityOf(fd, path, r.file));
    close(fd);
    r.savedAt = time(nullptr);
    for (uint64_t at : {0x10u, 0x200u, 0x3e0u}) {
        // The old bytes are copied from saved before the next two lines overwrite them; swapped,
        // the record would hold 0xEE and 0xEF as both old and new.
        journal::Range range{at, {saved[at], saved[at + 1]}, {0xEE, 0xEF}};
        saved[at] = 0xEE;
        saved[at + 1] = 0xEF;
        r.ranges.push_back(range);
    }
    {
        // The order is that of a real save: record, file, then mark, so a stop in between leaves a
        // pending record. append fills in r.sequence, which mark needs. The block ends the lock
        // before the commands turn to the journal.
        journal::JournalLock lock(r.file, true, true);
        ASSERT_TRUE(lock.append(r));
        ASSERT_TRUE(qtest::WriteHostFile(path, saved));
        ASSERT_TRUE(lock.mark(r.sequence, journal::State::Committed));
    }
    Run listed = Call(qsys::RunJournalCommand);
    EXPECT_NE(listed.out.find("6 bytes at 0x10\n"), std::string::npos) << listed.out;
    Run undo = Call(qsys::RunUndoCommand);
    EXPECT_EQ(undo.code, 0) << undo.err;
    EXPECT_EQ(qtest::ReadHostFile(path), original);
}

}  // namespace
