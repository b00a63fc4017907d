/*
 * Records the system calls the current thread makes while a function runs, by attaching strace to
 * that thread. Two harmless file checks on odd paths mark the start and end in the log, and only
 * the lines between them are returned. The order matters: strace must be attached before the first
 * mark, and must have ended before its log is read. Failure to start, attach or find the marks
 * throws.
 */
#include "support/syscalls.hpp"

#include "support/files.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace testkit {
namespace {

std::string systemStrace() {
    for (char const *candidate : {"/usr/bin/strace", "/bin/strace", "/usr/local/bin/strace"})
        if (::access(candidate, X_OK) == 0) return candidate;
    throw std::runtime_error("strace is not installed (scripts/install-deps.sh installs it)");
}

// Reads the calling thread's own entry, as strace attaches to a thread. "TracerPid:" has 10
// characters, and atoi skips the tab after it; 0 means no tracer.
bool traced() {
    std::istringstream status(files::readFile("/proc/thread-self/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
    return false;
}

// Calls that stand out in the log, made just before and after the body.
constexpr char kFrom[] = "/gvx-system-calls-from-here";
constexpr char kTo[] = "/gvx-system-calls-to-here";

}  // namespace

std::vector<std::string> systemCallsDuring(std::function<void()> const &body) {
    std::string const strace = systemStrace();
    char const *tmp = std::getenv("TMPDIR");
    std::string log = std::string(tmp && *tmp ? tmp : "/tmp") + "/strace-XXXXXX";
    int const fd = ::mkstemp(log.data());
    if (fd < 0) throw std::runtime_error("mkstemp");
    ::close(fd);
    // Where a security module only lets a process trace its descendants.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    std::string const thread = std::to_string(::syscall(SYS_gettid));
    // There is no -f option, so calls made by other threads or by child processes are not logged.
    char const *argv[] = {"strace", "-qq", "-o", log.c_str(), "-p", thread.c_str(), nullptr};
    pid_t tracer = -1;
    if (::posix_spawn(&tracer, strace.c_str(), nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
        throw std::runtime_error("strace did not start");
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Spawning returns before strace has attached; without this wait the first mark and part of
    // the body could go unrecorded.
    while (!traced()) {
        int status = 0;
        if (::waitpid(tracer, &status, WNOHANG) == tracer || std::chrono::steady_clock::now() > deadline) {
            ::kill(tracer, SIGKILL);
            ::waitpid(tracer, &status, 0);
            throw std::runtime_error("strace could not attach");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::faccessat(AT_FDCWD, kFrom, F_OK, 0);
    body();
    ::faccessat(AT_FDCWD, kTo, F_OK, 0);
    // strace detaches on SIGINT and writes out its log.
    ::kill(tracer, SIGINT);
    // The wait ensures that the log is complete before it is read.
    int status = 0;
    ::waitpid(tracer, &status, 0);
    std::istringstream in(files::readFile(log));
    ::unlink(log.c_str());
    std::vector<std::string> calls;
    bool inside = false;
    // The order of the tests keeps both marks out of the result: the lines open, from-mark, read,
    // to-mark give just read.
    for (std::string line; std::getline(in, line);) {
        if (line.find(kTo) != std::string::npos) return calls;
        if (inside) calls.push_back(line);
        if (line.find(kFrom) != std::string::npos) inside = true;
    }
    throw std::runtime_error("the strace log lacks its markers");
}

}  // namespace testkit
