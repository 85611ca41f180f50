#include "terminal_signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qsys::display {

namespace {

constexpr int kFatalSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE};

// Everything a handler touches lives here, fixed in size.
char g_reset[2048];
std::atomic<size_t> g_resetLength{0};
termios g_saved;
int g_terminalFd = -1;
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_installed{false};
std::atomic<bool> g_held{false};
struct sigaction g_previous[65];

void writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

void restoreTerminal() {
    g_held = true;
    int saved = errno;
    writeAll(g_terminalFd, g_reset, g_resetLength.load());
    tcsetattr(g_terminalFd, TCSADRAIN, &g_saved);
    errno = saved;
}

void notify(char what) {
    int saved = errno;
    [[maybe_unused]] ssize_t ignored = write(g_pipe[1], &what, 1);
    errno = saved;
}

void onFatal(int sig) {
    restoreTerminal();
    // The handler was installed to reset itself: raising again ends the
    // process with the signal's own action once this handler returns.
    raise(sig);
}

void onStop(int) {
    restoreTerminal();
    raise(SIGSTOP);
}

void onContinue(int) { notify(kSignalContinued); }
void onResize(int) { notify(kSignalResized); }

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, &g_previous[sig]);
}

}  // namespace

void SetTerminalReset(const std::string& reset) {
    size_t n = std::min(reset.size(), sizeof g_reset);
    g_resetLength = 0;
    std::memcpy(g_reset, reset.data(), n);
    g_resetLength = n;
}

bool InstallTerminalSignals(int terminalFd, const termios& saved, const std::string& reset) {
    if (g_installed) return false;
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    g_terminalFd = terminalFd;
    g_saved = saved;
    g_held = false;
    SetTerminalReset(reset);
    for (int sig : kFatalSignals) install(sig, onFatal, SA_RESETHAND);
    install(SIGTSTP, onStop, SA_RESTART);
    install(SIGCONT, onContinue, SA_RESTART);
    install(SIGWINCH, onResize, SA_RESTART);
    install(SIGPIPE, SIG_IGN, 0);
    g_installed = true;
    return true;
}

void RemoveTerminalSignals() {
    if (!g_installed) return;
    for (int sig : kFatalSignals) sigaction(sig, &g_previous[sig], nullptr);
    for (int sig : kOtherSignals) sigaction(sig, &g_previous[sig], nullptr);
    g_installed = false;
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

int SignalPipeFd() { return g_pipe[0]; }

bool TerminalOutputHeld() { return g_held; }

void ReleaseTerminalOutput() { g_held = false; }

}  // namespace qsys::display
