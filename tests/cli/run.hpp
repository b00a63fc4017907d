// Runs the morlank tool as a script would: its own process, standard
// output, standard error and standard input each on a pipe, no controlling
// terminal, the environment given.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {

struct Result {
    std::string out, err;
    int status = -1;  // the exit status; -1 when it did not exit
    bool timedOut = false;
};

struct Options {
    std::map<std::string, std::optional<std::string>> env;  // set (a value) or unset (nullopt)
    std::string input;                                      // on standard input
    int timeoutSeconds = 30;
    // A local DISPLAY names an X display that answers (the runner listens
    // on one); false leaves it with no server behind it.
    bool displayAnswers = true;
    // WAYLAND_DISPLAY names a compositor socket that answers; otherwise it
    // is unset unless `env` sets it.
    bool waylandAnswers = false;
};

// The program of the tool (set by the build).
std::string program();

// Runs `morlank ARGS...`.
Result run(std::vector<std::string> const &args, Options const &options = {});

// Runs another program (argv[0] its path) the same way: a shell script
// that calls the tool, say.
Result runProgram(std::vector<std::string> const &argv, Options const &options = {});

// Starts `morlank ARGS...` in the background; its pid.  Standard output and
// standard error go to the files given.
int start(std::vector<std::string> const &args, Options const &options, std::string const &out,
          std::string const &err);
// Waits for a started tool; its status as a shell's $? shows it: the exit
// status, or 128 + the signal that ended it; -1 when it did not end in time.
int wait(int pid, int timeoutSeconds);

// The lines of a text, without their breaks.
std::vector<std::string> lines(std::string const &text);

}  // namespace clitest
