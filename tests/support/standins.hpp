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

private:
    std::string root_;
    int counter_ = 0;
};

using files::readFile;
using files::writeFile;
bool fileExists(std::string const &path);
// The names in a directory, "." and ".." left out (a canary check: a
// command that ran where it must not leaves something behind).
std::vector<std::string> directoryEntries(std::string const &dir);

}  // namespace testkit
