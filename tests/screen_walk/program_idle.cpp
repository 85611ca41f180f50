#include "program_idle.h"

#include <dirent.h>
#include <sys/syscall.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qtest {

namespace {

// The system call a thread waits in and its first arguments; false when the
// thread runs or /proc cannot say.
bool WaitingIn(pid_t pid, const char* tid, long& call, unsigned long args[4], bool& unknown) {
    std::string path = "/proc/" + std::to_string(pid) + "/task/" + tid + "/syscall";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        unknown = true;
        return false;
    }
    char line[256] = {};
    bool got = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!got || line[0] < '0' || line[0] > '9') return false;   // "running", or -1 for none
    char* p = line;
    call = std::strtol(p, &p, 10);
    for (int i = 0; i < 4; ++i) args[i] = std::strtoul(p, &p, 16);
    return true;
}

// A wait for input or a signal with no limit: the program's main loop idle.
bool WaitsForever(long call, const unsigned long args[4]) {
#ifdef SYS_epoll_pwait2
    if (call == SYS_epoll_pwait2) return args[3] == 0;   // no timespec
#endif
    if (call == SYS_ppoll) return args[2] == 0;
    if (call == SYS_epoll_pwait || call == SYS_epoll_wait) return static_cast<int>(args[3]) < 0;
    if (call == SYS_poll) return static_cast<int>(args[2]) < 0;
    return false;
}

}  // namespace

Idleness ProgramIdleness(pid_t pid) {
    std::string dirName = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(dirName.c_str());
    if (!dir) return Idleness::Unknown;
    bool unknown = false, idle = true;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        long call = -1;
        unsigned long args[4] = {};
        bool waiting = WaitingIn(pid, entry->d_name, call, args, unknown);
        bool main = std::to_string(pid) == entry->d_name;
        // The other threads (the output pump) wait to read what to send.
        if (!waiting || (main ? !WaitsForever(call, args) : call != SYS_read)) idle = false;
    }
    closedir(dir);
    return unknown ? Idleness::Unknown : idle ? Idleness::Idle : Idleness::Busy;
}

uint64_t MainThreadSleeps(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    char line[256];
    uint64_t sleeps = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "voluntary_ctxt_switches: %lu", &sleeps) == 1) break;
    std::fclose(f);
    return sleeps;
}

}  // namespace qtest
