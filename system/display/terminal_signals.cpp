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

// Every signal whose default action ends the process (the real-time ones
// too, below); SIGKILL cannot be caught.
constexpr int kFatalSignals[] = {SIGHUP,  SIGTERM, SIGINT,  SIGQUIT,   SIGSEGV,   SIGABRT, SIGBUS,
                                 SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,    SIGUSR1,   SIGUSR2, SIGALRM,
                                 SIGXCPU, SIGVTALRM, SIGPROF, SIGSTKFLT, SIGPWR, SIGIO};
// Ignored: a write to a closed pipe or past the file size limit fails as a
// write instead of ending the process.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kMaxSignal = 64;

// Everything a handler touches lives here, fixed in size.
char g_reset[2048];
std::atomic<size_t> g_resetLength{0};
termios g_saved;
int g_terminalFd = -1;
int g_pipe[2] = {-1, -1};
std::atomic<bool> g_installed{false};
std::atomic<bool> g_held{false};
// The terminal is as we found it (not yet taken, or a stop put it back): a
// signal that ends the process must not write our reset over the shell's
// screen.
std::atomic<bool> g_restored{true};
struct sigaction g_previous[kMaxSignal + 1];
std::atomic<void (*)()> g_fatalHook{nullptr};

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
    if (g_restored.exchange(true)) return;
    int saved = errno;
    // From a background process group the terminal would stop us with
    // SIGTTOU, and a stopped job sent SIGTERM and SIGCONT would stop again
    // here instead of ending; with SIGTTOU blocked the kernel lets it through.
    sigset_t ttou, previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &previous);
    writeAll(g_terminalFd, g_reset, g_resetLength.load());
    tcsetattr(g_terminalFd, TCSADRAIN, &g_saved);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = saved;
}

void notify(char what) {
    int saved = errno;
    [[maybe_unused]] ssize_t ignored = write(g_pipe[1], &what, 1);
    errno = saved;
}

void onFatal(int sig) {
    restoreTerminal();
    if (void (*hook)() = g_fatalHook.load()) {
        const int saved = errno;
        hook();
        errno = saved;
    }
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

template <typename F>
void forEachFatal(F f) {
    for (int sig : kFatalSignals) f(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && sig <= kMaxSignal; ++sig) f(sig);
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, &g_previous[sig]);
}

void storeReset(const std::string& reset) {
    size_t n = std::min(reset.size(), sizeof g_reset);
    g_resetLength = 0;
    std::memcpy(g_reset, reset.data(), n);
    g_resetLength = n;
}

void suspend() {
    // A shell without job control starts us with SIGTSTP ignored: nothing
    // could continue a stopped process there.
    if (!g_installed || g_previous[SIGTSTP].sa_handler == SIG_IGN) return;
    raise(SIGTSTP);
}

}  // namespace

bool InstallTerminalSignals(int terminalFd, const termios& saved, const std::string& reset) {
    if (g_installed) return false;
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    g_terminalFd = terminalFd;
    g_saved = saved;
    g_held = false;
    g_restored = true;
    storeReset(reset);
    forEachFatal([](int sig) { install(sig, onFatal, SA_RESETHAND); });
    for (int sig : kIgnoredSignals) install(sig, SIG_IGN, 0);
    install(SIGTSTP, onStop, SA_RESTART);
    install(SIGCONT, onContinue, SA_RESTART);
    install(SIGWINCH, onResize, SA_RESTART);
    g_installed = true;
    return true;
}

void RemoveTerminalSignals() {
    if (!g_installed) return;
    forEachFatal([](int sig) { sigaction(sig, &g_previous[sig], nullptr); });
    for (int sig : kIgnoredSignals) sigaction(sig, &g_previous[sig], nullptr);
    for (int sig : kOtherSignals) sigaction(sig, &g_previous[sig], nullptr);
    g_installed = false;
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

bool SuspendForKey(const InputEvent& event) {
    bool ctrlZ = event.type == InputEvent::Type::Key && event.ch == 0x1A && event.mods == ModCtrl && !event.pasted;
    if (ctrlZ) suspend();
    return ctrlZ;
}

int SignalPipeFd() { return g_pipe[0]; }

bool TerminalOutputHeld() { return g_held; }

void ReleaseTerminalOutput() { g_held = false; }

void TerminalTaken() { g_restored = false; }

void SetFatalSignalHook(void (*hook)()) { g_fatalHook = hook; }

}  // namespace qsys::display
