/*
 * Starts programs in process groups of their own and collects their output and exit codes, in one
 * of two ways. A Process runs in the background with its output in files or discarded, is polled
 * without blocking, and has its group ended by the destructor. The run function blocks instead,
 * gathering both streams through pipes until they close or time runs out. Both fork into the same
 * child setup and decode the wait status alike.
 */
#include "process.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {
namespace {

// A death by signal becomes 128 plus its number, as shells report it: SIGKILL, 9, gives 137.
int decodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int openOutput(std::string const &file) {
    return ::open(file.empty() ? "/dev/null" : file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// In the child between fork and exec: own group, environment, descriptors.
[[noreturn]] void execChild(Launch const &launch, int outFd, int errFd) {
    ::setpgid(0, 0);
    // An entry without a value removes the variable. This comes before execvp, so a PATH given
    // here also decides where the program is found.
    for (auto const &[name, value] : launch.env) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    int const in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    // Must follow the dup2 calls, since outFd and errFd normally lie in this range themselves. A
    // keepFd of -1 matches none, so all of them are closed.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != launch.keepFd) ::close(fd);
    std::vector<char *> argv;
    for (std::string const &a : launch.argv) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace

Process::Process(Launch const &launch) {
    if (launch.argv.empty()) throw std::invalid_argument("no program");
    int const outFd = openOutput(launch.stdoutFile);
    int const errFd = openOutput(launch.stderrFile);
    pid_ = ::fork();
    if (pid_ == 0) execChild(launch, outFd, errFd);
    ::close(outFd);
    ::close(errFd);
    if (pid_ < 0) throw std::runtime_error("fork failed");
    ::setpgid(pid_, pid_);  // also from here, so that no signal can miss the group
}

Process::~Process() { stop(); }

// waitpid reaps the child and yields its status only once, so the code is kept in exit_ and later
// calls answer from there.
bool Process::running() {
    if (exit_) return false;
    int status = 0;
    pid_t const r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) exit_ = decodeStatus(status);
    else if (r < 0 && errno == ECHILD) exit_ = -1;
    return !exit_;
}

// The result is empty if the program still runs at the timeout; nothing is killed here.
std::optional<int> Process::wait(Millis timeout) {
    waitUntil([&] { return !running(); }, timeout, Millis(10));
    return exit_;
}

void Process::stop() {
    if (pid_ <= 0) return;
    // The group may outlive its leader (a dialog the leader started), so it
    // is signalled even when the leader has already ended.
    ::kill(-pid_, SIGTERM);
    if (running()) wait(Millis(1500));
    ::kill(-pid_, SIGKILL);
    if (running()) wait(Millis(1500));
}

RunResult run(std::vector<std::string> const &argv, Millis timeout, EnvChanges const &env) {
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) || ::pipe2(errPipe, O_CLOEXEC)) throw std::runtime_error("pipe failed");
    Launch launch{argv, env, "", "", -1};
    pid_t const pid = ::fork();
    if (pid == 0) execChild(launch, outPipe[1], errPipe[1]);
    ::setpgid(pid, pid);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    RunResult result;
    auto const deadline = Clock::now() + timeout;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    // Both pipes are polled together, because a child blocked on one full pipe would never finish
    // the other. The loop ends when both reach end of file, which a descendant holding them open
    // delays.
    while (open > 0) {
        auto const left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        int const n = ::poll(fds, 2, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char buffer[4096];
            ssize_t const got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the other stream can go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd &p : fds)
        if (p.fd >= 0) ::close(p.fd);
    if (result.timedOut) ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    result.exitCode = decodeStatus(status);
    return result;
}

// The condition is tested before the clock, so even a zero timeout tests it once. With 25 ms and
// steps of 10, tests fall near 0, 10, 20 and 30.
bool waitUntil(std::function<bool()> const &ready, Millis timeout, Millis step) {
    auto const deadline = Clock::now() + timeout;
    for (;;) {
        if (ready()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(step);
    }
}

// Ignores PATH; the first executable match wins, and an empty string means none.
std::string systemProgram(std::string const &name) {
    for (char const *dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
        std::string const candidate = std::string(dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

}  // namespace e2e
