/*
 * Runs a test body in a forked child and hands the parent what the body returned, what the child
 * printed and how it ended. The body's string travels over a pipe of its own, so printed text
 * cannot mix with it. One runner connects the child to pipes, the other to a pseudo-terminal that
 * a callback works from the parent. Both drain the child until its descriptors end or the deadline
 * passes, reap it, and let checkEnd record a test failure for an unexpected end.
 */
#include "support/scenario.hpp"

#include "support/displays.hpp"
#include "support/files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace testkit {
namespace {

using files::writeAll;

using Clock = std::chrono::steady_clock;

void applyEnvironment(Scenario const &scenario) {
    if (scenario.clearEnv) clearenv();
    for (auto const &[name, value] : scenario.env) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
}

// Reads everything from several descriptors until each reaches its end or
// the deadline passes; `onRead` gets the index and the bytes.
bool drain(std::vector<int> fds, Clock::time_point deadline,
           std::function<void(std::size_t, char const *, std::size_t)> const &onRead) {
    std::vector<bool> open(fds.size(), true);
    auto anyOpen = [&] {
        for (bool o : open)
            if (o) return true;
        return false;
    };
    while (anyOpen()) {
        // Worked out anew each round, so a child that keeps printing cannot push the deadline
        // back. A poll that times out leaves every revents at zero, and the next round returns
        // false.
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        std::vector<pollfd> polls;
        std::vector<std::size_t> index;
        for (std::size_t i = 0; i < fds.size(); ++i)
            if (open[i]) {
                polls.push_back({fds[i], POLLIN, 0});
                index.push_back(i);
            }
        int const ready = ::poll(polls.data(), polls.size(), static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        for (std::size_t k = 0; k < polls.size(); ++k) {
            if (!polls[k].revents) continue;
            char buffer[8192];
            ssize_t const n = ::read(polls[k].fd, buffer, sizeof buffer);
            // Linux reports EIO on a pseudo-terminal's controlling side once the child's side is
            // closed, so an error other than EINTR or EAGAIN counts as the end too.
            if (n > 0) onRead(index[k], buffer, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EINTR && errno != EAGAIN)) open[index[k]] = false;
        }
    }
    return true;
}

void waitChild(pid_t pid, bool kill, Outcome &outcome) {
    // The child leads a session of its own, so the negative pid also reaches processes it started
    // that stayed in its group. The second kill covers a child that has not yet got as far as
    // setsid.
    if (kill) ::kill(-pid, SIGKILL), ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// A scenario whose child crashed, was killed, ran out of time or exited with
// another code than the one expected fails here, whatever the test goes on
// to compare: an empty value from a dead child is never an answer.
void checkEnd(Scenario const &scenario, Outcome const &outcome) {
    bool exitAsExpected = outcome.exitCode == scenario.expectedExit;
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kLeakReportExit = 1;  // AddressSanitizer's exit code, which its leak report uses
    if (scenario.besideOtherThreads && outcome.exitCode == kLeakReportExit) exitAsExpected = true;
#endif
    // A killed child has exitCode -1, so the signal is tested too, or an expectedExit of -1 would
    // accept it. The timeout fails on its own below, as waitChild's SIGKILL would otherwise match
    // an expectedSignal of 9.
    bool const asExpected =
        scenario.expectedSignal ? outcome.signal == scenario.expectedSignal : !outcome.signal && exitAsExpected;
    if (outcome.timedOut || !asExpected)
        ADD_FAILURE() << "the scenario's child " << outcome.describe() << ", expected "
                      << (scenario.expectedSignal ? "signal " + std::to_string(scenario.expectedSignal)
                                                  : "exit " + std::to_string(scenario.expectedExit))
                      << "\nits output:\n" << outcome.output;
}

[[noreturn]] void finishChild(int valueFd, std::function<std::string()> const &body) {
    std::string const value = body();
    std::fflush(nullptr);
    // The value goes out before the exit handlers run, so a crash in one of them still leaves it
    // with the parent.
    writeAll(valueFd, value);
    ::close(valueFd);
    std::exit(0);  // runs the library's exit handlers
}

}  // namespace

std::string Outcome::describe() const {
    if (timedOut) return "ran out of time";
    if (signal) return "died of signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "exited " + std::to_string(exitCode);
}

std::string orNull(char const *text) { return text ? std::string(text) : std::string("(null)"); }

Outcome runScenario(Scenario const &given, std::function<std::string()> const &body) {
    Scenario scenario = given;
    AnsweringSession const displays(scenario.env, scenario.displayAnswers, scenario.waylandAnswers);
    int valuePipe[2], outPipe[2], inPipe[2];
    if (::pipe(valuePipe) || ::pipe(outPipe) || ::pipe(inPipe)) std::abort();
    // Text still buffered here would be copied by the fork and turn up again in the child's
    // captured output.
    std::fflush(nullptr);
    pid_t const pid = ::fork();
    if (pid == 0) {
        // A session of its own: a group to kill at the end, and no
        // controlling terminal, so that a prompt meant for a person can
        // never reach the terminal the tests were started from.
        ::setsid();
        ::close(valuePipe[0]);
        ::close(outPipe[0]);
        ::close(inPipe[1]);
        ::dup2(inPipe[0], 0);
        ::dup2(outPipe[1], 1);
        ::close(inPipe[0]);
        ::close(outPipe[1]);
        applyEnvironment(scenario);
        finishChild(valuePipe[1], body);
    }
    ::close(valuePipe[1]);
    ::close(outPipe[1]);
    ::close(inPipe[0]);
    // Input larger than the pipe holds could block the parent while the child waits for its output
    // to be read, so a thread feeds it, started after the fork.
    std::thread feeder([fd = inPipe[1], input = scenario.input] {
        ::signal(SIGPIPE, SIG_IGN);
        writeAll(fd, input);
        ::close(fd);
    });
    Outcome outcome;
    auto const deadline = Clock::now() + std::chrono::seconds(scenario.timeoutSeconds);
    bool const finished = drain({valuePipe[0], outPipe[0]}, deadline, [&](std::size_t i, char const *d, std::size_t n) {
        (i == 0 ? outcome.value : outcome.output).append(d, n);
    });
    outcome.timedOut = !finished;
    waitChild(pid, !finished, outcome);
    // Joined once the child is reaped: a feeder still blocked on a full pipe is released when the
    // child's reading end closes.
    feeder.join();
    checkEnd(scenario, outcome);
    ::close(valuePipe[0]);
    ::close(outPipe[0]);
    return outcome;
}

void Terminal::pump(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) > 0) {
        char buffer[4096];
        ssize_t const n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) screen_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool Terminal::waitFor(std::string const &text, int timeoutMs) {
    auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The whole screen since the start is searched, so text that appeared earlier matches at once;
    // waiting for a second prompt needs different text.
    while (screen_.find(text) == std::string::npos) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pump(static_cast<int>(left < 50 ? left : 50));
    }
    return true;
}

void Terminal::type(std::string const &bytes) { writeAll(fd_, bytes); }

bool Terminal::echoes() const {
    struct termios t {};
    return ::tcgetattr(fd_, &t) == 0 && (t.c_lflag & ECHO) != 0;
}

void Terminal::endOfInput() {
    struct termios t {};
    ::tcgetattr(fd_, &t);
    // A disabled EOF character is zero on Linux, and a failed query leaves zero too; both fall
    // back to Ctrl-D. In line mode it ends the input only at the start of a line.
    type(std::string(1, static_cast<char>(t.c_cc[VEOF] ? t.c_cc[VEOF] : 4)));
}

Outcome runOnTerminal(Scenario const &given, std::function<std::string()> const &body,
                      std::function<void(Terminal &)> const &drive) {
    Scenario scenario = given;
    AnsweringSession const displays(scenario.env, scenario.displayAnswers, scenario.waylandAnswers);
    int valuePipe[2];
    if (::pipe(valuePipe)) std::abort();
    std::fflush(nullptr);
    int master = -1;
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    // The child gets the terminal as its error output too, so error text lands on the screen,
    // unlike in runScenario.
    pid_t const pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        ::close(valuePipe[0]);
        applyEnvironment(scenario);
        finishChild(valuePipe[1], body);
    }
    ::close(valuePipe[1]);
    Terminal terminal(master);
    drive(terminal);
    Outcome outcome;
    // The clock starts after drive returns, so the waits in drive do not use up timeoutSeconds.
    auto const deadline = Clock::now() + std::chrono::seconds(scenario.timeoutSeconds);
    bool const finished = drain({valuePipe[0], master}, deadline, [&](std::size_t i, char const *d, std::size_t n) {
        if (i == 0) outcome.value.append(d, n);
        else terminal.screen_.append(d, n);
    });
    outcome.output = terminal.screen_;
    outcome.timedOut = !finished;
    waitChild(pid, !finished, outcome);
    ::close(valuePipe[0]);
    ::close(master);
    checkEnd(scenario, outcome);
    return outcome;
}

}  // namespace testkit
