// Running one command line through the shell and reading what it prints.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace gvx {

// A shell command whose standard output is piped back (popen mode "r").
// Closing waits for the command to end; the destructor closes.  The pipe is
// read with read(2), not stdio: a read that a signal handler of the caller
// interrupts (installed without SA_RESTART, a timer for instance) is
// repeated, where stdio would report the end of the output and lose the
// answer still to come.
class Pipe {
public:
    explicit Pipe(std::string const &command);
    ~Pipe();
    Pipe(Pipe const &) = delete;
    Pipe &operator=(Pipe const &) = delete;

    bool started() const { return file_ != nullptr; }
    // Reads one line of at most size-1 bytes, as fgets does: through its
    // line feed, or size-1 bytes, or what came before the end; the text
    // stops at a NUL byte.  False when nothing came.
    bool readLine(std::string &line, std::size_t size);
    // Reads up to n bytes, as fread does; fewer only at the end.
    std::size_t read(char *into, std::size_t n);
    // Waits for the command; returns its wait status, -1 if never started.
    int close();

private:
    // Appends what the next read brings to pending_; false at the end.
    bool fill();

    std::FILE *file_;
    std::string pending_;  // read from the pipe, not yet handed out
};

// Prints "lDialogString: <command>" when gulvex_verbose is set.
void traceCommand(std::string const &command);

struct LastLine {
    bool started = false;  // the shell could be started
    std::string text;      // the last line printed, its final line feed removed
    bool cut = false;      // that line was longer than one read and is only its tail
    bool afterLines = false;  // whole lines came before it
    // Everything printed, its final line feed removed, when that is at
    // most kWholeKept bytes (wholeKept); empty otherwise.
    std::string whole;
    bool wholeKept = false;
    static constexpr std::size_t kWholeKept = 8192;
};

// Traces, runs, reads the output in reads of at most readSize-1 bytes (each
// replacing the one before) until the end, closes.
LastLine runForLastLine(std::string const &command, std::size_t readSize);

struct WholeOutput {
    bool started = false;   // the shell could be started
    std::size_t length = 0;  // bytes read into the block, which is terminated after them
    bool overflow = false;   // more was printed than the block holds
};

// Traces, runs and reads everything the command prints into `block`, at
// most size-1 bytes (size is at least 1), then closes: closing makes a
// writer that still has more stop.
WholeOutput runForWholeOutput(std::string const &command, char *block, std::size_t size);

// Traces, runs and closes at once without reading; true when it started.
bool runWithoutReading(std::string const &command);

// A probe's question: runs untraced and returns the first line printed
// (at most 1023 bytes, final line feed kept), or nothing.
std::optional<std::string> firstLineOf(std::string const &command);

}  // namespace gvx
