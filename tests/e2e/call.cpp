/*
 * Runs one library call through the e2e_call program and gathers what it left behind. The process
 * gets its own report, standard output and standard error files, which share one base path. A
 * report can be read from them at any moment; finishing waits first, takes that same snapshot and
 * then stops the process.
 */
#include "call.hpp"

#include "support/standins.hpp"

#include <atomic>
#include <sstream>

namespace e2e {

// The options go ahead of args because e2e_call stops reading options at the first word without a
// leading "--". options.env is not part of the command, so whoever starts it must pass the
// environment separately.
std::vector<std::string> callCommand(CallArgs const &args, CallOptions const &options, std::string const &resultFile) {
    std::vector<std::string> argv{E2E_CALL_PROGRAM, "--result", resultFile};
    for (auto const &[name, value] : options.settings) {
        argv.push_back("--set");
        argv.push_back(name + "=" + std::to_string(value));
    }
    if (options.query) argv.push_back("--query");
    if (!options.inputFirst.empty()) {
        argv.push_back("--input-first");
        argv.push_back(options.inputFirst);
    }
    if (!options.workingDirectory.empty()) {
        argv.push_back("--cd");
        argv.push_back(options.workingDirectory);
    }
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::map<std::string, std::string> readReport(std::string const &file) {
    std::map<std::string, std::string> values;
    std::istringstream lines(testkit::readFile(file));
    for (std::string line; std::getline(lines, line);) {
        // The first '=' splits the line, so "result=a=b" gives the value "a=b". A line without one
        // is skipped, and a repeated name keeps its last value.
        std::size_t const eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

std::string CallReport::describe() const {
    std::ostringstream s;
    s << "call " << (exitCode ? "exited " + std::to_string(*exitCode) : std::string("still running"));
    for (auto const &[k, v] : values) s << ", " << k << "=" << v;
    if (!output.empty()) s << "\n--- its standard output:\n" << output;
    if (!errors.empty()) s << "\n--- its standard error:\n" << errors;
    return s.str();
}

Call::Call(Session &session, CallArgs const &args, CallOptions const &options) : session_(session) {
    static std::atomic<int> counter{0};
    // The number keeps calls of one session, a retry among them, from reading each other's files.
    base_ = session.file("call" + std::to_string(++counter));
    Launch launch{callCommand(args, options, base_ + ".report"), options.env, base_ + ".out", base_ + ".err", -1};
    process_ = std::make_unique<Process>(launch);
}

CallReport Call::report() {
    CallReport r;
    r.values = readReport(base_ + ".report");
    r.output = testkit::readFile(base_ + ".out");
    r.errors = testkit::readFile(base_ + ".err");
    if (!process_->running()) r.exitCode = process_->exitCode();
    return r;
}

CallReport Call::finish(Millis timeout) {
    process_->wait(timeout);
    // Taken before stop(), so a call still running after the timeout has no exitCode, which
    // showAndAnswer takes as not ended.
    CallReport r = report();
    process_->stop();  // what the call left behind goes with it
    return r;
}

}  // namespace e2e
