#include "program_idle.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <sys/uio.h>

#include <ctime>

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

// A wait this long is for a timer of the program's own (a draft written a
// second after an edit): frames are due far sooner.
constexpr long kLongWaitMs = 300;

// A timespec in the program's memory, in milliseconds; -1 when unreadable.
long WaitInProgram(pid_t pid, unsigned long address) {
    timespec limit{};
    iovec local{&limit, sizeof limit}, remote{reinterpret_cast<void*>(address), sizeof limit};
    if (process_vm_readv(pid, &local, 1, &remote, 1, 0) != static_cast<ssize_t>(sizeof limit)) return -1;
    return static_cast<long>(limit.tv_sec * 1000 + limit.tv_nsec / 1000000);
}

// A wait for input or a signal with no limit, or with a long one: the
// program's main loop idle.
bool WaitsForInput(pid_t pid, long call, const unsigned long args[4]) {
    auto longWait = [&](unsigned long timespecAddress) {
        return timespecAddress == 0 || WaitInProgram(pid, timespecAddress) >= kLongWaitMs;
    };
#ifdef SYS_epoll_pwait2
    if (call == SYS_epoll_pwait2) return longWait(args[3]);
#endif
    if (call == SYS_ppoll) return longWait(args[2]);
    if (call == SYS_epoll_pwait || call == SYS_epoll_wait)
        return static_cast<int>(args[3]) < 0 || static_cast<int>(args[3]) >= kLongWaitMs;
    if (call == SYS_poll) return static_cast<int>(args[2]) < 0 || static_cast<int>(args[2]) >= kLongWaitMs;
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
        if (!waiting || (main ? !WaitsForInput(pid, call, args) : call != SYS_read)) idle = false;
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
