// A file named on the command line that opens nothing: the status row says
// why, until the next message replaces it.
#include "integration_search/ui_driver.h"

#include <fcntl.h>
#include <sys/resource.h>

#include "integration_open/child_process.h"
#include "system/dos/host_dos.h"

namespace {

constexpr int kStatusRow = 2;   // below the caption and the menu bar

class StartMessage : public testing::Test {
protected:
    void SetUp() override {
        chmod(dir_.path().c_str(), 0755);   // reachable by the ordinary user
        dir_.Mkdir("dir");
        dir_.Write("plain.bin", "plain");
        dir_.Write("secret.bin", "s");
        // Mode 0000 stops an ordinary user, but root reads the file anyway, so the "Permission
        // denied" cases depend on not running as root.
        chmod((dir_.path() + "/secret.bin").c_str(), 0000);
        dir_.Mkdir("closed");
        // The file has to be written before its directory loses all permissions, since an ordinary
        // user could not create it afterwards.
        dir_.Write("closed/in.bin", "in");
        chmod((dir_.path() + "/closed").c_str(), 0000);
        // A plain blocking open of a pipe for reading waits for a writer, and none ever comes
        // here. A regression may therefore show as a hang rather than a wrong message.
        mkfifo((dir_.path() + "/pipe").c_str(), 0644);
    }

    ui::TempDir dir_;
};

TEST_F(StartMessage, SaysWhyTheNamedFileDidNotOpen) {
    struct Case {
        std::string argument;
        std::string message;
    } cases[] = {
        {"missing.bin", "No such file"},
        {"nodir/a.bin", "No such file"},
        {"dir", "Is a directory"},
        {"dir/", "Is a directory"},
        {"pipe", "Not a regular file"},
        {"secret.bin", "Permission denied"},
        {"closed/in.bin", "Permission denied"},
        {std::string(256, 'f'), "Name too long"},
    };
    // Both naming modes run all eight cases, sixteen child runs in all. The empty string leaves
    // QUILLON_WINVER as inherited.
    for (const char* version : {"", "3.10"})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.argument + (version[0] ? ", 8.3 names" : ", long names"));
            bool passed = PassesInChild(
                [&] {
                    if (version[0]) setenv("QUILLON_WINVER", version, 1);
                    // The arguments are relative names, so they resolve only from inside the
                    // prepared directory.
                    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
                    qsys::dos::InitializeFromHost();
                    ui::Session ui({"quillon", c.argument});
                    EXPECT_LT(editor.fileHandle, 0);
                    EXPECT_FALSE(ui::OnScreen(ui.driver(), "Open file"));
                    auto shown = ui::Find(ui.driver(), c.message);
                    // The null test comes first, so a missing message fails with a screen dump
                    // instead of dereferencing an empty result.
                    ASSERT_TRUE(shown && shown->y == kStatusRow) << ui::Screen(ui.driver());
                    // The next message replaces it: opening a file blanks the field.
                    ui.Menu('f', 'o');
                    ui.Type("plain.bin");
                    ui.Key(VK_RETURN, U'\r');
                    EXPECT_GT(editor.fileHandle, 0);
                    EXPECT_FALSE(ui::OnScreen(ui.driver(), c.message));
                },
                true);
            EXPECT_TRUE(passed);
        }
}

}  // namespace

TEST_F(StartMessage, TooManyOpenFilesSaysSo) {
    for (const char* version : {"", "3.10"}) {
        SCOPED_TRACE(version[0] ? "8.3 names" : "long names");
        bool passed = PassesInChild([&] {
            if (version[0]) setenv("QUILLON_WINVER", version, 1);
            ASSERT_EQ(chdir(dir_.path().c_str()), 0);
            qsys::dos::InitializeFromHost();
            ui::Session ui({"quillon"});
            // The name is typed while descriptors are still free, leaving only the Return key to
            // run without any.
            ui.Type("plain.bin");
            // Every descriptor the process may have is taken (of a few).
            struct rlimit limit {};
            getrlimit(RLIMIT_NOFILE, &limit);
            // Only the soft limit drops, and it is never raised: 1024 becomes 256, while 100 stays
            // 100. This keeps the loop below short.
            limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 256);
            setrlimit(RLIMIT_NOFILE, &limit);
            std::vector<int> taken;
            // dup returns -1 once the table is full, which ends the loop with no descriptor left.
            for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
            ui.Key(VK_RETURN, U'\r');
            // The copies are released before the checks, so reporting a failure can open files
            // again.
            for (int fd : taken) close(fd);
            EXPECT_LT(editor.fileHandle, 0);
            auto shown = ui::Find(ui.driver(), "Too many open files");
            EXPECT_TRUE(shown && shown->y == kStatusRow) << ui::Screen(ui.driver());
        });
        EXPECT_TRUE(passed);
    }
}
