// Showing one real dialog and answering it: the call runs in a fresh
// process, the test waits for the window, answers it, keeps a screenshot and
// reads what the call returned.
#pragma once

#include "fixture.hpp"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace e2e {

// The real program behind one backend, as the first columns of a test's
// table of cases.
struct RealBackend {
    std::string name;                   // in test names
    std::string word;                   // the query word of its backend
    std::vector<std::string> programs;  // what must be on PATH
    EnvChanges env;                     // what the call's process needs besides
};

// The row of `table` named `name`.
template <class Row>
Row const &byName(std::vector<Row> const &table, std::string const &name) {
    for (Row const &row : table)
        if (row.name == name) return row;
    throw std::invalid_argument(name);
}

// The options of a call to that backend: `programs` (its programs) alone on
// PATH, and the backend's environment.
CallOptions optionsFor(RealBackend const &backend, Programs const &programs);

// The options of a call that may use the curses programs: `programs` alone
// on PATH, and a short ESCDELAY so that an Escape is taken at once.
CallOptions cursesOptions(Programs const &programs);

struct ShownDialog {
    CallReport report;
    bool shown = false;       // the window came up
    std::string screenshot;   // taken just before the answer
};

// Starts the call, waits for the window named `window`, focuses it, takes a
// screenshot, runs `answer` and waits for the call's report.  A window that
// never comes up while the call ends is a start failure of the program; it
// is tried once more, since a real program may fail to start for reasons of
// the machine (a display connection refused under load).  The second
// failure fails the test as a start failure, apart from a wrong answer.
ShownDialog showAndAnswer(Session &session, XDriver &x, CallArgs const &args, CallOptions const &options,
                          std::string const &window, std::function<void(std::string const &)> const &answer);

// ImageMagick's import of the area of the screen, with `rest` after the
// crop (a measure and "info:", or where the picture goes).
RunResult importArea(Rect const &r, std::vector<std::string> const &rest);

// True once the area of the screen is mostly light: a (light-themed)
// dialog has drawn its face there, not only mapped its window.
bool drawn(Rect const &r);

// A digest of the pixels of the area of the screen; "" when none was taken.
std::string areaDigest(Rect const &r);

// Waits until the area has shown the same pixels for `still`, and false if
// it is still changing at the deadline.  A dialog that fills a view step by
// step (a folder tree walking down to a path) has ended once its view
// settles; the area should hold no blinking caret.
bool waitSettled(Rect const &r, Millis still, Millis timeout);

}  // namespace e2e

namespace e2e {

struct TerminalRun {
    std::map<std::string, std::string> report;  // backend=..., result=...; empty when the call never ended
    std::string screen;                         // the pane's last screen
    // One value of the report, "" when it has none.
    std::string value(std::string const &key) const {
        auto it = report.find(key);
        return it == report.end() ? "" : it->second;
    }
};

// Runs the call on the terminal of a tmux pane (its standard output is that
// terminal), lets `drive` answer, and reads the call's report.
TerminalRun runOnTmux(Session &session, CallArgs const &args, CallOptions const &options,
                      std::function<void(Tmux &)> const &drive);

}  // namespace e2e
