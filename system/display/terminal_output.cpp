#include "terminal_output.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "terminal_signals.h"

namespace qsys::display {

OutputPump::~OutputPump() { stop(1000); }

namespace {

// The terminal opened once more, as a description of our own: it can be
// made non-blocking without touching the one the shell shares with us.
int OpenNonBlocking(int terminalFd) {
    char name[256];
    struct stat was {}, now {};
    if (ttyname_r(terminalFd, name, sizeof name) != 0 || fstat(terminalFd, &was) != 0) return -1;
    int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fstat(fd, &now) != 0 || !S_ISCHR(now.st_mode) || now.st_rdev != was.st_rdev) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool OutputPump::start(int terminalFd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    shared_ = std::make_shared<Shared>();
    shared_->readFd = fds[0];
    shared_->terminalFd = terminalFd;
    writeFd_ = fds[1];
    directFd_ = OpenNonBlocking(terminalFd);
    // A big pipe holds a whole frame of a big terminal, so the driver rarely waits.
    fcntl(writeFd_, F_SETPIPE_SZ, 1 << 20);
    // The thread takes no signals: they belong to the program's thread.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    std::thread(run, shared_).detach();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    running_ = true;
    return true;
}

void OutputPump::run(std::shared_ptr<Shared> s) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(s->readFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const char* p = buffer;
        while (n > 0) {
            // While a signal handler has the terminal (stopped, or dying),
            // nothing of ours may be written over its reset.
            if (TerminalOutputHeld()) {
                poll(nullptr, 0, 10);
                continue;
            }
            ssize_t w = write(s->terminalFd, p, static_cast<size_t>(n));
            if (w > 0) {
                p += w;
                n -= w;
                s->written += static_cast<uint64_t>(w);
                s->handled += static_cast<uint64_t>(w);
            } else if (w < 0 && errno == EAGAIN) {
                pollfd pfd{s->terminalFd, POLLOUT, 0};
                poll(&pfd, 1, 100);
            } else if (w < 0 && errno == EINTR) {
                continue;
            } else {
                s->handled += static_cast<uint64_t>(n);   // the terminal is gone: drop the rest
                n = 0;
            }
        }
    }
    close(s->readFd);
    std::lock_guard lock(s->mutex);
    s->done = true;
    s->finished.notify_all();
}

void OutputPump::send(std::string_view bytes) {
    if (!running_) return;
    // Straight to the terminal only when nothing queued is still to go
    // before these bytes, and no signal handler has the terminal.
    if (directFd_ >= 0 && ready() && !TerminalOutputHeld()) {
        while (!bytes.empty()) {
            ssize_t w = write(directFd_, bytes.data(), bytes.size());
            if (w > 0) {
                bytes.remove_prefix(static_cast<size_t>(w));
                sentDirect_ += static_cast<uint64_t>(w);
            } else if (w < 0 && errno == EINTR) {
                continue;
            } else if (w < 0 && errno == EAGAIN) {
                break;   // the rest waits for the thread
            } else {
                return;   // the terminal is gone
            }
        }
    }
    queue(bytes);
}

void OutputPump::queue(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t w = write(writeFd_, bytes.data(), bytes.size());
        if (w > 0) {
            bytes.remove_prefix(static_cast<size_t>(w));
            queued_ += static_cast<uint64_t>(w);
        } else if (!(w < 0 && errno == EINTR)) {
            return;
        }
    }
}

bool OutputPump::ready() const { return running_ && shared_->handled.load() == queued_; }

uint64_t OutputPump::bytesSent() const { return sentDirect_ + (shared_ ? shared_->written.load() : 0); }

void OutputPump::stop(int waitMs) {
    if (!running_) return;
    running_ = false;
    close(writeFd_);
    writeFd_ = -1;
    if (directFd_ >= 0) close(directFd_);
    directFd_ = -1;
    // A terminal that takes nothing must not hang the way out: after waitMs
    // the thread is left to finish (or die with the process) on its own.
    std::unique_lock lock(shared_->mutex);
    shared_->finished.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return shared_->done; });
}

}  // namespace qsys::display
