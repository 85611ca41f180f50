// `make install` into a temporary DESTDIR and prefix, the installed program
// run from a moved tree (its help file found beside it), `make uninstall`;
// and the Debian package installed into and removed from a private root.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace fs = std::filesystem;

namespace {

// Runs a shell command with make's variables of an enclosing `make test`
// removed; its output goes to the test's log when it fails.
int Shell(const std::string& command) {
    const std::string log = e2e::TempPath("shell.log");
    // An inner make would otherwise take over the flags and job settings of the outer one. As env
    // starts the command, it has to be a program with arguments, not a shell builtin, and the
    // redirection covers just one command.
    const int status = std::system(("env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS " + command + " >" + log + " 2>&1").c_str());
    // -1 stands for a command ended by a signal or a shell that could not be started.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0) {
        std::ifstream in(log);
        std::printf("%s\n-> exit %d\n%s\n", command.c_str(), code,
                    std::string(std::istreambuf_iterator<char>(in), {}).c_str());
    }
    return code;
}

// Returns standard output only and drops the exit status. A command that fails to start gives an
// empty text, so callers need a check that something expected is there.
std::string CommandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Sorting makes the comparison independent of the order in which the manifest was written.
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool HasCommand(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// The program at `binary`, opened on a small file: Help > Help shows the
// index of the installed help file.
void ExpectHelpFound(const std::string& binary) {
    const std::string file = e2e::WriteFile("help.bin", e2e::Counting(32));
    qtest::PtyTerminal term(100, 30);
    ASSERT_TRUE(term.start({binary, file}));
    ASSERT_TRUE(term.waitForText("Offset:")) << term.screenText();
    term.alt('h');
    // Seeing the menu open before sending the next key keeps that key from reaching the editor
    // instead.
    ASSERT_TRUE(term.waitForText("About")) << term.screenText();
    term.write("h");
    EXPECT_TRUE(term.waitForText("Choose a topic")) << term.screenText();
    EXPECT_EQ(term.screenText().find("not found"), std::string::npos) << term.screenText();
    // The signal ends the program without going through its menus; the test asks only that it
    // ends, not with which code.
    ASSERT_TRUE(term.sendSignal(SIGTERM));
    int status = 0;
    EXPECT_TRUE(term.waitExit(&status));
}

TEST(Install, MakeInstallHonoursPrefixAndDestdirAndUninstallRemovesExactlyThat) {
    const std::string root = e2e::TempPath("install");
    const std::string stage = root + "/stage", prefix = "/opt/quillon-test";
    const std::string manifest = root + "/manifest.txt";
    const std::string tree = stage + prefix;
    fs::create_directories(tree + "/bin");
    // A file of another program in the same directory shows later that uninstall leaves it alone.
    // The temporary stream is closed, and so written, at the end of the statement.
    std::ofstream(tree + "/bin/other-program") << "not ours";

    // DESTDIR goes in front of PREFIX, so the files land in the stage directory under
    // /opt/quillon-test. Install and uninstall share this string and thus the same manifest.
    const std::string make = "make -C " QUILLON_SOURCE_DIR " BUILD=" QUILLON_BUILD_DIR " PREFIX=" + prefix +
                             " DESTDIR=" + stage + " MANIFEST=" + manifest;
    ASSERT_EQ(Shell(make + " install"), 0);
    // Kept in sorted order, because Lines sorts what it reads.
    const std::vector<std::string> installed = {tree + "/bin/quillon", tree + "/share/man/man1/quillon.1.gz",
                                                tree + "/share/quillon/QUILLON.HLP"};
    EXPECT_EQ(Lines(manifest), installed);
    for (const std::string& path : installed) EXPECT_TRUE(fs::is_regular_file(path)) << path;
    const std::string sections = CommandOutput("readelf -S --wide " + tree + "/bin/quillon");
    // Proves that readelf ran: on an empty output the two checks for missing sections below would
    // pass by themselves.
    EXPECT_NE(sections.find(".text"), std::string::npos);
    EXPECT_EQ(sections.find(".symtab"), std::string::npos) << "not stripped";
    EXPECT_EQ(sections.find(".debug"), std::string::npos) << "not stripped";

    // Nothing of the prefix is built in: the tree works wherever it is moved.
    const std::string moved = root + "/moved";
    fs::rename(tree, moved);
    ExpectHelpFound(moved + "/bin/quillon");
    // Moved back because uninstall looks under the stage and prefix paths.
    fs::rename(moved, tree);

    ASSERT_EQ(Shell(make + " uninstall"), 0);
    for (const std::string& path : installed) EXPECT_FALSE(fs::exists(path)) << path;
    // The program's own directory has to go as well, not just the file in it, while the shared bin
    // directory stays with the foreign file.
    EXPECT_FALSE(fs::exists(tree + "/share/quillon"));
    EXPECT_TRUE(fs::exists(tree + "/bin/other-program"));
    EXPECT_FALSE(fs::exists(manifest));
}

TEST(Install, DebianPackageInstallsAndPurgesCleanly) {
    if (!HasCommand("cpack") || !HasCommand("dpkg") || !HasCommand("dpkg-shlibdeps"))
        GTEST_SKIP() << "cpack, dpkg or dpkg-shlibdeps (dpkg-dev) is missing";
    const std::string root = e2e::TempPath("deb");
    // The package goes into a root of its own with its own dpkg database, so the packages of the
    // host are not touched.
    const std::string instdir = root + "/root", admindir = instdir + "/var/lib/dpkg";
    fs::create_directories(admindir + "/info");
    fs::create_directories(admindir + "/updates");
    // Opening the stream creates an empty status file: a database with no packages installed.
    std::ofstream(admindir + "/status").flush();
    ASSERT_EQ(Shell("cpack -G DEB --config " QUILLON_BUILD_DIR "/CPackConfig.cmake -B " + root + "/package"), 0);
    std::string deb;
    for (const fs::directory_entry& entry : fs::directory_iterator(root + "/package"))
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    // Stops here if cpack made no package, as the commands below would run without a file name.
    ASSERT_FALSE(deb.empty());

    const std::string control = CommandOutput("dpkg-deb --field " + deb + " Package Version Depends");
    EXPECT_NE(control.find("Package: quillon"), std::string::npos) << control;
    EXPECT_NE(control.find(std::string("Version: ") + QUILLON_VERSION), std::string::npos) << control;
    // Every shared library the binary needs is declared (none when it is static).
    const bool dynamic = CommandOutput("readelf -d " QUILLON_BINARY).find("NEEDED") != std::string::npos;
    // Holds in both directions: a dynamic binary must bring a Depends field, and a static one must
    // have none.
    EXPECT_EQ(control.find("Depends:") != std::string::npos, dynamic) << control;

    // The two force options let dpkg work without root rights and run package scripts without
    // chroot, which would need them.
    const std::string dpkg = "dpkg --instdir=" + instdir + " --admindir=" + admindir +
                             " --force-not-root --force-script-chrootless";
    ASSERT_EQ(Shell(dpkg + " --install " + deb), 0);
    for (const char* path : {"/usr/bin/quillon", "/usr/share/quillon/QUILLON.HLP", "/usr/share/man/man1/quillon.1.gz"})
        EXPECT_TRUE(fs::is_regular_file(instdir + path)) << path;
    EXPECT_EQ(CommandOutput(instdir + "/usr/bin/quillon --version"), std::string("quillon ") + QUILLON_VERSION + "\n");
    ASSERT_EQ(Shell(dpkg + " --purge quillon"), 0);
    // The private root had no usr directory before the install, so the purge has to remove the
    // directories too, not only the files.
    EXPECT_FALSE(fs::exists(instdir + "/usr"));
}

}  // namespace
