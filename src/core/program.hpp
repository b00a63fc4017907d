// Finding a program the way the shell does, and running one directly (no
// shell in between) with its standard output piped back.  The probes use
// these; dialog command lines still go through the shell (core/runner).
#pragma once

#include "core/process.hpp"

#include <optional>
#include <string>
#include <vector>

namespace gvx {

// What "command -v NAME" prints in the POSIX shell for a program name, its
// line feed left out, or nothing:
//  - a name holding a slash is taken as it is, when something exists there;
//  - otherwise each PATH entry in order is tried as "entry/NAME" (an empty
//    entry is the working directory and gives the bare NAME), and the first
//    regular file that is executable wins;
//  - without PATH the shell's own default list is searched.
std::optional<std::string> commandPath(char const *name);

// read(2), repeated while a signal handler of the caller interrupts it
// (one installed without SA_RESTART): the number of bytes, 0 at the end,
// -1 on another error.
long readRetrying(int fd, void *into, std::size_t size);

// Whether the caller needs the program's exit status.  A probe that needs
// only the first line does not wait for the program to end: it is reaped
// later, without blocking, by reapEndedPrograms.
enum class Status { Needed, NotNeeded };

struct ProgramAnswer {
    bool started = false;                  // the program could be found and started
    int startError = 0;                    // why it could not be started, when it was found
    std::optional<std::string> firstLine;  // at most 1023 bytes, its line feed kept
    // The wait status; nothing when the program never started, was not
    // waited for, or was reaped by someone else: a caller that ignores
    // SIGCHLD has its children reaped by the kernel, and a caller's own
    // SIGCHLD handler may reap any child with waitpid(-1, ...).
    std::optional<int> status;
    // The program had not printed its line, or not ended when its status
    // was needed, within the time-out: it was ended, and its answer is
    // no answer.
    bool timedOut = false;
};

// A probe's program answers in milliseconds; one that has not answered
// within this time is stuck (a display or a bus that does not answer it)
// and would hold the dialog for ever.
inline constexpr int kProbeProgramMs = 5000;

// Starts argv[0] (found as commandPath finds it; a script without a "#!"
// line runs in /bin/sh, as the shell would) with the remaining arguments
// and this process's environment, reads the first line it prints and closes
// the pipe; then waits for the program when its status is needed.
// Reading and waiting together last at most `timeoutMs`: a program still
// running then is ended (timedOut).  `added` holds "NAME=value" entries
// for variables the environment does not set, given to the program only.
ProgramAnswer runProgram(std::vector<std::string> const &argv, ErrorOutput error, Status status = Status::Needed,
                         std::vector<std::string> const &added = {}, int timeoutMs = kProbeProgramMs);

// The first line a program prints, as firstLineOf reads a command's (the
// program is not waited for).
std::optional<std::string> firstLineOfProgram(std::vector<std::string> const &argv, ErrorOutput error);

// A probe program that answers "usable" by printing nothing: true when it
// started, printed nothing and exited with status 0.  When its status was
// taken by someone else, printing nothing is the answer.
bool programPrintsNothingAndSucceeds(std::vector<std::string> const &argv, ErrorOutput error);

}  // namespace gvx
