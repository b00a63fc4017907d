#include "core/process.hpp"

#include "core/tempfiles.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace gvx {
namespace {

// Released programs not yet reaped (a fixed table: nothing on the heap).
constexpr std::size_t kUnreapedCapacity = 16;
// The first unreapedCount slots are in use. release and reapEndedPrograms change the table and its
// count without a lock, so calls that reach them must not overlap.
pid_t unreaped[kUnreapedCapacity];
std::size_t unreapedCount = 0;

// Counts starts that failed for a passing shortage and is never reset, so a difference between two
// readings shows whether one happened in between.
std::atomic<unsigned long> shortages{0};

thread_local sigset_t const *programMask = nullptr;

// Only EBADF means closed; any other fcntl error still counts as open.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) >= 0 || errno != EBADF; }

void closeQuietly(int &fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A pipe whose two ends are close-on-exec and above the standard
// descriptors, whichever of those the caller has closed: a pipe end that
// took the place of a closed standard descriptor would be handed on as
// that descriptor.  False with errno set.
bool pipeAboveStandard(int ends[2]) {
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        if (ends[i] > 2) continue;
        // With standard input closed, pipe2 may return 0 for an end; the copy gets the lowest free
        // number from 3 up and the original 0 is closed. errno is saved because that close may
        // overwrite it.
        int const moved = ::fcntl(ends[i], F_DUPFD_CLOEXEC, 3);
        int const saved = errno;
        ::close(ends[i]);
        ends[i] = moved;
        if (moved < 0) {
            closeQuietly(ends[1 - i]);
            errno = saved;
            return false;
        }
    }
    return true;
}

// Every descriptor from `first` on is closed in the program.
int closeFrom(posix_spawn_file_actions_t *actions, int first) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return ::posix_spawn_file_actions_addclosefrom_np(actions, first);
#else
    // Without close-from: each descriptor open now, as the kernel lists them.
    DIR *const listing = ::opendir("/proc/self/fd");
    if (!listing) return errno;
    // The listing's own descriptor is skipped because closedir closes it before the program is
    // started.
    int const own = ::dirfd(listing);
    int failed = 0;
    while (dirent const *entry = ::readdir(listing)) {
        int const fd = std::atoi(entry->d_name);
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9' || fd < first || fd == own) continue;
        if ((failed = ::posix_spawn_file_actions_addclose(actions, fd)) != 0) break;
    }
    ::closedir(listing);
    return failed;
#endif
}

// The file actions that give the program its descriptors (see the header).
int describeDescriptors(posix_spawn_file_actions_t *actions, int input, int output, ErrorOutput error,
                        bool inputClosed, bool errorClosed, int errors, QuietErrors quiet, int quietPipe) {
    int failed = 0;
    if (input >= 0) failed = ::posix_spawn_file_actions_adddup2(actions, input, 0);
    else if (inputClosed) failed = ::posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
    if (!failed) failed = ::posix_spawn_file_actions_adddup2(actions, output, 1);
    if (!failed) {
        if (error == ErrorOutput::WithOutput) failed = ::posix_spawn_file_actions_adddup2(actions, 1, 2);
        else if (error == ErrorOutput::Piped) failed = ::posix_spawn_file_actions_adddup2(actions, errors, 2);
        else if (error == ErrorOutput::Discarded || errorClosed)
            failed = ::posix_spawn_file_actions_addopen(actions, 2, "/dev/null", O_WRONLY, 0);
    }
    int const watchdog = watchdogDescriptor();
    if (!failed && watchdog > 2) failed = ::posix_spawn_file_actions_adddup2(actions, watchdog, 3);
    int const q = kQuietErrorDescriptor;
    if (!failed && quiet == QuietErrors::Piped) failed = ::posix_spawn_file_actions_adddup2(actions, quietPipe, q);
    else if (!failed && quiet == QuietErrors::Discarded)
        failed = ::posix_spawn_file_actions_addopen(actions, q, "/dev/null", O_WRONLY, 0);
    int first = watchdog > 2 ? 4 : 3;
    if (quiet != QuietErrors::Closed) {
        // Descriptor 3 stays closed without a watchdog.
        if (!failed && first == 3) failed = ::posix_spawn_file_actions_addclose(actions, 3);
        first = q + 1;
    }
    if (!failed) failed = closeFrom(actions, first);
    return failed;
}

// The pointers refer into texts, which must outlive the result and stay unchanged; the closing
// null ends the list as posix_spawn expects.
std::vector<char *> pointers(std::vector<std::string> const &texts) {
    std::vector<char *> out;
    for (std::string const &text : texts) out.push_back(const_cast<char *>(text.c_str()));
    out.push_back(nullptr);
    return out;
}

}  // namespace

ProgramSignalMask::ProgramSignalMask(sigset_t const &mask) : before_(programMask) { programMask = &mask; }
ProgramSignalMask::~ProgramSignalMask() { programMask = before_; }

bool passingShortage(int errorNumber) {
    return errorNumber == EMFILE || errorNumber == ENFILE || errorNumber == EAGAIN || errorNumber == ENOMEM;
}

unsigned long passingShortages() { return shortages.load(); }

namespace {

// How long end() lets a program that got SIGTERM clean up before SIGKILL.
constexpr int kGraceMilliseconds = 300;

// The programs started by `root`, its children's children included, as
// /proc lists them now (none where there is no /proc).
std::vector<pid_t> descendantsOf(pid_t root) {
    std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, its parent)
    if (DIR *const listing = ::opendir("/proc")) {
        while (dirent const *entry = ::readdir(listing)) {
            if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
            char path[300];
            std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
            int const fd = ::open(path, O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            char stat[512];
            ssize_t const n = ::read(fd, stat, sizeof stat - 1);
            ::close(fd);
            if (n <= 0) continue;
            stat[n] = '\0';
            // "pid (name) state ppid ...": the name may hold anything, so
            // the fields after it are found from its last parenthesis.
            char const *const close = std::strrchr(stat, ')');
            char state = 0;
            int parent = 0;
            if (close && std::sscanf(close + 1, " %c %d", &state, &parent) == 2)
                parents.emplace_back(static_cast<pid_t>(std::atoi(entry->d_name)), static_cast<pid_t>(parent));
        }
        ::closedir(listing);
    }
    std::vector<pid_t> found;
    std::vector<pid_t> frontier = {root};
    while (!frontier.empty()) {
        pid_t const parent = frontier.back();
        frontier.pop_back();
        for (auto const &[pid, ppid] : parents)
            if (ppid == parent) {
                found.push_back(pid);
                frontier.push_back(pid);
            }
    }
    return found;
}

// Waits up to the grace for `pid` to end, without reaping it; true when it
// has ended.
bool endsWithin(pid_t pid, int milliseconds) {
#ifdef SYS_pidfd_open
    int const fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd one{fd, POLLIN, 0};
        int n;
        while ((n = ::poll(&one, 1, milliseconds)) < 0 && errno == EINTR) {}
        ::close(fd);
        return n > 0;
    }
    // Already reaped: by the kernel, where the caller ignores SIGCHLD.
    if (errno == ESRCH) return true;
#endif
    // Without process descriptors: a look every 10 ms until the time is over.
    for (int waited = 0; waited < milliseconds; waited += 10) {
        siginfo_t info{};
        int const got = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (got == 0 && info.si_pid == pid) return true;
        if (got != 0 && errno == ECHILD) return true;  // reaped already
        timespec const tick{0, 10 * 1000 * 1000};
        ::nanosleep(&tick, nullptr);
    }
    return false;
}

bool endsWithinGrace(pid_t pid) { return endsWithin(pid, kGraceMilliseconds); }

// What is left of the time until `deadline`, in milliseconds (0 once it has come).
int leftUntil(Deadline deadline) {
    auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left <= 0 ? 0 : left > 1000 * 1000 ? 1000 * 1000 : static_cast<int>(left);
}

}  // namespace

Child::~Child() { wait(); }

Child::Child(Child &&other) noexcept
    : pid_(other.pid_), error_(other.error_), output_(other.output_), input_(other.input_), errors_(other.errors_),
      quiet_(other.quiet_), ownGroup_(other.ownGroup_) {
    other.pid_ = -1;
    other.output_ = other.input_ = other.errors_ = other.quiet_ = -1;
}

Child &Child::operator=(Child &&other) noexcept {
    if (this != &other) {
        wait();
        pid_ = other.pid_;
        error_ = other.error_;
        output_ = other.output_;
        input_ = other.input_;
        errors_ = other.errors_;
        quiet_ = other.quiet_;
        ownGroup_ = other.ownGroup_;
        other.pid_ = -1;
        other.output_ = other.input_ = other.errors_ = other.quiet_ = -1;
    }
    return *this;
}

Child Child::start(std::string const &path, std::vector<std::string> const &argv, ChildOptions const &options) {
    Child child;
    // Looked at before any pipe is made, which could take their place.
    bool const inputClosed = options.input == InputFrom::Inherited && !isOpen(0);
    bool const errorClosed = options.error == ErrorOutput::Inherited && !isOpen(2);
    int out[2] = {-1, -1};
    int in[2] = {-1, -1};
    int err[2] = {-1, -1};
    int quiet[2] = {-1, -1};
    if (!pipeAboveStandard(out) || (options.input == InputFrom::Pipe && !pipeAboveStandard(in)) ||
        (options.error == ErrorOutput::Piped && !pipeAboveStandard(err)) ||
        (options.quiet == QuietErrors::Piped && !pipeAboveStandard(quiet))) {
        child.error_ = errno;
        for (int *ends : {out, in, err, quiet}) {
            closeQuietly(ends[0]);
            closeQuietly(ends[1]);
        }
        if (passingShortage(child.error_)) ++shortages;
        return child;
    }
    posix_spawn_file_actions_t actions;
    int failed = ::posix_spawn_file_actions_init(&actions);
    if (!failed) {
        failed = describeDescriptors(&actions, in[0], out[1], options.error, inputClosed, errorClosed, err[1],
                                     options.quiet, quiet[1]);
        char *const *const environment = options.environment ? options.environment : environ;
        std::vector<char *> args = pointers(argv);
        pid_t pid = -1;
        posix_spawnattr_t attributes;
        posix_spawnattr_t *attributesUsed = nullptr;
        bool const ownGroup = options.group == ProcessGroup::Own;
        if (!failed && (ownGroup || programMask)) {
            failed = ::posix_spawnattr_init(&attributes);
            if (!failed) {
                attributesUsed = &attributes;
                short const flags = static_cast<short>((ownGroup ? POSIX_SPAWN_SETPGROUP : 0) |
                                                       (programMask ? POSIX_SPAWN_SETSIGMASK : 0));
                failed = ::posix_spawnattr_setflags(&attributes, flags);
            }
            if (!failed && ownGroup) failed = ::posix_spawnattr_setpgroup(&attributes, 0);
            if (!failed && programMask) failed = ::posix_spawnattr_setsigmask(&attributes, programMask);
        }
        if (!failed) failed = ::posix_spawn(&pid, path.c_str(), &actions, attributesUsed, args.data(), environment);
        if (failed == ENOEXEC) {
            // A script without a "#!" line: the shell would run it itself.
            std::vector<std::string> viaShell = {"sh", path};
            viaShell.insert(viaShell.end(), argv.begin() + (argv.empty() ? 0 : 1), argv.end());
            std::vector<char *> shellArgs = pointers(viaShell);
            failed = ::posix_spawn(&pid, "/bin/sh", &actions, attributesUsed, shellArgs.data(), environment);
        }
        if (attributesUsed) ::posix_spawnattr_destroy(attributesUsed);
        ::posix_spawn_file_actions_destroy(&actions);
        if (!failed) {
            child.pid_ = pid;
            child.ownGroup_ = options.group == ProcessGroup::Own;
        }
    }
    closeQuietly(out[1]);
    closeQuietly(in[0]);
    closeQuietly(err[1]);
    closeQuietly(quiet[1]);
    child.output_ = out[0];
    child.input_ = in[1];
    child.errors_ = err[0];
    child.quiet_ = quiet[0];
    if (failed) {
        child.error_ = failed;
        if (passingShortage(failed)) ++shortages;
        child.closeOutput();
        child.closeInput();
        child.closeErrors();
    }
    return child;
}

Child Child::shell(std::string const &line, ChildOptions const &options) {
    return start("/bin/sh", {"sh", "-c", line}, options);
}

void Child::closeOutput() { closeQuietly(output_); }
void Child::closeInput() { closeQuietly(input_); }
void Child::closeErrors() {
    closeError();
    closeQuietErrors();
}
void Child::closeError() { closeQuietly(errors_); }
void Child::closeQuietErrors() { closeQuietly(quiet_); }

std::optional<int> Child::wait() {
    closeErrors();
    return waitLeavingErrors();
}

std::optional<int> Child::waitLeavingErrors() {
    closeOutput();
    closeInput();
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {}
    pid_t const was = pid_;
    pid_ = -1;
    reapEndedPrograms();
    if (got != was) return std::nullopt;
    return status;
}

std::optional<int> Child::end() {
    if (pid_ <= 0) return wait();
    closeOutput();
    closeInput();
    if (ownGroup_) {
        ::kill(-pid_, SIGTERM);
        endsWithinGrace(pid_);
        // The group is led by the program, unreaped until wait(): its number
        // is still this group's, even when the program itself has ended.
        ::kill(-pid_, SIGKILL);
    } else {
        std::vector<pid_t> const programs = descendantsOf(pid_);
        ::kill(pid_, SIGTERM);
        for (pid_t const p : programs) ::kill(p, SIGTERM);
        bool const ended = endsWithinGrace(pid_);
        if (!ended) ::kill(pid_, SIGKILL);
        for (pid_t const p : programs) ::kill(p, SIGKILL);
    }
    return wait();
}

void Child::release() {
    closeOutput();
    closeInput();
    closeErrors();
    if (pid_ <= 0) return;
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {}
    if (got == 0 && unreapedCount < kUnreapedCapacity) {
        unreaped[unreapedCount++] = pid_;
        pid_ = -1;
        return;
    }
    if (got == 0) wait();  // no room to remember it: its teardown is waited for
    pid_ = -1;
}

std::optional<std::string> Child::firstLine(Deadline deadline, bool &timedOut) {
    timedOut = false;
    char line[1024];
    std::size_t length = 0;
    while (output_ >= 0 && length < sizeof line - 1) {
        pollfd one{output_, POLLIN, 0};
        int ready;
        while ((ready = ::poll(&one, 1, leftUntil(deadline))) < 0 && errno == EINTR) {}
        if (ready == 0) {
            timedOut = true;
            return std::nullopt;
        }
        ssize_t n;
        while ((n = ::read(output_, line + length, sizeof line - 1 - length)) < 0 && errno == EINTR) {}
        if (n <= 0) break;
        char const *const feed = static_cast<char const *>(std::memchr(line + length, '\n', std::size_t(n)));
        length = feed ? std::size_t(feed - line) + 1 : length + std::size_t(n);
        if (feed) break;
    }
    if (length == 0) return std::nullopt;
    line[length] = '\0';
    return std::string(line);  // as fgets's text, up to a NUL byte
}

std::optional<int> Child::waitUntil(Deadline deadline, bool &timedOut) {
    timedOut = false;
    if (pid_ > 0 && !endsWithin(pid_, leftUntil(deadline))) {
        timedOut = true;
        end();
        return std::nullopt;
    }
    return wait();
}

namespace {

// What follows runs in children forked from a process that may have other
// threads, between the fork and exec or _exit: system calls only, nothing
// allocated, no lock.  The forks are _Fork's: no fork handler runs (the
// caller's, or the library's own for its handles), as none runs for a
// program posix_spawn starts.

// Closes every descriptor from `first` on.
void closeFromHere(int first) {
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, static_cast<unsigned>(first), ~0U, 0U) == 0) return;
#endif
    // Without close_range (kernels before 5.9): every number the limit
    // allows (a descriptor above a limit lowered since is missed).
    struct rlimit limit {};
    long top = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                   ? static_cast<long>(limit.rlim_cur)
                   : 65536;
    if (top > 1 << 20) top = 1 << 20;
    for (long fd = first; fd < top; ++fd) ::close(static_cast<int>(fd));
}

// The caller's handlers back to the default action, as exec puts them: a
// signal that reaches the child never runs the caller's code there.  What
// the caller ignores stays ignored.  Called with every signal blocked.
void defaultHandlers() {
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        struct sigaction now {};
        if (::sigaction(signalNumber, nullptr, &now) != 0) continue;  // one the C library keeps to itself
        if (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN) continue;
        struct sigaction reset {};
        reset.sa_handler = SIG_DFL;
        ::sigemptyset(&reset.sa_mask);
        ::sigaction(signalNumber, &reset, nullptr);
    }
}

// Puts /dev/null at each standard descriptor for which `replace` says so
// (0, 1, 2), and at each that is closed.
void nullStandardDescriptors(bool const replace[3]) {
    int const null = ::open("/dev/null", O_RDWR | O_NOCTTY);  // may take a closed standard number
    for (int fd = 0; fd < 3; ++fd) {
        if (fd == null) continue;
        if (null >= 0 && (replace[fd] || !isOpen(fd))) ::dup2(null, fd);
        else if (null < 0 && replace[fd]) ::close(fd);
    }
    if (null > 2) ::close(null);
}

struct Detached {
    DetachedTask task;
    void *context;
    int const *keep;
    std::size_t count;
    sigset_t mask;  // the task's signal mask
};

// The task's process, up to its end.
[[noreturn]] void runDetached(Detached const &d) {
    defaultHandlers();
    // Each kept descriptor first out of the way of the numbers they move to.
    int moved[kMaxTaskDescriptors];
    int const above = kFirstTaskDescriptor + static_cast<int>(d.count);
    for (std::size_t i = 0; i < d.count; ++i)
        if ((moved[i] = ::fcntl(d.keep[i], F_DUPFD, above)) < 0) ::_exit(1);
    bool const all[3] = {true, true, true};
    nullStandardDescriptors(all);
    for (std::size_t i = 0; i < d.count; ++i)
        if (::dup2(moved[i], kFirstTaskDescriptor + static_cast<int>(i)) < 0) ::_exit(1);
    closeFromHere(above);
    ::sigprocmask(SIG_SETMASK, &d.mask, nullptr);
    d.task(d.context);
    ::_exit(0);
}

}  // namespace

bool startDetached(DetachedTask task, void *context, int const keep[], std::size_t count) {
    if (count > kMaxTaskDescriptors) {
        errno = EINVAL;
        return false;
    }
    Detached d{task, context, keep, count, {}};
    // Every signal blocked around the forks: no handler of the caller's
    // runs in a child before its handlers are reset.
    sigset_t all, before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    d.mask = programMask ? *programMask : before;
    pid_t const middle = ::_Fork();
    if (middle == 0) {
        // A process between the caller and the task, which ends at once:
        // the task is then nobody's child but init's (or the caller's
        // subreaper's), and in a session that its leader has left.
        if (::setsid() < 0) ::_exit(1);
        pid_t const detached = ::_Fork();
        if (detached == 0) runDetached(d);
        ::_exit(detached < 0 ? 1 : 0);
    }
    int const forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (middle < 0) {
        errno = forkError;
        return false;
    }
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(middle, &status, 0)) < 0 && errno == EINTR) {}
    // Reaped by someone else (SIGCHLD ignored, the caller's own reaper): its
    // end is not known, and the task is taken as started.
    if (got == middle && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        errno = EAGAIN;
        return false;
    }
    return true;
}

int runFromSignalHandler(char const *line) {
    int const savedErrno = errno;
    sigset_t all, before;
    ::sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, &before);
    pid_t const child = ::_Fork();
    if (child == 0) {
        defaultHandlers();
        bool const outputOnly[3] = {false, true, false};
        nullStandardDescriptors(outputOnly);
        closeFromHere(3);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        char const *argv[] = {"sh", "-c", line, nullptr};
        ::execve("/bin/sh", const_cast<char *const *>(argv), environ);
        ::_exit(127);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    int status = -1;
    if (child > 0) {
        pid_t got;
        while ((got = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {}
        if (got != child) status = -1;
    }
    errno = savedErrno;
    return status;
}

void reapEndedPrograms() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < unreapedCount; ++i) {
        int status = 0;
        pid_t got;
        while ((got = ::waitpid(unreaped[i], &status, WNOHANG)) < 0 && errno == EINTR) {}
        // kept never passes i, so packing the table in place overwrites no entry still to be
        // checked: of three with the middle one ended, the third moves to slot 1.
        if (got == 0) unreaped[kept++] = unreaped[i];  // still running; one reaped elsewhere is dropped
    }
    unreapedCount = kept;
}

}  // namespace gvx
