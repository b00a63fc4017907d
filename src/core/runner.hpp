// Running one command line through the shell and reading what it prints.
#pragma once

#include "core/process.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gvx {

// The last line that is not empty of a stream read in pieces, at most
// kKept bytes of it (its end when it is longer): bounded memory whatever
// the stream's length.
class ErrorTail {
public:
    static constexpr std::size_t kKept = 512;
    void append(char const *from, std::size_t n);
    // The last line that is not empty (the unfinished one, once it holds
    // more than blanks), without its line feed.
    std::string const &line() const { return open_.find_first_not_of(" \t\r") != std::string::npos ? open_ : last_; }

private:
    std::string last_;  // the last complete line that is not empty
    std::string open_;  // the line still coming
};

// A shell command ("/bin/sh -c") whose standard output is piped back, as
// popen's mode "r" would, but started as core/process starts every program
// (it gets the standard descriptors and nothing else of the caller's).
// Closing waits for the command to end; the destructor closes.  The pipe is
// read with read(2), not stdio: a read that a signal handler of the caller
// interrupts (installed without SA_RESTART, a timer for instance) is
// repeated, where stdio would report the end of the output and lose the
// answer still to come.
//
// With `input`, the command's standard input is a pipe that the library
// fills with those bytes while it reads the output, then closes; the bytes
// must stay valid for the life of the Pipe.  Without, the command reads the
// caller's standard input.
//
// With `errors`, the command's standard error and its descriptor 4 (where
// its line sends the error output it silences) are pipes read along with
// the output: what comes on standard error is passed on to this process's
// standard error as it comes (as if the command wrote there itself), what
// comes on descriptor 4 goes no further, and the last line of either that
// is not empty is kept (errorLine).  Without, the command writes to this
// process's standard error and its descriptor 4 is /dev/null.
//
// With a `cancel` descriptor, the reads wait on it beside the output: once
// it is readable the command is ended (Child::end), its program and their
// children with it, and the output reads as ended.  A command whose cancel
// descriptor is readable before it starts is never started.
class Pipe {
public:
    explicit Pipe(std::string const &command, std::optional<std::string_view> input = std::nullopt,
                  bool errors = false, ProcessGroup group = ProcessGroup::Caller, int cancel = -1);
    ~Pipe();
    Pipe(Pipe const &) = delete;
    Pipe &operator=(Pipe const &) = delete;

    bool started() const { return child_.started(); }
    // Why the command could not be started (see Child::startError).
    int startError() const { return child_.startError(); }
    // Reads one line of at most size-1 bytes, as fgets does: through its
    // line feed, or size-1 bytes, or what came before the end; the text
    // stops at a NUL byte.  False when nothing came.
    bool readLine(std::string &line, std::size_t size);
    // Reads up to n bytes, as fread does; fewer only at the end.
    std::size_t read(char *into, std::size_t n);
    // Waits for the command; returns its wait status, -1 if never started
    // (or reaped by someone else).
    int close();
    // The last line that was not empty among what the command wrote to
    // its standard error and descriptor 4 (complete once closed).
    std::string const &errorLine() const { return errorTail_.line(); }
    // True when the cancel descriptor ended the command or kept it from
    // starting.
    bool cancelled() const { return cancelled_; }

private:
    // Appends what the next read brings to pending_; false at the end.
    bool fill();
    // Reads what comes next into `into`, feeding the standard input
    // meanwhile; the number of bytes, 0 at the end.
    std::size_t readSome(char *into, std::size_t size);
    // Writes what the command's standard input can take now.
    void feed();

    // Reads what is waiting on the error pipe `fd` (quiet: descriptor 4):
    // the number of bytes; 0 at its end, when it is closed; below 0 when
    // nothing waits (EAGAIN).
    long takeErrors(int fd, bool quiet);
    // After the output's end: reads the error pipes until the command has
    // ended, then what it left in them.
    void drainErrors();

    Child child_;
    std::string_view input_;  // not yet written to the command
    std::string pending_;     // read from the pipe, not yet handed out
    bool forwardErrors_ = false;  // this process has a standard error to pass them on to
    ErrorTail errorTail_;
    std::optional<int> status_;
    bool closed_ = false;
    int cancel_ = -1;
    bool cancelled_ = false;
};

// Prints "lDialogString: <command>" when gulvex_verbose is set.
void traceCommand(std::string const &command);

struct LastLine {
    bool started = false;  // the shell could be started
    bool cancelled = false;  // the call was cancelled: the command was ended or never started
    int startError = 0;    // why not (see Child::startError)
    std::string text;      // the last line printed, its final line feed removed
    bool cut = false;      // that line was longer than one read and is only its tail
    bool afterLines = false;  // whole lines came before it
    // Everything printed, its final line feed removed, when that is at
    // most kWholeKept bytes (wholeKept); empty otherwise.
    std::string whole;
    bool wholeKept = false;
    static constexpr std::size_t kWholeKept = 8192;
    int status = -1;        // the shell's wait status; -1 when not known
    std::string errorLine;  // see Pipe::errorLine
};

// The dialogs' runs below read the command's error output (see Pipe).
//
// Traces, runs, reads the output in reads of at most readSize-1 bytes (each
// replacing the one before) until the end, closes.  `input`, when given, is
// the command's standard input (see Pipe).  The command runs in `group`
// and is ended by this thread's cancel descriptor (core/cancel.hpp).
LastLine runForLastLine(std::string const &command, std::size_t readSize,
                        std::optional<std::string_view> input = std::nullopt,
                        ProcessGroup group = ProcessGroup::Caller);

struct WholeOutput {
    bool started = false;   // the shell could be started
    int startError = 0;     // why not (see Child::startError)
    int status = -1;        // the shell's wait status; -1 when not known
    std::string errorLine;  // see Pipe::errorLine
    std::size_t length = 0;  // bytes read into the block, which is terminated after them
    bool overflow = false;   // more was printed than the block holds
    bool cancelled = false;  // as LastLine::cancelled
};

// Traces, runs and reads everything the command prints into `block`, at
// most size-1 bytes (size is at least 1), then closes: closing makes a
// writer that still has more stop.  Group and cancel as runForLastLine.
WholeOutput runForWholeOutput(std::string const &command, char *block, std::size_t size,
                              ProcessGroup group = ProcessGroup::Caller);

// Traces, runs and closes at once without reading; true when it started.
bool runWithoutReading(std::string const &command);

// A probe's question: runs untraced and returns the first line printed
// (at most 1023 bytes, final line feed kept), or nothing.
std::optional<std::string> firstLineOf(std::string const &command);

}  // namespace gvx
