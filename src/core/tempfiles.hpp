// The two files that carry answers out of a terminal window or a redirected
// error stream.  They live in a directory private to the process (mode 0700,
// under XDG_RUNTIME_DIR when it is the user's private folder, else under
// TMPDIR or /tmp when no other user can get at them), created on first use
// and removed at exit, or by a watchdog process once the process and every
// program it started have ended (a killed process included).
#pragma once

#include <string>

namespace gvx {

// "<private dir>/gulvex.txt" and "<private dir>/gulvex0.txt".  The directory
// name holds only characters that need no quoting in a command line.
std::string const &answerFile();
std::string const &answerFile0();

// Overwrites a regular file with as many "A" as it holds bytes, then removes
// it.  A link is removed without being followed; a missing file is left.
void wipeAndRemove(std::string const &path);

// Wipes and removes both answer files (gulvex.txt first).
void wipeAnswerFiles();

// The write end of the live watchdog's pipe (a descriptor above 2), which
// every program the library starts receives as its descriptor 3; -1 when no
// private directory has been made in this process.  Never makes one.
int watchdogDescriptor();

}  // namespace gvx
