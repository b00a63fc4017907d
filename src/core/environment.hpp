// What the process's environment says about the session it runs in.
#pragma once

#include <cstdlib>
#include <unistd.h>

namespace gvx {

// The variable is set (to anything, even empty).
inline bool isSet(char const *variable) { return std::getenv(variable) != nullptr; }

// A login over ssh (SSH_TTY is set): windows would open on the far side, and
// the programs that attach to the active window find none here.
inline bool remoteLogin() { return isSet("SSH_TTY"); }

// Inside a Flatpak or Snap sandbox, where the desktop is reached through the
// portal on the session bus rather than through the programs of the host.
// (Flatpak puts /.flatpak-info into every sandbox; Snap sets SNAP.)
inline bool insideSandbox() { return ::access("/.flatpak-info", F_OK) == 0 || isSet("SNAP"); }

}  // namespace gvx
