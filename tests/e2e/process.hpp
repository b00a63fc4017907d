// Starting and stopping the programs of an end-to-end test.  Every program
// gets a process group of its own, so that it can be ended together with
// whatever it started (a dialog started through "sh -c", an xterm's shell).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// Variables set (a value) or removed (nullopt) in one child only.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

struct Launch {
    std::vector<std::string> argv;  // argv[0] is looked up on the test's PATH
    EnvChanges env;
    std::string stdoutFile;  // "" = /dev/null
    std::string stderrFile;  // "" = /dev/null
    int keepFd = -1;         // a descriptor the child keeps open (Xvfb -displayfd)
};

// A started program; its destructor ends its whole process group.
class Process {
public:
    explicit Process(Launch const &launch);
    ~Process();
    Process(Process const &) = delete;
    Process &operator=(Process const &) = delete;

    pid_t pid() const { return pid_; }
    // True while the program has not ended (reaps it when it has).
    bool running();
    // Waits until it ends; its exit code, 128+signal, or nothing after the timeout.
    std::optional<int> wait(Millis timeout);
    // SIGTERM to the group, then SIGKILL to the group when it does not end soon.
    void stop();
    std::optional<int> exitCode() const { return exit_; }

private:
    pid_t pid_ = -1;
    std::optional<int> exit_;
};

struct RunResult {
    int exitCode = -1;  // 128+signal when killed by one
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs a short-lived helper (xdotool, dunstctl, tmux...) and collects its
// output; kills its group after the timeout.
RunResult run(std::vector<std::string> const &argv, Millis timeout = Millis(10000), EnvChanges const &env = {});

// Polls `ready` every `step` until it holds or the deadline passes.
bool waitUntil(std::function<bool()> const &ready, Millis timeout, Millis step = Millis(50));

// The program's full path on the system directories ("" when missing).
std::string systemProgram(std::string const &name);

}  // namespace e2e
