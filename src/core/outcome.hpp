// What the end of a dialog's command says about its program: the shell's
// own statuses (not found, cannot run, killed), a program that could not
// open its display, and an exit status that is no answer of that program.
// Which statuses mean "cancelled" is each program's knowledge: its module
// gives them, and its rows carry them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace gvx {

// The exit statuses by which a program says the user cancelled (or closed
// the window).  A row without them tells no status of its program apart
// (its command line folds them away): only the shell's own statuses and
// the display failure are read from it.
// A program that ends Cancel and its failures with one status may say
// which it was on its error output: `cancelPhrase`, when set, is what the
// last error line holds for Cancel, and every other end but 0 is a failure.
struct CancelStatuses {
    int first = -1;
    int second = -1;
    int third = -1;
    char const *cancelPhrase = nullptr;
    constexpr bool known() const { return first >= 0 || cancelPhrase != nullptr; }
    constexpr bool has(int status) const { return status == first || status == second || status == third; }
};

// True when the line is one that a graphic program (GTK, Qt, Tk, Xlib)
// prints when it cannot open its display.
bool displayFailureLine(std::string const &line);

// How a dialog's command ended.
struct CommandEnd {
    bool started = false;   // the shell could be started
    int startError = 0;     // why not
    int status = -1;        // the shell's wait status; -1 when not known
    std::string errorLine;  // the last line of its error output
    // The exit status of the program's line inside a new terminal window,
    // as that line left it in the answer folder; none when no window ran
    // or its line did not get to its end (the window was closed).
    std::optional<int> windowStatus;
};

// Records the program failure the end shows, if any (program: the
// backend's word); true when it recorded one.  With a window's status, that
// status is read in place of the command's own (the terminal's): the
// command still fails when it could not start, was killed or could not
// open its display.
bool recordCommandEnd(char const *program, CommandEnd const &end, CancelStatuses cancels);

// Records that the user cancelled, unless the call already knows better.
void recordCancelled();

// Records that no backend can show this dialog here, saying what is
// missing (a display, a terminal, the programs).
void recordNoBackend();

}  // namespace gvx
