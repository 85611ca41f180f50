// The path from the driver to the terminal.  Bytes go straight to the
// terminal, through a description of it of our own that never blocks; what
// the terminal cannot take at once goes into a pipe, and a thread of ours
// copies the pipe to the terminal.  So a slow terminal stalls that thread
// instead of the program, and the bytes sent can be counted.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

namespace qsys::display {

class OutputPump {
public:
    OutputPump() = default;
    ~OutputPump();
    OutputPump(const OutputPump&) = delete;
    OutputPump& operator=(const OutputPump&) = delete;

    // Starts copying to terminalFd; false if no pipe could be made.
    bool start(int terminalFd);
    // Sends bytes after everything sent before: at once when nothing is
    // queued and the terminal takes them, the rest through the thread.
    void send(std::string_view bytes);
    // True when everything sent so far has reached the terminal.
    bool ready() const;
    // Closes the pipe, lets the thread send what is left for up to waitMs,
    // then lets it go.
    void stop(int waitMs);
    uint64_t bytesSent() const;

private:
    // What the thread uses; it owns a share, so a thread let go on the way
    // out never touches freed memory.
    struct Shared {
        int readFd = -1;
        int terminalFd = -1;
        std::atomic<uint64_t> written{0};   // bytes the thread wrote
        std::atomic<uint64_t> handled{0};   // bytes the thread wrote or dropped
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
    };
    static void run(std::shared_ptr<Shared> shared);
    void queue(std::string_view bytes);

    std::shared_ptr<Shared> shared_;
    int writeFd_ = -1;
    int directFd_ = -1;        // the terminal, opened again without blocking; -1 if it cannot be
    uint64_t queued_ = 0;      // bytes put into the pipe
    uint64_t sentDirect_ = 0;  // bytes written straight to the terminal
    bool running_ = false;
};

}  // namespace qsys::display
