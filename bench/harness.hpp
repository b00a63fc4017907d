// The benchmark's tools: a scratch area with PATH directories, child
// processes with a chosen environment and input, timing, and the process
// count read back from an strace log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/files.hpp"

namespace bench {

std::int64_t nowNs();
double median(std::vector<double> values);
// The median of a[i] / b[i]: each pair was measured back to back, so a
// change of the machine's load touches both sides of a pair alike.
double pairedRatio(std::vector<double> const &a, std::vector<double> const &b);

// A DISPLAY value whose socket accepts a connection, as the library asks
// of a display before it counts one: an X socket of the benchmark's own in
// the abstract namespace, served until the benchmark ends.
std::string const &answeringDisplay();

// Where a child runs: which PATH, and whether a display is set.
enum class Place {
    Bare,     // basic utilities only, no DISPLAY: the console fallbacks
    Desktop,  // stand-ins for the desktop programs, DISPLAY set
    Python,   // python3 (with tkinter) but no dialog program, DISPLAY set
    Zenity,   // a zenity stand-in alone, DISPLAY set (the cached calls)
};

// The benchmark's temporary tree:
//   bare/     links to the basic utilities
//   desktop/  stand-ins for zenity, kdialog, yad, xprop, python3 and more
//   python/   stand-ins for python3, xprop and notify-send
//   zenity/   a zenity stand-in only
//   answers/  what the stand-ins print for a file selection
//   files/    real files that such answers name
class Scratch {
public:
    explicit Scratch(std::string const &standin);  // creates the tree
    explicit Scratch(std::string root, bool) : root_(std::move(root)), owner_(false) {}  // a child's view
    ~Scratch();
    Scratch(Scratch const &) = delete;
    Scratch &operator=(Scratch const &) = delete;

    std::string const &root() const { return root_; }
    std::string dir(char const *name) const { return root_ + "/" + name; }
    std::vector<std::string> environment(Place place) const;

private:
    std::string root_;
    bool owner_ = true;
};

// Every child runs in a session of its own.  Without a terminal its
// standard input is a pipe and it has no controlling terminal, so that a
// console prompt never reaches the terminal the benchmark was started from.
// With one, standard input and output are a new pseudo-terminal, which is
// also its controlling terminal; it echoes nothing and passes the output
// through unchanged, so that what the child prints is exactly what is read
// back.
struct Child {
    std::vector<std::string> argv;
    std::vector<std::string> env;  // the whole environment
    std::string input;             // what it reads on standard input, then the end of input
    std::string outputFile;        // its standard output; empty: discarded
    bool terminal = false;         // standard input and output on a pseudo-terminal
};

struct ChildResult {
    int status = -1;
    std::string report;  // what the child wrote on descriptor 3
};

// Runs the child to its end (killed after 60 s) and collects descriptor 3.
ChildResult run(Child const &child);

// Descriptor 3 of a child: where it writes its figures.
void report(std::string const &text);

// What one stretch of a traced run started.
struct ProcessCount {
    int processes = 0;  // processes created (fork, vfork, clone without CLONE_THREAD)
    int programs = 0;   // programs run (successful execve)
    int shells = 0;     // of which /bin/sh
};

// The counts per stretch between the markers (a chdir(".") call) that the
// traced root process made, read from the files of `strace -ff -o prefix`.
// Stretch i is what follows marker i.
std::vector<ProcessCount> countProcesses(std::string const &directory, std::string const &prefix);

// Marks the start of a stretch in a traced run.
void marker();

// The argv prefix that runs a command under strace, logging into
// directory/prefix.<pid>; empty when strace is not installed.
std::vector<std::string> straceCommand(std::string const &directory, std::string const &prefix);

// The physical limit of a dialog call: its program started directly
// (posix_spawn, no shell) with its standard output piped back and read to
// the end (into `output` when given), standard error discarded, then
// waited for.  True when it ran.
bool spawnAndRead(std::string const &program, std::vector<std::string> const &argv, std::string *output = nullptr);

using files::readFile;
using files::writeFile;

}  // namespace bench
