// Runs a command with a display that answers: a local DISPLAY (":99") is
// pointed at an X socket this program listens on until the command ends.
// Its exit status is the command's (128 + the signal that ended it).
#include "support/displays.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: answering_display COMMAND [ARG...]\n");
        return 2;
    }
    std::map<std::string, std::optional<std::string>> env;
    if (char const *display = std::getenv("DISPLAY")) env["DISPLAY"] = std::string(display);
    if (char const *wayland = std::getenv("WAYLAND_DISPLAY")) env["WAYLAND_DISPLAY"] = std::string(wayland);
    testkit::AnsweringSession const session(env, true, false);
    for (auto const &[name, value] : env) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }
    pid_t const pid = ::fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        ::execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
