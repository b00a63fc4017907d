// Stand-in programs on a restricted PATH.  Each stand-in records every
// argument exactly as the shell handed it over, then answers with scripted
// output and exit status.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/files.hpp"

namespace testkit {

struct Reply {
    std::string out;        // written on standard output
    int status = 0;         // exit status
    std::string err;        // written on standard error
    std::string whenFirst;  // answer only when the first argument equals this ("" = any)
    std::string script;     // extra shell lines run before answering (may use $1...)
};

struct Call {
    std::string program;
    std::vector<std::string> args;
    // False while the program is still writing its record (a program in
    // the background may be read half-way).
    bool complete = false;
    std::string joined() const;  // the arguments joined by single blanks
};

// Reads a log whose fields each end with a NUL byte (the stand-ins' calls,
// the fake tkinter's records), one field at a time.
class NulFields {
public:
    explicit NulFields(std::string text) : text_(std::move(text)) {}
    // The next field; false once no whole field is left.
    bool next(std::string &field) {
        std::size_t const end = text_.find('\0', pos_);
        if (end == std::string::npos) return false;
        field = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// What a command line run by StandIns::runShell did.
struct ShellRun {
    std::string out;  // its standard output
    std::string err;  // its error output
    int status = -1;  // its exit status (-1: it did not end normally)
};

class StandIns {
public:
    StandIns();
    ~StandIns();
    StandIns(StandIns const &) = delete;
    StandIns &operator=(StandIns const &) = delete;

    // A stand-in named `program`; its replies are tried in order.
    StandIns &add(std::string const &program, std::vector<Reply> replies = {Reply{}});
    // A link to a real program of this machine, found in the system's own
    // folders (/usr/bin, /bin, /usr/sbin, /sbin), whatever PATH says.
    StandIns &real(std::string const &program);

    // The PATH holding the stand-ins and the basic utilities only.
    std::string path() const;
    std::string const &root() const { return root_; }
    // Every call recorded so far, in order.
    std::vector<Call> calls() const;
    std::vector<Call> callsOf(std::string const &program) const;
    // Marks the start of case `index` in the log (from a scenario body), so
    // that the calls of many cases in one process can be told apart:
    // callsByCase hands back the calls after each mark, case i at index i.
    void markCase(std::size_t index) const;
    std::vector<std::vector<Call>> callsByCase(std::size_t cases) const;
    // A file of the stand-ins' scratch area.
    std::string file(std::string const &name) const { return root_ + "/" + name; }

    // Runs one command line with /bin/sh on this PATH, in a fresh process
    // whose controlling terminal is one of its own (so that the curses
    // commands' redirections to /dev/tty work as they do for a person).  Its
    // standard input holds `input` (nothing by default), its standard and
    // error output go to files.  The calls it made are then in calls().
    ShellRun runShell(std::string const &commandLine, std::string const &input = "") const;

private:
    std::string root_;
    int counter_ = 0;
};

// The arguments `program` received, exactly as the shell handed them over,
// when /bin/sh ran `commandLine` on a PATH of the basic utilities and a
// stand-in of that program answering with `reply`.  A command that called
// it more than once hands back its first call; one that never called it
// gives {"(not called)"}.
std::vector<std::string> argvOf(std::string const &commandLine, std::string const &program, Reply const &reply = {});
// The same on stand-ins set up by the caller (others beside the program):
// the first call this command line made.
std::vector<std::string> argvOf(StandIns const &standIns, std::string const &commandLine, std::string const &program);
// The arguments `program` received, and what it saw besides them: `looks`
// is a shell command run inside the stand-in ("cat" for its standard input,
// "echo \"$VAR\"" for a variable), whose output is kept.
struct CallReceived {
    std::vector<std::string> argv;
    std::string seen;
};
CallReceived receivedBy(std::string const &commandLine, std::string const &program, std::string const &looks);

using files::readFile;
using files::writeFile;
using files::workingDirectory;
using files::writeAll;
bool fileExists(std::string const &path);
// The names in a directory, "." and ".." left out (a canary check: a
// command that ran where it must not leaves something behind).
std::vector<std::string> directoryEntries(std::string const &dir);

}  // namespace testkit
