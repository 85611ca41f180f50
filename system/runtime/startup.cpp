// The system's start-up: window system, DOS services, the program's instance
// and command line, then WinMain.
#include "startup.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <chrono>

#include "dialog/dialog_init.h"
#include "dos/host_dos.h"
#include "kernel.h"
#include "user/window_system.h"

namespace qsys {
namespace {

std::string g_programDirectory;

// The kernel's link names the executable itself, whatever argv[0] says and
// through any symbolic link; argv[0] stands in only where /proc is missing.
std::string ExecutableDirectory(const char* argv0) {
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) {
        exe[length] = '\0';
    } else if (!argv0 || !std::strchr(argv0, '/') || !realpath(argv0, exe)) {
        return ".";
    }
    char* slash = std::strrchr(exe, '/');
    if (!slash || slash == exe) return slash ? "/" : ".";
    return std::string(exe, slash);
}

}  // namespace

std::string ProgramDirectory() { return g_programDirectory; }
void SetProgramDirectory(std::string directory) { g_programDirectory = std::move(directory); }

int RunProgram(display::Driver& driver, int argc, const char* const* argv) {
    // The drive table sets itself up from the host on first use, so drives a
    // test installs before the program starts stay.
    user::InitWindowSystem(driver);
    // Long names go to a program that uses them (a system of 3.95 or later).
    DWORD version = GetVersion();
    bool longNames = (version & 0xFF) > 3 || ((version & 0xFF) == 3 && ((version >> 8) & 0xFF) >= 95);
    std::string commandLine = dos::BuildCommandLine(argc, argv, longNames);
    g_programDirectory = ExecutableDirectory(argc > 0 ? argv[0] : nullptr);
    HINSTANCE instance = CreateInstance(&ProgramResources);
    dialog::RegisterSystemClasses(CreateInstance(nullptr));
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    int code = WinMain(instance, nullptr, line.data(), SW_SHOWNORMAL);
    user::ShutdownWindowSystem();
    return code;
}

HeadlessSession::HeadlessSession(std::vector<std::string> args, int width, int height)
    : driver_(width, height), args_(std::move(args)) {
    if (args_.empty()) args_.push_back("quillon");
    thread_ = std::thread([this] {
        std::vector<const char*> argv;
        for (const std::string& a : args_) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        int code = RunProgram(driver_, static_cast<int>(args_.size()), argv.data());
        driver_.shutdown();
        std::lock_guard<std::mutex> lock(mutex_);
        exitCode_ = code;
        exited_ = true;
        done_.notify_all();
    });
}

HeadlessSession::~HeadlessSession() {
    // A program still running is asked to end: with its driver shut down,
    // its message loops see WM_QUIT.
    if (!waitExit(nullptr, 0)) {
        driver_.shutdown();
        waitExit(nullptr, 2000);
    }
    if (waitExit(nullptr, 0)) thread_.join();
    else thread_.detach();
}

bool HeadlessSession::waitExit(int* exitCode, int realTimeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!done_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs), [this] { return exited_; })) return false;
    if (exitCode) *exitCode = exitCode_;
    return true;
}

}  // namespace qsys
