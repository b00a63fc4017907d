// The answer channel and the check before showing a dialog.
#include "tool.hpp"

#include "core/console.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace morlank {
namespace {

int answerFd = 1;

void writeAll(int fd, char const *data, std::size_t size) {
    while (size > 0) {
        ssize_t const n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace

void keepStandardOutputForAnswers() {
    std::fflush(stdout);
    int const saved = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (saved < 0) return;  // no standard output at all: nothing to keep
    answerFd = saved;
    ::dup2(2, 1);
}

void answer(std::string const &text) {
    if (interrupted()) return;  // an ended dialog has no answer
    std::string const line = text + "\n";
    writeAll(answerFd, line.data(), line.size());
}

bool isQueryTitle(std::string const *title) { return title && *title == "gulvex_query"; }

bool canShow(char const *word) {
    if (std::strcmp(word, "no_solution") == 0) return false;
    // "basicinput" is a prompt in a new terminal window or on this one.
    if (std::strcmp(word, "basicinput") == 0) return gvx::terminalCommand() != nullptr || gvx::consoleAtHand();
    return true;
}

int noDialog(char const *command) {
    std::fprintf(stderr,
                 "morlank %s: no dialog can be shown here: no usable dialog program and no terminal "
                 "(see morlank doctor)\n",
                 command);
    return kNoDialog;
}

std::string const *pick(char const *what, std::string const &option, bool optionGiven,
                        std::string const &positional, bool positionalGiven) {
    if (optionGiven && positionalGiven)
        throw UsageError{std::string("the ") + what + " is given twice (--" + what + " and a word)"};
    if (optionGiven) return &option;
    if (positionalGiven) return &positional;
    return nullptr;
}

}  // namespace morlank
