// What the process's environment says about the session it runs in.
#pragma once

#include <cstdlib>

namespace gvx {

// The variable is set (to anything, even empty).
inline bool isSet(char const *variable) { return std::getenv(variable) != nullptr; }

// A login over ssh (SSH_TTY is set): windows would open on the far side, and
// the programs that attach to the active window find none here.
inline bool remoteLogin() { return isSet("SSH_TTY"); }

}  // namespace gvx
