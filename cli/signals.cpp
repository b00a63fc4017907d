// Ending a dialog on SIGINT, SIGTERM and SIGHUP.  The library runs each
// dialog program through a shell of its own, so a signal to the tool alone
// would leave both running: the handler ends every process below the tool
// (the tool is their subreaper, so that orphans stay below it), puts the
// terminal settings back and lets the library call return; the worker then
// exits with 128 + the signal, and the process above it ends by that signal
// itself, so that a calling shell sees a command killed by SIGINT and stops
// its script as it would for any program (its $? is 128 + the signal all
// the same).  A second process stands above the worker
// so that even a tool killed outright (SIGKILL) leaves nothing behind: the
// worker is told by the kernel when that process dies.
#include "tool.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace morlank {
namespace {

volatile sig_atomic_t received = 0;

struct SavedTerminal {
    int fd = -1;
    struct termios settings {};
};
SavedTerminal savedTerminals[2];

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kMaxProcesses = 32768;
pid_t pids[kMaxProcesses];
pid_t parents[kMaxProcesses];
bool below[kMaxProcesses];

// The parent and the state of a process from /proc/PID/stat; false when it
// is gone.  Only async-signal-safe calls.
bool readStat(char const *pidText, pid_t &parent, char &state) {
    char path[64] = "/proc/";
    std::size_t n = 6;
    for (char const *p = pidText; *p && n < sizeof path - 6; ++p) path[n++] = *p;
    std::memcpy(path + n, "/stat", 6);
    int const fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[512];
    ssize_t const got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return false;
    text[got] = '\0';
    // "pid (name) S ppid ...": the name may hold anything, up to the last ')'.
    char *close = nullptr;
    for (char *p = text; *p; ++p)
        if (*p == ')') close = p;
    if (!close || close[1] != ' ' || !close[2] || close[3] != ' ') return false;
    state = close[2];
    parent = 0;
    for (char const *p = close + 4; *p >= '0' && *p <= '9'; ++p) parent = parent * 10 + (*p - '0');
    return true;
}

// Every living process below this one, into pids[0..count).
std::size_t livingDescendants() {
    std::size_t count = 0;
    int const dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 0;
    alignas(8) char buffer[8192];
    for (;;) {
        long const got = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (got <= 0) break;
        for (long at = 0; at < got;) {
            // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
            unsigned short length;
            std::memcpy(&length, buffer + at + 16, sizeof length);
            char const *name = buffer + at + 19;
            at += length;
            if (*name < '1' || *name > '9' || count >= kMaxProcesses) continue;
            pid_t parent;
            char state;
            if (!readStat(name, parent, state) || state == 'Z' || state == 'X') continue;
            pid_t pid = 0;
            for (char const *p = name; *p; ++p) pid = pid * 10 + (*p - '0');
            pids[count] = pid;
            parents[count] = parent;
            below[count] = false;
            ++count;
        }
    }
    ::close(dir);
    pid_t const self = ::getpid();
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (below[i]) continue;
            bool const mine = parents[i] == self || [&] {
                for (std::size_t j = 0; j < count; ++j)
                    if (below[j] && pids[j] == parents[i]) return true;
                return false;
            }();
            if (mine) below[i] = grew = true;
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (below[i]) pids[kept++] = pids[i];
    return kept;
}

void pause(long milliseconds) {
    struct timespec t {0, milliseconds * 1000000L};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

// Asks every process below to end, and after a while ends the rest.
void endDescendants() {
    for (int round = 0; round < 20; ++round) {
        std::size_t const count = livingDescendants();
        if (count == 0) return;
        int const signal = round < 10 ? SIGTERM : SIGKILL;
        for (std::size_t i = 0; i < count; ++i) {
            ::kill(pids[i], signal);
            ::kill(pids[i], SIGCONT);  // a stopped process acts on SIGTERM only when it runs
        }
        pause(50);
    }
}

void restoreTerminals() {
    for (SavedTerminal const &t : savedTerminals)
        if (t.fd >= 0) ::tcsetattr(t.fd, TCSANOW, &t.settings);
}

// After an end signal nothing more is read from the terminal: the library
// call goes on to its next step when the signal interrupts a prompt (the
// input prompt follows the console warning), and that prompt would wait
// for a person who asked to stop.  Every terminal descriptor but standard
// output and error is made to read the end of input instead.
void endTerminalInput() {
    int const null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    for (int fd = 0; fd < 1024; ++fd) {
        struct termios settings {};
        if (fd == 1 || fd == 2 || fd == null || ::tcgetattr(fd, &settings) != 0) continue;
        ::dup3(null, fd, fd == 0 ? 0 : O_CLOEXEC);
    }
    ::close(null);
}

void onAlarm(int) {
    int const saved = errno;
    endDescendants();
    errno = saved;
}

// The library call may be before its dialog when the signal comes (in its
// probes, say): the dialog program it then starts is ended too, at the
// next tick of a timer that ends every process below the tool from now on.
void keepEndingDescendants() {
    struct sigaction action {};
    action.sa_handler = onAlarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a read from the ended program gives up
    ::sigaction(SIGALRM, &action, nullptr);
    struct itimerval const tick {{0, 100000}, {0, 100000}};
    ::setitimer(ITIMER_REAL, &tick, nullptr);
}

void onEndSignal(int signal) {
    int const saved = errno;
    if (!received) received = signal;
    endDescendants();
    restoreTerminals();
    endTerminalInput();
    keepEndingDescendants();
    errno = saved;
}

pid_t worker = -1;
volatile sig_atomic_t forwarded = 0;  // the first end signal the process above the worker passed on
void forward(int signal) {
    if (!forwarded) forwarded = signal;
    if (worker > 0) ::kill(worker, signal);
}

void install(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int s : kEndSignals) sigaddset(&action.sa_mask, s);
    action.sa_flags = 0;  // no restart: a prompt waiting for a key gives up
    for (int s : kEndSignals) ::sigaction(s, &action, nullptr);
}

// The end signals held back while a process has no handler for them yet:
// one that comes between the fork and the handlers waits for them instead
// of ending the process at once.
void holdEndSignals(int how) {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndSignals) sigaddset(&set, s);
    ::sigprocmask(how, &set, nullptr);
}

// The process above the worker: passes the signals on and ends with the
// worker's status.
[[noreturn]] void supervise() {
    install(forward);
    holdEndSignals(SIG_UNBLOCK);
    int status = 0;
    while (::waitpid(worker, &status, 0) < 0) {
        if (errno != EINTR) std::_Exit(1);
    }
    if (int const signal = forwarded) {
        // Ended by the signal, as the caller meant it, once the worker has
        // cleaned up.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    if (WIFSIGNALED(status)) std::_Exit(128 + WTERMSIG(status));
    std::_Exit(WEXITSTATUS(status));
}

}  // namespace

void handleSignals() {
    pid_t const top = ::getpid();
    std::fflush(nullptr);
    holdEndSignals(SIG_BLOCK);
    worker = ::fork();
    if (worker > 0) supervise();
    if (worker == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != top) ::raise(SIGTERM);
    }
    // Without a second process (fork failed) the tool still ends its own
    // children on the three signals.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    int n = 0;
    if (::isatty(0) && ::tcgetattr(0, &savedTerminals[n].settings) == 0) savedTerminals[n++].fd = 0;
    int const tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
        if (::tcgetattr(tty, &savedTerminals[n].settings) == 0) savedTerminals[n].fd = tty;
        else ::close(tty);
    }
    install(onEndSignal);
    holdEndSignals(SIG_UNBLOCK);
}

bool interrupted() { return received != 0; }

int finish(int status) { return received ? 128 + received : status; }

}  // namespace morlank
