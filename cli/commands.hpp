// Subcommands of the morlank tool.
#pragma once

#include <string>
#include <vector>

namespace morlank {

using Args = std::vector<std::string>;

struct Command {
    char const *name;
    char const *summary;
    char const *usage;  // shown by --help
    int (*run)(Args const &args);
};

// Every subcommand, in the order --help lists them.
std::vector<Command> const &commands();

int doctor(Args const &args);
int input(Args const &args);
int password(Args const &args);
int message(Args const &args);
int query(Args const &args);
int color(Args const &args);
int notify(Args const &args);
int beep(Args const &args);
int saveFile(Args const &args);
int openFile(Args const &args);
int selectFolder(Args const &args);

// True when args hold --help or -h.
bool wantsHelp(Args const &args);
void printUsage(Command const &command);

}  // namespace morlank
