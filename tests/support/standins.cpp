#include "support/standins.hpp"

#include "support/scenario.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testkit {
namespace {

// What the shell commands of the library and the stand-ins need.
constexpr char const *kBasics[] = {"sh",    "cat",   "rm",    "head",  "grep",    "stty",     "clear",
                                   "sleep", "kill",  "cut",   "ps",    "test",    "echo",     "printf",
                                   "env",   "tr",    "sed",   "ls",    "mkdir",   "touch",    "true",
                                   "false", "tty",   "id",    "wc",    "dirname", "basename", "readlink"};

// The machine's own program of that name, looked up in the system's
// folders only: never what an inherited PATH finds first (a version
// manager's shim, a wrapper in the user's folders).
std::string which(std::string const &program) {
    for (char const *dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
        std::string const candidate = std::string(dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

}  // namespace

std::string Call::joined() const {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) out += (i ? " " : "") + args[i];
    return out;
}

bool fileExists(std::string const &path) {
    struct stat s {};
    return ::lstat(path.c_str(), &s) == 0;
}

std::vector<std::string> directoryEntries(std::string const &dir) {
    std::vector<std::string> out;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (dirent *e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
        ::closedir(d);
    }
    return out;
}

StandIns::StandIns() {
    char const *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/standins-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    root_ = pattern;
    ::mkdir((root_ + "/bin").c_str(), 0755);
    ::mkdir((root_ + "/base").c_str(), 0755);
    for (char const *basic : kBasics) {
        std::string const target = which(basic);
        if (!target.empty()) ::symlink(target.c_str(), (root_ + "/base/" + basic).c_str());
    }
}

StandIns::~StandIns() {
    std::string const command = "rm -rf '" + root_ + "'";
    if (std::system(command.c_str()) != 0) {}
}

StandIns &StandIns::add(std::string const &program, std::vector<Reply> replies) {
    // The shell's printf repeats its format for each argument: prog a 'b c' is logged as CALL,
    // prog, a, b c and END, each ended by a NUL, so blanks and line breaks inside an argument
    // survive.
    std::ostringstream script;
    // One printf for the whole record, so that it usually lands in one write:
    // in a shell without a built-in printf, a printf per piece would be a
    // write each, and a stand-in running beside it (one started in the
    // background) could land between them.
    script << "#!/bin/sh\n"
           << "printf '%s\\0' CALL '" << program << "' \"$@\" END >> '" << root_ << "/calls.log'\n";
    for (Reply const &reply : replies) {
        std::string const base = root_ + "/reply" + std::to_string(++counter_);
        writeFile(base + ".out", reply.out);
        writeFile(base + ".err", reply.err);
        std::string const body = reply.script + "\n/bin/cat '" + base + ".out'; /bin/cat '" + base + ".err' >&2; exit " +
                                 std::to_string(reply.status) + "\n";
        // A reply without whenFirst answers any call and exits, so replies listed after it could
        // not be reached.
        if (reply.whenFirst.empty()) {
            script << body;
            break;
        }
        writeFile(base + ".when", reply.whenFirst);
        script << "if [ \"$1\" = \"$(/bin/cat '" << base << ".when')\" ]; then\n" << body << "fi\n";
    }
    // Reached when no reply matched: the call is logged, prints nothing and succeeds.
    script << "exit 0\n";
    writeFile(root_ + "/bin/" + program, script.str(), 0755);
    return *this;
}

StandIns &StandIns::real(std::string const &program) {
    std::string const target = which(program);
    if (target.empty()) throw std::runtime_error("not on this machine: " + program);
    std::string const link = root_ + "/bin/" + program;
    ::unlink(link.c_str());
    ::symlink(target.c_str(), link.c_str());
    return *this;
}

std::string StandIns::path() const { return root_ + "/bin:" + root_ + "/base"; }

std::vector<Call> StandIns::calls() const {
    NulFields log(readFile(root_ + "/calls.log"));
    std::vector<Call> calls;
    for (std::string field; log.next(field);) {
        if (field != "CALL") continue;
        Call call;
        log.next(call.program);
        // If the log stops before END, the call is still returned with the whole arguments read so
        // far, and complete stays false.
        while (log.next(field)) {
            if (field == "END") {
                call.complete = true;
                break;
            }
            call.args.push_back(field);
        }
        calls.push_back(call);
    }
    return calls;
}

std::vector<Call> StandIns::callsOf(std::string const &program) const {
    std::vector<Call> out;
    for (Call const &c : calls())
        if (c.program == program) out.push_back(c);
    return out;
}

void StandIns::markCase(std::size_t index) const {
    // The lengths are given because the literals contain NULs: CALL and __case with theirs make 5
    // + 7 = 12, and the second begins with the NUL that ends the index. The temporary stream
    // closes with the statement, so the mark is written before the next command starts.
    std::ofstream(root_ + "/calls.log", std::ios::binary | std::ios::app)
        << std::string("CALL\0__case\0", 12) << index << std::string("\0END\0", 5);
}

std::vector<std::vector<Call>> StandIns::callsByCase(std::size_t cases) const {
    std::vector<std::vector<Call>> out(cases);
    // The value `cases` stands for no case: calls before the first mark, or after one whose index
    // is out of range, are dropped.
    std::size_t current = cases;
    for (Call const &c : calls()) {
        if (c.program == "__case") {
            current = c.args.empty() ? cases : std::stoul(c.args[0]);
            continue;
        }
        if (current < cases) out[current].push_back(c);
    }
    return out;
}

ShellRun StandIns::runShell(std::string const &commandLine, std::string const &input) const {
    std::string const outFile = file("shell.out"), errFile = file("shell.err"), inFile = file("shell.in");
    writeFile(inFile, input);
    Scenario scenario;
    scenario.env = {{"PATH", path()}};
    scenario.timeoutSeconds = 20;
    Outcome const o = runOnTerminal(
        scenario,
        [&] {
            int const in = ::open(inFile.c_str(), O_RDONLY);
            ::dup2(in, 0);
            ::close(in);
            for (auto const &[file, stream] : {std::pair{&outFile, 1}, std::pair{&errFile, 2}}) {
                int const fd = ::open(file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ::dup2(fd, stream);
                ::close(fd);
            }
            // Where the library's runner lets a dialog's line send the
            // error output it silences ("2>&4").
            int const quiet = ::open("/dev/null", O_WRONLY);
            // If open already returned 4, closing it would take away the very descriptor the
            // commands need.
            if (quiet != 4) {
                ::dup2(quiet, 4);
                ::close(quiet);
            }
            // The command's status travels as the body's value while the child itself exits 0, so
            // a command that fails with 3 gives status 3 and no test failure.
            int const status = std::system(commandLine.c_str());
            return std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        },
        [](Terminal &) {});
    ShellRun run;
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    // The value is empty when the child ended before sending it, and stoi would throw on that.
    run.status = o.value.empty() ? -1 : std::stoi(o.value);
    return run;
}

std::vector<std::string> argvOf(StandIns const &standIns, std::string const &commandLine, std::string const &program) {
    // Earlier calls stay in the log, so their number is the index of the first new one: with 2
    // before, calls[2] is this command line's first.
    std::size_t const before = standIns.callsOf(program).size();
    standIns.runShell(commandLine);
    std::vector<Call> const calls = standIns.callsOf(program);
    if (calls.size() <= before) return {"(not called)"};
    return calls[before].args;
}

std::vector<std::string> argvOf(std::string const &commandLine, std::string const &program, Reply const &reply) {
    StandIns s;
    s.add(program, {reply});
    return argvOf(s, commandLine, program);
}

CallReceived receivedBy(std::string const &commandLine, std::string const &program, std::string const &looks) {
    StandIns s;
    s.add(program, {Reply{"", 0, "", "", looks + " > '" + s.file("seen") + "'"}});
    CallReceived r;
    r.argv = argvOf(s, commandLine, program);
    r.seen = readFile(s.file("seen"));
    return r;
}

}  // namespace testkit
