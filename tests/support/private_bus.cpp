#include "support/private_bus.hpp"

#include "support/files.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef GULVEX_TEST_SUPPORT_DIR
#error "GULVEX_TEST_SUPPORT_DIR must be defined"
#endif

extern char **environ;

namespace testkit {
namespace {

// A session bus whose only service folder is the test's own: nothing of the
// machine is started by bus activation.
std::string busConfig(std::string const &socket, std::string const &services) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:path=" + socket + "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <servicedir>" + services + "</servicedir>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

// Starts argv with the environment plus `extra`, its standard output on a
// pipe whose read end is returned in `output`.
// Its standard error goes to `log`.
Started startWithOutput(std::vector<std::string> const &argv, std::vector<std::string> const &extra, int *output,
                        std::string const &log) {
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    for (auto const &e : extra) env.push_back(e);
    std::vector<char *> envp, args;
    // Pointers are taken once the vector is complete, since growing it could move the strings.
    // Both arrays are built before the fork, which leaves the child only plain system calls to
    // make.
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = argv;
    for (auto &a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    int fds[2];
    // Both ends close on exec, so the program keeps only the copy that dup2 puts on descriptor 1,
    // and the reader sees the end once nobody holds that copy.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    int const errors = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    pid_t const pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        if (errors >= 0) ::dup2(errors, 2);
        ::setpgid(0, 0);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (errors >= 0) ::close(errors);
    *output = fds[0];
    return Started(pid);
}

// The first line `fd` gives within 10 s, or nothing.
std::string firstLine(int fd) {
    std::string line;
    // One deadline covers the whole loop, so bytes that trickle in or an interrupted poll cannot
    // stretch the wait.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos) {
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        int const n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        char buffer[256];
        ssize_t const got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        line.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // Without a line break the partial text is returned: "ready\nmore" gives "ready", "rea" gives
    // "rea", and silence gives an empty string.
    return line.substr(0, line.find('\n'));
}

}  // namespace

Started::Started(pid_t pid) : pid_(pid), owner_(::getpid()) {}

Started::~Started() {
    // An empty or moved-from holder has pid -1, which kill would take as every process it may
    // signal, so it must stop here.
    if (pid_ <= 0 || owner_ != ::getpid()) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

Started &Started::operator=(Started &&other) noexcept {
    if (this != &other) {
        // The process held so far moves into old and is stopped when this block ends, so assigning
        // an empty Started stops the current one, as the bus destructor does.
        Started old(std::move(*this));
        pid_ = other.pid_;
        owner_ = other.owner_;
        other.pid_ = -1;
    }
    return *this;
}

// A command line word for a service file's Exec (which splits at blanks
// and reads quotes as a shell would).
std::string execWord(std::string const &word) {
    // A single quote closes the word, adds an escaped quote and opens the word again: it's becomes
    // 'it'\''s'.
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

PrivateBus::PrivateBus(std::vector<Activatable> const &activatable) : owner_(::getpid()) {
    char const *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/gvx-bus.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    folder_ = pattern;
    ::mkdir((folder_ + "/services").c_str(), 0700);
    for (Activatable const &a : activatable) {
        std::string exec = execWord(std::string(GULVEX_TEST_SUPPORT_DIR) + "/dbus_service.py") + " " +
                           execWord(a.name) + " " + execWord(recordPath());
        for (auto const &o : a.options) exec += " " + execWord(o);
        files::writeFile(folder_ + "/services/" + a.name + ".service",
                         "[D-BUS Service]\nName=" + a.name + "\nExec=" + exec + "\n");
    }
    files::writeFile(folder_ + "/bus.conf", busConfig(folder_ + "/bus", folder_ + "/services"));
    int out = -1;
    // With --nofork the child itself stays the daemon, so the pid held is the one to signal; the
    // address is printed on descriptor 1, which is the pipe.
    daemon_ = startWithOutput({"/usr/bin/dbus-daemon", "--config-file=" + folder_ + "/bus.conf", "--nofork",
                               "--nopidfile", "--print-address=1"},
                              {}, &out, logPath());
    address_ = firstLine(out);
    if (address_.empty()) throw std::runtime_error("dbus-daemon gave no address");
}

PrivateBus::~PrivateBus() {
    if (owner_ != ::getpid()) return;
    services_.clear();
    daemon_ = Started();
    // rmdir removes only empty folders, so files go before their folder and the inner folder
    // before the outer.
    std::string const services = folder_ + "/services";
    if (DIR *d = ::opendir(services.c_str())) {
        while (dirent *e = ::readdir(d))
            if (e->d_name[0] != '.') ::unlink((services + "/" + e->d_name).c_str());
        ::closedir(d);
    }
    ::rmdir(services.c_str());
    ::unlink((folder_ + "/bus").c_str());
    ::unlink((folder_ + "/bus.conf").c_str());
    ::unlink(recordPath().c_str());
    ::unlink(logPath().c_str());
    ::rmdir(folder_.c_str());
}

void PrivateBus::startService(std::string const &name, std::vector<std::string> const &options) {
    std::vector<std::string> argv{std::string(GULVEX_TEST_SUPPORT_DIR) + "/dbus_service.py", name, recordPath()};
    argv.insert(argv.end(), options.begin(), options.end());
    int out = -1;
    // Stored before the wait, so a service that fails to report is still held here and stopped
    // with the others.
    services_.push_back(startWithOutput(argv, {"DBUS_SESSION_BUS_ADDRESS=" + address_}, &out, logPath()));
    if (firstLine(out) != "ready")
        throw std::runtime_error("the stand-in service did not start: " + name + "\n" + files::readFile(logPath()));
}

void PrivateBus::stopServices() { services_.clear(); }

std::vector<std::string> PrivateBus::recordedCalls() const {
    std::vector<std::string> calls;
    std::string const all = files::readFile(recordPath());
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        // A last line without a line break still counts: "a\nb" gives a and b, while "a\n" gives a
        // alone.
        if (end == std::string::npos) end = all.size();
        calls.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return calls;
}

}  // namespace testkit
