// The real binary killed with edits pending: a hang-up, SIGTERM or SIGKILL
// (a second after the typing) loses none of them, the file stays as it was,
// and the next opening offers exactly the typed bytes back.
#include <csignal>
#include <sys/wait.h>

#include "e2e_support.h"

namespace {

void TypeTwoBytes(qtest::PtyTerminal& term) {
    e2e::EnterEditMode(term);
    term.click(10 + 3 * 2, e2e::kFirstHexRow);   // byte 2, high digit
    term.settle();
    term.write("41");
    term.click(59 + 5, e2e::kFirstHexRow);       // byte 5, as a character
    term.settle();
    term.write("Z");
    ASSERT_TRUE(e2e::WaitForRowStart(term, e2e::kFirstHexRow, "00000000  00 01 41 03 04 5a 06"))
        << term.rowText(e2e::kFirstHexRow);
}

TEST(DraftEndToEnd, EditsPendingSurviveTheSignalsThatEndTheProgram) {
    const std::vector<uint8_t> original = e2e::Counting(300);
    for (int sig : {SIGHUP, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        const std::string file = e2e::WriteFile("draft_" + std::to_string(sig) + ".bin", original);
        {
            qtest::PtyTerminal term(100, 40);
            e2e::StartQuillon(term, {file});
            TypeTwoBytes(term);
            // SIGKILL gives no warning: the draft written a second after
            // the typing is what is left.
            if (sig == SIGKILL) term.pump(1500);
            ASSERT_TRUE(term.sendSignal(sig));
            int status = 0;
            ASSERT_TRUE(term.waitExit(&status));
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        }
        EXPECT_EQ(e2e::ReadFile(file), original) << "nothing reaches the file without the save question";

        qtest::PtyTerminal term(100, 40);
        e2e::StartQuillon(term, {file});
        ASSERT_TRUE(term.waitForText("Unsaved changes to 2 bytes from")) << term.screenText();
        term.enter();
        ASSERT_TRUE(e2e::WaitForRowStart(term, e2e::kFirstHexRow, "00000000  00 01 41 03 04 5a 06"))
            << term.screenText();
        EXPECT_NE(term.rowText(1).find("EDIT"), std::string::npos) << term.rowText(1);
        EXPECT_EQ(e2e::ReadFile(file), original) << "put back, not written";
        ASSERT_TRUE(e2e::AskToQuit(term));
        term.enter();
        ASSERT_TRUE(term.waitForText("Do you want to save the changes?")) << term.screenText();
        term.enter();
        std::vector<uint8_t> saved = original;
        saved[2] = 0x41;
        saved[5] = 'Z';
        EXPECT_TRUE(e2e::WaitForFile(term, file, saved));
        int status = 0;
        EXPECT_TRUE(term.waitExit(&status));
    }
}

}  // namespace
