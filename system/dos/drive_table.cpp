// The drive table: C: is the host's root, tests may add drives rooted at host
// directories; each drive keeps its own current directory.
#include <unistd.h>

#include <climits>

#include "dos_internal.h"
#include "host_dos.h"

namespace qsys::dos {

namespace {

// Keeps the drives in one table, built on first use with C: rooted at "/" and starting in the
// process's working directory. Lookups by letter go through Capital, so either case reaches the
// same entry. FindDrive, DriveCount and the current-letter pair take no lock and count on the
// caller holding DosLock(); the functions that reset, list, install or remove drives take it
// themselves.
struct DriveTable {
    bool initialized = false;
    std::map<char, Drive> drives;
    char current = 'C';
};

DriveTable& Table();

void ResetTable(DriveTable& table) {
    table.drives.clear();
    Drive c;
    c.hostRoot = "/";
    char cwd[PATH_MAX];
    // A working directory removed before the start has no path: relative
    // names then name nothing, rather than the same names at the root.
    if (getcwd(cwd, sizeof cwd)) c.current = SplitHostPath(cwd);
    else c.currentKnown = false;
    table.drives['C'] = c;
    table.current = 'C';
    table.initialized = true;
}

DriveTable& Table() {
    static DriveTable table;
    if (!table.initialized) ResetTable(table);
    return table;
}

char Capital(char letter) { return (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter; }

}  // namespace

// Empty pieces are dropped: "/home//user/" gives "home" and "user", and "/" gives no parts.
std::vector<std::string> SplitHostPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::recursive_mutex& DosLock() {
    static std::recursive_mutex lock;
    return lock;
}

// The pointer leads into the map: adding other drives leaves it valid, removing this drive or
// resetting the table does not.
Drive* FindDrive(char letter) {
    auto& drives = Table().drives;
    auto found = drives.find(Capital(letter));
    return found == drives.end() ? nullptr : &found->second;
}

char CurrentDriveLetter() { return Table().current; }
void SetCurrentDriveLetter(char letter) { Table().current = Capital(letter); }
int DriveCount() { return int(Table().drives.size()); }

void InitializeFromHost() {
    std::lock_guard guard(DosLock());
    ResetTable(Table());
}

std::string DriveLetters() {
    std::lock_guard guard(DosLock());
    std::string letters;
    for (auto& [letter, drive] : Table().drives) letters += letter;
    return letters;
}

void InstallDrive(char letter, const std::string& hostRoot) {
    std::lock_guard guard(DosLock());
    char capital = Capital(letter);
    if (capital < 'A' || capital > 'Z') return;
    Drive drive;
    drive.hostRoot = hostRoot.empty() ? "/" : hostRoot;
    while (drive.hostRoot.size() > 1 && drive.hostRoot.back() == '/') drive.hostRoot.pop_back();
    // Reinstalling a letter replaces its drive, and the current directory starts again at the
    // root.
    Table().drives[capital] = drive;
}

void RemoveDrive(char letter) {
    std::lock_guard guard(DosLock());
    Table().drives.erase(Capital(letter));
}

}  // namespace qsys::dos
