/*
 * Runs programs as child processes under a controlled display environment and reports their output
 * and exit status. The blocking path builds the environment, forks, feeds stdin from a thread and
 * polls stdout and stderr until both end or the deadline passes. The background path sends output
 * to files and returns a pid, which the caller later hands to the waiting function to be reaped.
 * Both paths share one pair of fake displays and the same exec step, so display setup must come
 * before the fork.
 */
#include "cli/run.hpp"

#include "support/displays.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace clitest {
namespace {

using Clock = std::chrono::steady_clock;

// The displays the tool's runs find answering: one of each kind for the
// test's process, their queues emptied before each run.
std::map<std::string, std::optional<std::string>> answering(Options const &options) {
    // Static, so the displays start on the first call and later runs reuse them.
    static testkit::FakeDisplay const x = testkit::FakeDisplay::x();
    static testkit::FakeDisplay const wayland = testkit::FakeDisplay::wayland();
    x.drain();
    wayland.drain();
    std::map<std::string, std::optional<std::string>> env = options.env;
    auto const display = env.find("DISPLAY");
    // An absent or unset DISPLAY is left alone; otherwise only its display number is replaced by
    // the fake's, taken from the name without its first character.
    if (options.displayAnswers && display != env.end() && display->second)
        if (std::optional<std::string> const name = testkit::withDisplayNumber(*display->second, x.name().substr(1)))
            display->second = *name;
    // An empty optional means "unset in the child", so a WAYLAND_DISPLAY inherited from the
    // surrounding session doesn't reach the tool unless the caller named it.
    if (options.waylandAnswers) env["WAYLAND_DISPLAY"] = wayland.name();
    else if (!env.count("WAYLAND_DISPLAY")) env["WAYLAND_DISPLAY"] = std::nullopt;
    return env;
}

// `env` is made in the parent (answering), where the displays live.
[[noreturn]] void execProgram(std::vector<std::string> const &command,
                              std::map<std::string, std::optional<std::string>> const &env) {
    ::setsid();  // no controlling terminal
    for (auto const &[name, value] : env) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    // The pointers borrow from `command`, which must hold at least the program path. execv does no
    // PATH search, and a failed exec shows up as exit status 127.
    std::vector<char *> argv;
    for (std::string const &a : command) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

std::vector<std::string> toolCommand(std::vector<std::string> const &args) {
    std::vector<std::string> command{program()};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// Death by signal has no exit code and becomes -1.
int statusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

std::string program() { return MORLANK_PROGRAM; }

Result run(std::vector<std::string> const &args, Options const &options) {
    return runProgram(toolCommand(args), options);
}

Result runProgram(std::vector<std::string> const &command, Options const &options) {
    auto const env = answering(options);  // before the pipes: the displays' processes hold none of them
    int out[2], err[2], in[2];
    if (::pipe(out) || ::pipe(err) || ::pipe(in)) std::abort();
    pid_t const pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // The child must drop its copy of in[1] in particular: while it held that write end, its
        // own stdin would never reach end of file.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        execProgram(command, env);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Writing from a separate thread avoids a deadlock when the input overfills the pipe while the
    // child is itself blocked on output nobody reads. With SIGPIPE ignored, a child that stops
    // reading early makes write fail and ends the loop.
    std::thread feeder([fd = in[1], input = options.input] {
        ::signal(SIGPIPE, SIG_IGN);
        for (std::size_t done = 0; done < input.size();) {
            ssize_t const n = ::write(fd, input.data() + done, input.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    Result r;
    auto const deadline = Clock::now() + std::chrono::seconds(options.timeoutSeconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The remainder is cut to whole milliseconds, so 0.5 ms left already counts as timed out.
        if (left <= 0) {
            // setsid in the child makes its pid the group id too, so the negative pid also reaches
            // descendants still in that group. The plain kill covers a child that hasn't got as
            // far as setsid.
            r.timedOut = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // poll skips negative descriptors, which is how a finished stream is retired. Any
            // event leads to a read, since a hang-up may arrive without POLLIN and the read then
            // returns 0.
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char buffer[4096];
            ssize_t const n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) (i == 0 ? r.out : r.err).append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR) fds[i].fd = -1, --open;
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A timeout and a signal death both give -1; timedOut tells them apart.
    r.status = r.timedOut ? -1 : statusOf(status);
    feeder.join();
    ::close(out[0]);
    ::close(err[0]);
    return r;
}

// Stdin is /dev/null, and options.input and options.timeoutSeconds are not used here.
int start(std::vector<std::string> const &args, Options const &options, std::string const &out,
          std::string const &err) {
    auto const env = answering(options);
    pid_t const pid = ::fork();
    if (pid == 0) {
        int const o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int const e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int const n = ::open("/dev/null", O_RDONLY);
        ::dup2(n, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        execProgram(toolCommand(args), env);
    }
    return pid;
}

int wait(int pid, int timeoutSeconds) {
    auto const deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        pid_t const done = ::waitpid(pid, &status, WNOHANG);
        // Signal deaths follow the shell convention, so SIGTERM (15) gives 143 and -1 is left to
        // mean a timeout.
        if (done == pid) return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : statusOf(status);
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A final newline adds no empty entry, but inner blank lines are kept: "a\n\nb\n" gives "a", "",
// "b", and empty text gives no lines.
std::vector<std::string> lines(std::string const &text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace clitest
