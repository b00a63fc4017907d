// The terminal the console prompts talk to: standard input and output when
// standard output is a terminal, else the process's controlling terminal
// (/dev/tty), so that a prompt never lands in a pipe or a file that the
// caller reads its own results from.
#pragma once

#include <cstdio>

namespace gvx {

struct Console {
    std::FILE *in = nullptr;
    std::FILE *out = nullptr;
    int inFd = -1;  // the descriptor whose terminal settings a prompt changes
    explicit operator bool() const { return in != nullptr && out != nullptr; }
};

// The next byte typed, or EOF at the end of the input.  A read that a
// signal handler of the caller interrupts (one installed without
// SA_RESTART) is repeated: such a signal is not the user's answer.  A
// cancel of this thread's call (core/cancel.hpp) wakes the wait and reads
// as the end of the input.
int readByte(std::FILE *in);

// Decided on first use and kept for the process; an empty Console when there
// is no terminal at all (the prompts then answer their failure value at once).
Console const &console();
bool consoleAtHand();

}  // namespace gvx
