// The two files that carry answers out of a terminal window or a redirected
// error stream, and the one that carries the status of the program that ran
// in a terminal window.  They live in a directory private to the process (mode 0700,
// under XDG_RUNTIME_DIR when it is the user's private folder, else under
// TMPDIR or /tmp when no other user can get at them), created on first use
// and removed at exit, or by a watchdog process once the process and every
// program it started have ended (a killed process included).  Each use looks
// at the folder first (through a descriptor of it: the same folder as made,
// the user's, mode 0700) and at the watchdog's pipe; a process forked from
// the maker, a folder removed or changed, or a watchdog whose pipe the
// caller closed gets a new folder and a new watchdog.
#pragma once

#include <optional>
#include <string>

namespace gvx {

// "<private dir>/gulvex.txt" and "<private dir>/gulvex0.txt".  The directory
// name holds only characters that need no quoting in a command line.
std::string const &answerFile();
std::string const &answerFile0();
// "<private dir>/gulvex-status.txt": a line run in a new terminal window
// writes its program's exit status there ("0" to "255" and a line feed),
// since the window keeps the status from the line that opened it.
std::string const &statusFile();

// Overwrites a regular file of this user with as many "A" as it holds
// bytes, then removes it.  A link is removed without being followed, and
// so is a file of another user (a hard link) without being written; a
// missing file is left.
void wipeAndRemove(std::string const &path);

// Wipes and removes the answer files (gulvex.txt first) and the status file.
void wipeAnswerFiles();

// The status a terminal window's line left in the status file, then wipes
// that file; none when there is no such file (no window ran, or its line
// never got to its end: the window was closed) or it holds no status.
// Never makes the folder.
std::optional<int> takeWindowStatus();

// The write end of the live watchdog's pipe (a descriptor >= 3), which
// core/process hands to every program it starts as descriptor 3, or -1 when
// this process has made no private folder (a child forked from the maker
// included) or its watchdog is gone.  Never makes the folder.
int watchdogDescriptor();

}  // namespace gvx
