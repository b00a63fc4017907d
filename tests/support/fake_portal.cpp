/*
 * Runs a Python script as a child process on the given bus and waits for it to print "ready",
 * while its error output is appended to the bus log so that a failed start can quote it.
 */
#include "support/fake_portal.hpp"

#include "support/files.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#ifndef GULVEX_TEST_SUPPORT_DIR
#error "GULVEX_TEST_SUPPORT_DIR must name tests/support"
#endif

namespace testkit {

Started startFakePortal(PrivateBus const &bus, std::map<std::string, std::string> const &env) {
    std::string const script = std::string(GULVEX_TEST_SUPPORT_DIR) + "/fake_portal.py";
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    int const errors = ::open(bus.logPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    pid_t const pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        ::dup2(fds[1], 1);
        if (errors >= 0) ::dup2(errors, 2);
        ::setpgid(0, 0);
        // The bus address is set after these, so it wins over an entry of the same name.
        for (auto const &[name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        ::execl("/usr/bin/python3", "python3", script.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (errors >= 0) ::close(errors);
    // Held before the wait, so the throw below also stops and reaps the child.
    Started started(pid);
    std::string line;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fds[0]);
    // A child that exits early ends the loop with whatever it printed, often nothing.
    if (line != "ready") throw std::runtime_error("the stand-in portal did not start\n" + files::readFile(bus.logPath()));
    return started;
}

}  // namespace testkit
