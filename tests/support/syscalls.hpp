// The system calls a stretch of code makes, as strace shows them: for the
// tests that hold a check over many paths to a number of calls per path.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testkit {

// Runs `body` with strace (from the system's folders) attached to the
// calling thread, and returns the calls the body made, one strace line
// each.  Throws when strace is missing or cannot attach.  Run it in a
// scenario's child: the child stays traced only while the body runs.
std::vector<std::string> systemCallsDuring(std::function<void()> const &body);

}  // namespace testkit
