// The one way the library starts a process: the probes' direct starts, the
// dialogs' shell lines, the command a signal handler runs and the answer
// folder's watchdog all come through here, so what a process gets from the
// caller's is decided in one place.  Every process the library starts comes
// from this module.
//
// A started program gets exactly these descriptors:
//   0  the caller's standard input, or a pipe the library writes, or
//      /dev/null when the caller has closed its own;
//   1  a pipe the library reads;
//   2  the caller's standard error (/dev/null when closed), /dev/null, or
//      the output pipe;
//   3  the write end of the answer folder's watchdog, when there is one
//      (the watchdog waits until every program that may still write an
//      answer has ended);
//   4  when asked for, where a dialog's command line sends the error
//      output it silences ("2>&4"): /dev/null, or a pipe the library reads
//      and keeps to itself.
// Nothing else of the caller's is handed on: a secret file, a listening
// socket or a pipe the caller left without close-on-exec stays in the
// caller, and a program left running in the background holds none of them.
// A program gets the caller's handlers reset to the default action (as exec
// resets them; what the caller ignores stays ignored) and the signal mask
// described at ProgramSignalMask.  A detached task (startDetached) gets the
// same signals, and of descriptors only /dev/null as 0, 1 and 2 and those it
// is given.
#pragma once

#include <chrono>
#include <cstddef>
#include <csignal>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace gvx {

// Where a started program's standard error goes.
enum class ErrorOutput {
    Inherited,  // this process's standard error
    Discarded,  // /dev/null ("2>/dev/null")
    WithOutput,  // into the pipe, with standard output ("2>&1")
    Piped        // a pipe of its own, which the library reads (Child::errors)
};

// What descriptor 4 of a started program is (see the header comment).
enum class QuietErrors {
    Closed,     // not open
    Discarded,  // /dev/null
    Piped       // a pipe the library reads (Child::quietErrors)
};

// The descriptor a command line redirects the error output it silences to.
inline constexpr int kQuietErrorDescriptor = 4;

// Where a started program's standard input comes from.
enum class InputFrom {
    Inherited,  // this process's standard input
    Pipe        // a pipe whose write end the library holds (Child::input)
};

// The process group a started program runs in.
enum class ProcessGroup {
    Caller,  // the caller's (a line that runs on the caller's terminal stays in
             // its foreground group: in a group of its own, reading the
             // terminal would stop it with SIGTTIN)
    Own      // a group of its own, led by the program, which end() ends whole
};

struct ChildOptions {
    ErrorOutput error = ErrorOutput::Inherited;
    InputFrom input = InputFrom::Inherited;
    QuietErrors quiet = QuietErrors::Closed;
    ProcessGroup group = ProcessGroup::Caller;
    // "NAME=value" texts; null for this process's environment.
    char *const *environment = nullptr;
};

// The signal mask the programs and detached tasks started on this thread
// get, for its lifetime: a thread of the library that blocks every asynchronous signal
// for itself starts its programs with the mask of the thread it stands in
// for.  Without one a program gets the mask of the thread that starts it.
class ProgramSignalMask {
public:
    explicit ProgramSignalMask(sigset_t const &mask);
    ~ProgramSignalMask();
    ProgramSignalMask(ProgramSignalMask const &) = delete;
    ProgramSignalMask &operator=(ProgramSignalMask const &) = delete;

private:
    sigset_t const *before_;
};

// True for a start that failed for want of a passing resource (descriptors,
// processes, memory): trying again later may work, so such a failure is no
// answer about the program.
bool passingShortage(int errorNumber);

using Deadline = std::chrono::steady_clock::time_point;

// A started program and the library's ends of its pipes.  Destroying it
// closes the pipes and waits for the program.
class Child {
public:
    Child() = default;
    ~Child();
    Child(Child &&other) noexcept;
    Child &operator=(Child &&other) noexcept;
    Child(Child const &) = delete;
    Child &operator=(Child const &) = delete;

    // Starts the program at `path` (no PATH search) with `argv`.  A script
    // without a "#!" line runs in /bin/sh, as the shell would run it.
    static Child start(std::string const &path, std::vector<std::string> const &argv, ChildOptions const &options);
    // Starts "/bin/sh -c LINE".
    static Child shell(std::string const &line, ChildOptions const &options);

    bool started() const { return pid_ > 0; }
    // The error number of a start that failed (EMFILE, EAGAIN, E2BIG, ...).
    int startError() const { return error_; }
    pid_t pid() const { return pid_; }
    int output() const { return output_; }  // read end of its standard output
    int input() const { return input_; }    // write end of its standard input, or -1
    int errors() const { return errors_; }  // read end of its standard error (Piped), or -1
    int quietErrors() const { return quiet_; }  // read end of its descriptor 4 (Piped), or -1

    void closeOutput();
    void closeInput();
    void closeErrors();  // both error pipes
    void closeError();
    void closeQuietErrors();
    // Closes the output and input pipes and waits for the program, leaving
    // the error pipes open so that what the program wrote there before it
    // ended can still be read.  Its wait status, as wait's.
    std::optional<int> waitLeavingErrors();
    // Closes every pipe and waits for the program.  Its wait status; nothing
    // when it never started or was reaped by someone else (a caller that
    // ignores SIGCHLD, or reaps every child in its own handler).
    std::optional<int> wait();
    // Ends the program and every program it started, then waits for it:
    // SIGTERM to each, SIGKILL to whatever still runs after a short grace.
    // In its own group the group is signalled (the group cannot be taken by
    // another process before the program is reaped); in the caller's group
    // its descendants are found in /proc before the first signal.  Its wait
    // status, as wait() gives it.
    std::optional<int> end();
    // Gives up the program without waiting: it is reaped later by
    // reapEndedPrograms (the probes that need only a first line).
    void release();

    // The bounded reading and waiting of a probe's program: each waits at
    // most until `deadline` and sets `timedOut` when the deadline came
    // first.  The first line of the program's output, read as fgets reads
    // one into 1024 bytes: through its line feed, the first 1023 bytes, or
    // what came before the end; nothing when nothing came (or in time).
    std::optional<std::string> firstLine(Deadline deadline, bool &timedOut);
    // Waits for the program; one that still runs at the deadline is ended
    // as end() ends it.  Its wait status, as wait() gives it; nothing after
    // a time-out.
    std::optional<int> waitUntil(Deadline deadline, bool &timedOut);

private:
    pid_t pid_ = -1;
    int error_ = 0;
    int output_ = -1;
    int input_ = -1;
    int errors_ = -1;
    int quiet_ = -1;
    bool ownGroup_ = false;
};

// A function run in a detached task's process (startDetached).  That
// process is forked from one that may have other threads: the function may
// use only async-signal-safe calls (nothing allocated, no lock taken), and
// the process ends with status 0 when it returns.
using DetachedTask = void (*)(void *context);

// The number a detached task's first descriptor has in its process; the
// others follow it in the order given.
inline constexpr int kFirstTaskDescriptor = 3;
inline constexpr std::size_t kMaxTaskDescriptors = 4;

// Runs `task(context)` in a process that outlives the caller, the caller's
// exit or kill included.  The process is in a session of its own, which it
// does not lead (no terminal's interrupt or hangup reaches it, and it can
// never get a controlling terminal), and it is no child of the caller's:
// the caller neither waits for it nor is told when it ends (unless the
// caller has made itself a subreaper, which then adopts it).  It holds
// exactly these descriptors: /dev/null as 0, 1 and 2, and the `count`
// descriptors of `keep` as kFirstTaskDescriptor, kFirstTaskDescriptor + 1,
// ... in that order (at most kMaxTaskDescriptors); nothing else of the
// caller's.  Its signals are a program's (see the header comment).  The
// memory `context` points to is the task's own copy of the caller's.  False,
// with errno set, when it could not be started.
bool startDetached(DetachedTask task, void *context, int const keep[], std::size_t count);

// Runs "/bin/sh -c LINE" from a signal handler, and waits for it: only
// async-signal-safe calls, nothing allocated.  The program's standard
// output goes to /dev/null; it gets the caller's standard input and error
// (/dev/null where closed) and nothing else of the caller's descriptors,
// its handlers as a program's, and the mask of the handler that runs it
// (the handler's signal stays blocked: the command is not cut short by a
// second one).  Its wait status, or -1 when it could not be started or was
// reaped by someone else.
int runFromSignalHandler(char const *line);

// Reaps, without waiting, the programs released since that have ended.
void reapEndedPrograms();

// The number of starts that failed for a passing shortage so far.  A probe
// whose question saw this number grow keeps no answer.
unsigned long passingShortages();

}  // namespace gvx
