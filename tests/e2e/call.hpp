// One library call made by the e2e_call program in a fresh process, while
// the test drives the dialog it shows.  What it reports, and how it ended,
// lets a test tell a dialog program that never came up (a start failure)
// from one that came up and gave a wrong answer.
#pragma once

#include "process.hpp"
#include "session.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// The call's arguments for e2e_call after its options, for example
// {"messageBox", "Title", "Text", "yesno", "info", "1"}.
using CallArgs = std::vector<std::string>;

struct CallOptions {
    EnvChanges env;                               // for the call's process (PATH above all)
    std::map<std::string, int> settings;          // gulvex_setGlobalInt before the call
    bool query = true;                            // report the backend word first
    std::string inputFirst;                       // title of an input box asked before the call ("" = none)
    std::string workingDirectory;                 // of the call's process ("" = the test's)
};

// The e2e_call command line (for a terminal multiplexer to run).
std::vector<std::string> callCommand(CallArgs const &args, CallOptions const &options, std::string const &resultFile);

struct CallReport {
    std::map<std::string, std::string> values;  // backend=..., result=..., probe names
    std::optional<int> exitCode;                // nothing while still running
    std::string output;                         // what the call printed (the library's standard output)
    std::string errors;                         // its standard error, with that of the dialog program
    std::string value(std::string const &key) const {
        auto it = values.find(key);
        return it == values.end() ? "(none)" : it->second;
    }
    // A short text for failure messages.
    std::string describe() const;
};

// Reads a report file of e2e_call (name=value lines).
std::map<std::string, std::string> readReport(std::string const &file);

class Call {
public:
    Call(Session &session, CallArgs const &args, CallOptions const &options = {});
    bool running() { return process_->running(); }
    // Waits for the call to end and returns its report.
    CallReport finish(Millis timeout = Millis(20000));
    // The report so far, without waiting.
    CallReport report();

private:
    Session &session_;
    std::string base_;
    std::unique_ptr<Process> process_;
};

}  // namespace e2e
