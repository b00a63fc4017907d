#include "tmux.hpp"

#include "support/standins.hpp"

#include <gtest/gtest.h>

namespace e2e {

std::string shellJoin(std::vector<std::string> const &argv) {
    std::string out;
    for (std::string const &word : argv) {
        if (!out.empty()) out += ' ';
        out += '\'';
        for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        out += '\'';
    }
    return out;
}

Tmux::Tmux(Session &session) : socket_(session.file("tmux.sock")), config_(session.file("tmux.conf")) {
    testkit::writeFile(config_, "set -g remain-on-exit on\nset -g status off\n");
}

Tmux::~Tmux() {
    // The server left its process group when it went into the background,
    // so it is told to end, which hangs up on every pane.
    if (started_) run({"tmux", "-S", socket_, "kill-server"}, Millis(5000));
}

RunResult Tmux::tmux(std::vector<std::string> args) {
    std::string const what = args.front();
    // The configuration is read when the server starts, by the first call.
    args.insert(args.begin(), {"tmux", "-S", socket_, "-f", config_});
    RunResult r = run(args, Millis(10000));
    if (r.exitCode != 0) ADD_FAILURE() << "tmux " << what << " failed: " << r.err;
    return r;
}

void Tmux::start(std::vector<std::string> const &argv, EnvChanges const &env) {
    // The variables go through env(1) on the command line: what tmux passes
    // to a pane is the server's environment with its own variables mixed in.
    std::vector<std::string> command{"/usr/bin/env"};
    for (auto const &[name, value] : env) {
        if (value) continue;
        command.push_back("-u");
        command.push_back(name);
    }
    for (auto const &[name, value] : env)
        if (value) command.push_back(name + "=" + *value);
    command.insert(command.end(), argv.begin(), argv.end());
    tmux({"new-session", "-d", "-x", "80", "-y", "24", "-s", "e2e", "exec " + shellJoin(command)});
    started_ = true;
}

std::string Tmux::screen() { return tmux({"capture-pane", "-p", "-t", "e2e"}).out; }

bool Tmux::waitFor(std::string const &text, Millis timeout) {
    return waitUntil([&] { return screen().find(text) != std::string::npos; }, timeout, Millis(50));
}

void Tmux::type(std::string const &text) { tmux({"send-keys", "-t", "e2e", "-l", text}); }

void Tmux::keys(std::vector<std::string> const &names) {
    std::vector<std::string> args{"send-keys", "-t", "e2e"};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

bool Tmux::paneDead() { return tmux({"display-message", "-p", "-t", "e2e", "#{pane_dead}"}).out.rfind("1", 0) == 0; }

}  // namespace e2e
