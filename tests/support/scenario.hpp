// Fresh-process scenarios.  The library keeps its probe answers for the life
// of the process, so every scenario runs in a child forked from a test
// process that never called the library itself.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace testkit {

struct Scenario {
    // Variables to set (a value) or unset (nullopt) in the child.
    std::map<std::string, std::optional<std::string>> env;
    // Replaces the child's environment wholesale before `env` is applied.
    bool clearEnv = false;
    // What the child reads on standard input (it ends after this text).
    std::string input;
    int timeoutSeconds = 60;
    // The exit code the child must end with.  A child that ends otherwise,
    // dies of a signal or runs out of time is a failure of the test before
    // any of its own expectations are looked at.
    int expectedExit = 0;
    // The signal the child must die of instead (0: it must exit).
    int expectedSignal = 0;
    // Other threads of the test run while this child is forked.  Under
    // LeakSanitizer such a child cannot see those threads' stacks and takes
    // the blocks they hold for lost; its leak report's exit code is then
    // not counted against the scenario.
    bool besideOtherThreads = false;
    // A local DISPLAY the scenario sets (":99") names a display that
    // answers: one the kit listens on for the scenario (DISPLAY gets its
    // number).  False leaves DISPLAY as it is, with no server behind it.
    bool displayAnswers = true;
    // WAYLAND_DISPLAY names a compositor socket the kit listens on for the
    // scenario.  Otherwise it is unset unless `env` sets it.
    bool waylandAnswers = false;
};

struct Outcome {
    std::string value;   // what the body returned
    std::string output;  // everything the child wrote on standard output
    int exitCode = -1;   // the child's exit code, -1 when killed
    int signal = 0;      // the signal that ended the child, 0 when it exited
    bool timedOut = false;
    // How the child ended, for failure messages.
    std::string describe() const;
};

// Runs `body` in a forked child whose standard output is captured (a pipe,
// not a terminal) and whose standard input reads `input`.
Outcome runScenario(Scenario const &scenario, std::function<std::string()> const &body);

// The same with standard input and output on a pseudo-terminal.  `drive`
// runs in the parent with the terminal's controlling side; the child's
// screen output is read through it.
class Terminal {
public:
    // Waits until the screen output holds `text`; false after the timeout.
    bool waitFor(std::string const &text, int timeoutMs = 10000);
    // Sends bytes as if typed.
    void type(std::string const &bytes);
    // Signals end of input (the terminal's EOF character).
    void endOfInput();
    std::string const &screen() const { return screen_; }
    // The terminal shows what is typed (its settings have ECHO).
    bool echoes() const;

private:
    friend Outcome runOnTerminal(Scenario const &, std::function<std::string()> const &,
                                 std::function<void(Terminal &)> const &);
    explicit Terminal(int fd) : fd_(fd) {}
    void pump(int timeoutMs);
    int fd_;
    std::string screen_;
};

Outcome runOnTerminal(Scenario const &scenario, std::function<std::string()> const &body,
                      std::function<void(Terminal &)> const &drive);

// A C text or the word "(null)", for comparing results as strings.
std::string orNull(char const *text);

}  // namespace testkit
