// The system's start-up: it brings up the window system on a display driver,
// builds the program's command line from the process's arguments (host paths
// turned into DOS paths), makes the program's instance with its resources and
// calls WinMain.  main() uses it with the terminal driver; tests use it with
// the headless driver, on a thread of their own.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../display/display.h"
#include "../display/headless_driver.h"

namespace qsys {

// Runs the program to its end and returns its exit code.  argv[0] is the
// program's own path (used to find files installed beside it).
int RunProgram(display::Driver& driver, int argc, const char* const* argv);

// The directory that holds the running executable (files installed beside
// it, such as help files, are found there).
std::string ProgramDirectory();
// Names it where the window system runs without RunProgram (tests).
void SetProgramDirectory(std::string directory);

// A whole program on the headless driver, for integration tests.
class HeadlessSession {
public:
    HeadlessSession(std::vector<std::string> args, int width = 100, int height = 40);
    ~HeadlessSession();   // detaches a program that has not ended
    display::HeadlessDriver& driver() { return driver_; }
    bool waitIdle(int realTimeoutMs = 5000) { return driver_.waitIdle(realTimeoutMs); }
    // Waits for the program to end; true and its exit code when it did.
    bool waitExit(int* exitCode, int realTimeoutMs = 5000);

private:
    display::HeadlessDriver driver_;
    std::vector<std::string> args_;
    std::thread thread_;
    int exitCode_ = -1;
    bool exited_ = false;
    std::mutex mutex_;
    std::condition_variable done_;
};

}  // namespace qsys
