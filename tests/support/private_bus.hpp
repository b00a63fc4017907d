// A private session bus (its own dbus-daemon, which activates nothing) and,
// on it, the stand-in file chooser portal (support/fake_portal.py).
#pragma once

#include <map>
#include <string>
#include <sys/types.h>

namespace testkit {

class PrivateBus {
public:
    // Starts the daemon in `folder` (which must exist); throws when it
    // cannot be started.
    explicit PrivateBus(std::string const &folder);
    ~PrivateBus();
    PrivateBus(PrivateBus const &) = delete;
    PrivateBus &operator=(PrivateBus const &) = delete;

    std::string const &address() const { return address_; }
    // Starts the stand-in portal with these variables besides the bus
    // address and waits until it owns its name; throws when it does not.
    void startPortal(std::map<std::string, std::string> const &env);

private:
    pid_t daemon_ = -1;
    pid_t portal_ = -1;
    std::string address_;
};

// The path of the stand-in portal's script.
std::string fakePortalPath();

}  // namespace testkit
