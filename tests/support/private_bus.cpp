#include "support/private_bus.hpp"

#include "support/files.hpp"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef GULVEX_TEST_SUPPORT_DIR
#error "GULVEX_TEST_SUPPORT_DIR must name tests/support"
#endif

namespace testkit {
namespace {

// Starts argv with its standard output on a pipe; returns the pid and the
// pipe's reading end.
pid_t startReading(std::vector<std::string> const &argv, std::map<std::string, std::string> const &env, int &readEnd,
                   bool quiet = false) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_t const pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        ::dup2(fds[1], 1);
        // The daemon's warning that it may not raise its descriptor limit.
        if (quiet) {
            int const null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 2);
        }
        ::close(fds[0]);
        ::close(fds[1]);
        for (auto const &[name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char *> args;
        for (std::string const &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    readEnd = fds[0];
    return pid;
}

std::string readLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

std::string fakePortalPath() { return std::string(GULVEX_TEST_SUPPORT_DIR) + "/fake_portal.py"; }

PrivateBus::PrivateBus(std::string const &folder) {
    std::string const config = folder + "/bus.conf";
    files::writeFile(config,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig><type>session</type><listen>unix:dir=" + folder + "</listen>\n"
              "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    int fd = -1;
    daemon_ = startReading({"/usr/bin/dbus-daemon", "--nofork", "--print-address=1", "--config-file=" + config}, {}, fd, true);
    address_ = readLine(fd);
    ::close(fd);
    if (address_.empty()) throw std::runtime_error("dbus-daemon gave no address");
}

void PrivateBus::startPortal(std::map<std::string, std::string> const &env) {
    std::map<std::string, std::string> all = env;
    all["DBUS_SESSION_BUS_ADDRESS"] = address_;
    int fd = -1;
    portal_ = startReading({"/usr/bin/python3", fakePortalPath()}, all, fd);
    std::string const line = readLine(fd);
    ::close(fd);
    if (line != "ready") throw std::runtime_error("the stand-in portal did not start");
}

PrivateBus::~PrivateBus() {
    stop(portal_);
    stop(daemon_);
}

}  // namespace testkit
