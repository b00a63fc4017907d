// Faults a dialog call must come through: backend programs that crash, are
// killed, print nothing, megabytes or no final line break, or exit before
// reading; standard output closed, no HOME, no PATH, a locale that is not
// UTF-8, the working directory removed; and every console and terminal
// prompt reaching the end of its input.  Each case ends with the dialog's
// failure value (or, where the fault is none for the dialog, its answer),
// in bounded time.
//
// Shared by the unit suite (each case in a fresh scenario process) and the
// valgrind run (each case in the process valgrind watches).
#pragma once

#include "support/standins.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

using Environment = std::map<std::string, std::optional<std::string>>;

struct FaultCase {
    std::string name;
    // Writes the stand-ins and changes the environment of the case (which
    // starts as a desktop whose programs are the stand-ins only).
    std::function<void(StandIns &, Environment &)> setup;
    // The dialog call, in the process under test; returns the result as text.
    std::function<std::string(StandIns const &)> call;
    std::string expected;
};

std::vector<FaultCase> faultCases();

// The environment every case starts from.
Environment faultEnvironment(StandIns const &s);

}  // namespace testkit
