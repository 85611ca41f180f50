// A scratch directory tree installed as drive D:, and short hands for the
// interrupt 21h calls the tests make.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/host_dos.h"
#include "qdos.h"

// Each test gets a new, empty host directory as drive D and loses it afterwards, so tests may
// reuse file names freely.
class DosTest : public ::testing::Test {
protected:
    // Host path without a trailing slash; Host adds the separator.
    std::string root;

    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/qdos-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        chmod(root.c_str(), 0755);   // reachable by the unprivileged child of RunUnprivileged
        // Must come before InstallDrive: initializing again leaves drive C alone, so the other
        // order would lose D.
        qsys::dos::InitializeFromHost();
        qsys::dos::InstallDrive('D', root);
    }
    void TearDown() override {
        // FTW_DEPTH visits a directory after its contents, when remove can succeed on it. FTW_PHYS
        // keeps the walk from following symbolic links, so a link is removed and its target is
        // not. A nonzero result from remove ends the walk.
        nftw(root.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); },
             16, FTW_DEPTH | FTW_PHYS);
    }

    std::string Host(const std::string& relative) const { return root + "/" + relative; }
    // An ASSERT in a helper returns from the helper alone; the test is marked failed but goes on.
    void MakeFile(const std::string& relative, const std::string& content = "x", mode_t mode = 0644) {
        int fd = open(Host(relative).c_str(), O_CREAT | O_WRONLY | O_TRUNC, mode);
        ASSERT_GE(fd, 0) << relative;
        ASSERT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
        close(fd);
        // open applies the umask to the mode and ignores it for a file that exists already, so the
        // exact mode is set here. Doing it last also lets modes such as 0444 and 0000 be written
        // first.
        chmod(Host(relative).c_str(), mode);
    }
    void MakeDir(const std::string& relative) { ASSERT_EQ(mkdir(Host(relative).c_str(), 0755), 0) << relative; }
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::string ReadHost(const std::string& relative) {
        std::string out;
        int fd = open(Host(relative).c_str(), O_RDONLY);
        char buffer[4096];
        ssize_t got;
        while (fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, size_t(got));
        if (fd >= 0) close(fd);
        return out;
    }
};

// Runs body in a child process with the rights of an ordinary user, so that
// permission checks apply even when the tests run as root.
inline bool RunUnprivileged(const std::function<bool()>& body) {
    pid_t child = fork();
    if (child == 0) {
        // The group has to go first: once the user id is dropped, the process may no longer change
        // its group. If either step fails, the child exits with 2 and the caller sees false. A
        // process that is not root runs body with the rights it has.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        // _exit skips exit handlers and the return into the test, so the child neither runs
        // TearDown on the parent's tree nor reports results twice.
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal counts as false too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---------------------------------------------------------------- calls
struct LongEntry {
    uint32_t attributes;
    // alternateName is empty when the long name needs no separate alias.
    std::string longName, alternateName;
};

// The same buffer is returned on each call, so a result must be decoded before the next find
// overwrites it.
inline uint8_t* FindData() {
    static uint8_t data[320];
    return data;
}

// The long name field spans 260 bytes from offset 44, which puts the alias at 304. Everything is
// copied out, so the entry stays valid when the buffer is reused.
inline LongEntry DecodeFindData(const uint8_t* data) {
    LongEntry entry;
    std::memcpy(&entry.attributes, data, 4);
    entry.longName = reinterpret_cast<const char*>(data + 44);
    entry.alternateName = reinterpret_cast<const char*>(data + 304);
    return entry;
}

// All entries of a long-name search, or the first call's error code.
inline int LongList(const std::string& pattern, uint16_t attributes, std::vector<LongEntry>& out) {
    out.clear();
    DosRegisters regs{};
    regs.ax = 0x714E;
    regs.cx = attributes;
    regs.dsdx = pattern.c_str();
    regs.esdi = FindData();
    DosCall(regs);
    if (regs.carry) return regs.ax;
    // Kept aside because regs is reset before each further call, and both find-next and close need
    // the handle in bx.
    uint16_t handle = regs.ax;
    for (;;) {
        out.push_back(DecodeFindData(FindData()));
        regs = DosRegisters{};
        regs.ax = 0x714F;
        regs.bx = handle;
        regs.esdi = FindData();
        DosCall(regs);
        if (regs.carry) {
            EXPECT_EQ(regs.ax, DOS_ERROR_NO_MORE_FILES);
            break;
        }
    }
    // Reached just when the first call succeeded; a failed one returned above with no handle to
    // close.
    regs = DosRegisters{};
    regs.ax = 0x71A1;
    regs.bx = handle;
    DosCall(regs);
    EXPECT_FALSE(regs.carry);
    return 0;
}

inline void SetDta(void* dta) {
    DosRegisters regs{};
    regs.ax = 0x1A00;
    regs.dta = dta;
    DosCall(regs);
}

struct ShortEntry {
    uint8_t attribute;
    std::string name;
};

// All entries of a short-name search through a DTA record of our own.
inline int ShortList(const std::string& pattern, uint8_t attributes, std::vector<ShortEntry>& out) {
    out.clear();
    // Static because the transfer address still points here after the function returns.
    static uint8_t record[43];
    SetDta(record);
    DosRegisters regs{};
    regs.ax = 0x4E00;
    regs.cx = attributes;
    regs.dsdx = pattern.c_str();
    DosCall(regs);
    if (regs.carry) return regs.ax;
    do {
        // Offset 21 holds the attribute byte and 30 the name. The record also carries the search
        // state, so the loop reads it and does not change it.
        out.push_back({record[21], reinterpret_cast<const char*>(record + 30)});
        regs = DosRegisters{};
        regs.ax = 0x4F00;
        DosCall(regs);
    } while (!regs.carry);
    EXPECT_EQ(regs.ax, DOS_ERROR_NO_MORE_FILES);
    return 0;
}

// Gives 0 or the DOS error code. The default function is the long-name call; 0x3B00 selects the
// old one.
inline int ChangeDir(const std::string& path, uint16_t function = 0x713B) {
    DosRegisters regs{};
    regs.ax = function;
    regs.dsdx = path.c_str();
    DosCall(regs);
    return regs.carry ? regs.ax : 0;
}

// The current directory of a drive (0 current) by 7147h or 47h; "!" + code on failure.
inline std::string CurrentDir(uint8_t drive, uint16_t function = 0x7147) {
    char buffer[300] = "";
    DosRegisters regs{};
    regs.ax = function;
    regs.dx = drive;
    regs.cx = sizeof buffer;
    regs.dssi = buffer;
    DosCall(regs);
    return regs.carry ? "!" + std::to_string(regs.ax) : std::string(buffer);
}

// The content of the file a DOS name opens, or "(none)".
inline std::string ContentOf(const std::string& dosName) {
    int handle = dos_open(dosName.c_str(), DOS_OPEN_READ);
    if (handle < 0) return "(none)";
    char buffer[64] = {};
    // Reads at most 63 bytes, so test contents compared through this must be shorter than 64.
    int got = dos_read(handle, buffer, sizeof buffer - 1);
    dos_close(handle);
    return got < 0 ? "(read failed)" : std::string(buffer, size_t(got));
}

// Drives count from 0 here, so 'D' is 3, whereas CurrentDir counts from 1 and 'D' is 4. A refusal
// is not reported; callers read it back with CurrentDisk.
inline void SelectDisk(char letter) {
    DosRegisters regs{};
    regs.ax = 0x0E00;
    regs.dx = uint8_t(letter - 'A');
    DosCall(regs);
}

inline char CurrentDisk() {
    DosRegisters regs{};
    regs.ax = 0x1900;
    DosCall(regs);
    return char('A' + (regs.ax & 0xFF));
}

// A set loses order and duplicates, so tests that care about either look at the vector.
inline std::set<std::string> LongNames(const std::vector<LongEntry>& entries) {
    std::set<std::string> names;
    for (auto& e : entries) names.insert(e.longName);
    return names;
}
