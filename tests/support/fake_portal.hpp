// The stand-in file chooser portal (support/fake_portal.py) on a private bus.
#pragma once

#include "support/private_bus.hpp"

#include <map>
#include <string>

namespace testkit {

// Starts it on `bus` with these variables besides the bus address (see the
// script for what they say); returns once it owns its name, throws when
// it does not.  Stopped when the result is destroyed.
Started startFakePortal(PrivateBus const &bus, std::map<std::string, std::string> const &env);

}  // namespace testkit
