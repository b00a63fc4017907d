// A private session bus for one test (a dbus-daemon without service
// directories, so nothing is started by activation), and stand-in services
// on it: tests/support/dbus_service.py, which records every method call it
// gets and answers as told.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testkit {

// A started program, killed and reaped when destroyed by the process that
// started it (a scenario's forked child that unwinds leaves it alone).
class Started {
public:
    Started() = default;
    explicit Started(pid_t pid);
    ~Started();
    Started(Started &&other) noexcept : pid_(other.pid_), owner_(other.owner_) { other.pid_ = -1; }
    Started &operator=(Started &&other) noexcept;
    Started(Started const &) = delete;
    Started &operator=(Started const &) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    pid_t owner_ = -1;
};

// A stand-in service the bus starts when a message asks for its name.
struct Activatable {
    std::string name;
    std::vector<std::string> options;  // as for startService
};

class PrivateBus {
public:
    // Starts the daemon in a folder of its own, with `activatable` in its
    // service folder; throws when it does not announce its address.
    explicit PrivateBus(std::vector<Activatable> const &activatable = {});
    ~PrivateBus();
    PrivateBus(PrivateBus const &) = delete;
    PrivateBus &operator=(PrivateBus const &) = delete;

    std::string const &address() const { return address_; }
    std::string const &folder() const { return folder_; }
    pid_t daemonPid() const { return daemon_.pid(); }

    // Starts the stand-in service owning `name`; `options` are its command
    // line options (see dbus_service.py).  Returns once it owns the name.
    // What it records goes to recordPath().
    void startService(std::string const &name, std::vector<std::string> const &options = {});
    // Ends every service startService started.
    void stopServices();
    std::string recordPath() const { return folder_ + "/calls.jsonl"; }
    // What the daemon and the services wrote on their standard error.
    std::string logPath() const { return folder_ + "/bus.log"; }
    // The recorded calls, one JSON object per line.
    std::vector<std::string> recordedCalls() const;

private:
    std::string folder_;
    std::string address_;
    Started daemon_;
    std::vector<Started> services_;
    pid_t owner_;
};

}  // namespace testkit
