// morlank input / morlank password: the input box from the command line.
#include "commands.hpp"

#include "gulvex.h"

#include <cstdio>
#include <string>

namespace morlank {
namespace {

char const *argOrNull(Args const &args, std::size_t i) { return i < args.size() ? args[i].c_str() : nullptr; }

// Too many arguments: the usage on standard error.
int misuse(char const *name) {
    for (Command const &c : commands())
        if (std::string(c.name) == name) std::fprintf(stderr, "usage: %s\n", c.usage);
    return 64;
}

int ask(char const *title, char const *message, char const *defaultInput) {
    char const *answer = gulvex_inputBox(title, message, defaultInput);
    // A query names its backend, whether it answers the marker or null.
    if (title && std::string(title) == "gulvex_query") answer = gulvex_response;
    if (!answer) return 1;
    std::printf("%s\n", answer);
    return 0;
}

}  // namespace

int input(Args const &args) {
    if (args.size() > 3) return misuse("input");
    // Without a default the entry starts empty (never a password box).
    char const *defaultInput = args.size() > 2 ? args[2].c_str() : "";
    return ask(argOrNull(args, 0), argOrNull(args, 1), defaultInput);
}

int password(Args const &args) {
    if (args.size() > 2) return misuse("password");
    return ask(argOrNull(args, 0), argOrNull(args, 1), nullptr);
}

}  // namespace morlank
