#include "terminal_output.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

#include "terminal_signals.h"

namespace qsys::display {

OutputPump::~OutputPump() { stop(1000); }

bool OutputPump::start(int terminalFd) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    shared_ = std::make_shared<Shared>();
    shared_->readFd = fds[0];
    shared_->terminalFd = terminalFd;
    writeFd_ = fds[1];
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
        s->busy = true;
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
                s->bytes += static_cast<uint64_t>(w);
            } else if (w < 0 && errno == EAGAIN) {
                pollfd pfd{s->terminalFd, POLLOUT, 0};
                poll(&pfd, 1, 100);
            } else if (w < 0 && errno == EINTR) {
                continue;
            } else {
                n = 0;   // the terminal is gone: drop the rest
            }
        }
        s->busy = false;
    }
    close(s->readFd);
    std::lock_guard lock(s->mutex);
    s->done = true;
    s->finished.notify_all();
}

bool OutputPump::ready() const {
    if (!running_ || shared_->busy) return false;
    int queued = 0;
    if (ioctl(shared_->readFd, FIONREAD, &queued) == 0 && queued > 0) return false;
    pollfd pfd{shared_->terminalFd, POLLOUT, 0};
    return poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLOUT);
}

void OutputPump::stop(int waitMs) {
    if (!running_) return;
    running_ = false;
    close(writeFd_);
    writeFd_ = -1;
    // A terminal that takes nothing must not hang the way out: after waitMs
    // the thread is left to finish (or die with the process) on its own.
    std::unique_lock lock(shared_->mutex);
    shared_->finished.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return shared_->done; });
}

}  // namespace qsys::display
