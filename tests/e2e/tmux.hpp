// Driving a program on a terminal through a private tmux server: a curses
// dialog or a prompt on the process's own terminal.  The pane is 80x24 and
// stays on screen after its program ends, so the last screen can be read.
#pragma once

#include "process.hpp"
#include "session.hpp"

#include <string>
#include <vector>

namespace e2e {

class Tmux {
public:
    explicit Tmux(Session &session);
    ~Tmux();
    Tmux(Tmux const &) = delete;
    Tmux &operator=(Tmux const &) = delete;

    // Runs argv in a new detached session; `env` applies to it only.
    void start(std::vector<std::string> const &argv, EnvChanges const &env = {});
    // The visible screen as plain text.
    std::string screen();
    // Polls the screen until it holds `text`; false after the timeout.
    bool waitFor(std::string const &text, Millis timeout = Millis(15000));
    // Sends text as typed, key by key.
    void type(std::string const &text);
    // Sends named keys ("Enter", "Tab", "Escape", "Down", "BSpace").
    void keys(std::vector<std::string> const &names);
    // True once the pane's program has ended.
    bool paneDead();

private:
    RunResult tmux(std::vector<std::string> args);
    std::string socket_;
    std::string config_;
    bool started_ = false;
};

// A command line for the shell with every word single-quoted.
std::string shellJoin(std::vector<std::string> const &argv);

}  // namespace e2e
