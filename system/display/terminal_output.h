// The path from the driver to the terminal: the driver writes into a pipe
// and a thread of ours copies the pipe to the terminal.  So the bytes sent can be
// counted, and a slow terminal stalls that thread instead of the program.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace qsys::display {

class OutputPump {
public:
    OutputPump() = default;
    ~OutputPump();
    OutputPump(const OutputPump&) = delete;
    OutputPump& operator=(const OutputPump&) = delete;

    // Starts copying to terminalFd; false if no pipe could be made.
    bool start(int terminalFd);
    // The descriptor the driver writes into.
    int inputFd() const { return writeFd_; }
    // True when everything written so far has reached the terminal and the
    // terminal takes more without blocking.
    bool ready() const;
    // Closes the pipe (the caller has closed or will not use inputFd again),
    // lets the thread send what is left for up to waitMs, then lets it go.
    void stop(int waitMs);
    uint64_t bytesSent() const { return shared_ ? shared_->bytes.load() : 0; }

private:
    // What the thread uses; it owns a share, so a thread let go on the way
    // out never touches freed memory.
    struct Shared {
        int readFd = -1;
        int terminalFd = -1;
        std::atomic<uint64_t> bytes{0};
        std::atomic<bool> busy{false};
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
    };
    static void run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    int writeFd_ = -1;
    bool running_ = false;
};

}  // namespace qsys::display
