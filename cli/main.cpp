// morlank: shows the library's dialogs from the command line and reports
// what this machine offers it.
#include "commands.hpp"

#include "gulvex.h"

#include <cstdio>
#include <cstring>

namespace morlank {

std::vector<Command> const &commands() {
    static std::vector<Command> const all = {
        {"doctor", "show what this machine offers the library",
         "morlank doctor\n  Prints every probe's answer, the graphic mode, the terminal prefix,\n"
         "  the dialog program and the python names.",
         doctor},
        {"query", "show the backend each dialog would use now",
         "morlank query\n  Asks each dialog in query mode (title \"gulvex_query\") and prints the\n"
         "  backend word it leaves in gulvex_response.",
         query},
        {"message", "show a message box and print the button chosen",
         "morlank message [--type ok|okcancel|yesno|yesnocancel] [--icon info|warning|error|question]\n"
         "                [--default 0|1|2] [TITLE [MESSAGE]]\n"
         "  Prints 1 for Ok/Yes, 2 for No of yesnocancel, 0 for Cancel/No or a closed window.\n"
         "  Exit status: 0 for Ok/Yes, 1 for Cancel/No, 2 for No of yesnocancel.",
         message},
        {"input", "ask for one line of text (prints it; exit 1 when cancelled)",
         "morlank input [TITLE [MESSAGE [DEFAULT]]]\n  Shows an input box and prints the answer. Exit 0 confirmed, 1 cancelled.\n"
         "  With the title gulvex_query it prints the backend it would use.",
         input},
        {"password", "ask for a password (prints it; exit 1 when cancelled)",
         "morlank password [TITLE [MESSAGE]]\n  Shows a password box (the typed text hidden where the program can)\n"
         "  and prints the answer. Exit 0 confirmed, 1 cancelled.",
         password},
        {"save", "ask for a file name to save to and print it",
         "morlank save [--title TITLE] [--path DEFAULT] [--filter PATTERN]... [--filter-description TEXT]\n"
         "  Prints the chosen path; the file need not exist, its directory must.\n"
         "  Exit status: 0 when a path was chosen, 1 when cancelled.",
         saveFile},
        {"open", "ask for one or several existing files and print them",
         "morlank open [--multiple] [--title TITLE] [--path DEFAULT] [--filter PATTERN]...\n"
         "             [--filter-description TEXT]\n"
         "  Prints the chosen file, or with --multiple one chosen file per line.\n"
         "  Exit status: 0 when a file was chosen, 1 when cancelled.",
         openFile},
        {"folder", "ask for an existing folder and print it",
         "morlank folder [--title TITLE] [--path DEFAULT]\n"
         "  Prints the chosen folder.\n"
         "  Exit status: 0 when a folder was chosen, 1 when cancelled.",
         selectFolder},
        {"color", "choose a colour",
         "morlank color [--title T] [--default #rrggbb]\n  Prints the chosen colour as #rrggbb and its three bytes; exit status 1\n"
         "  when cancelled.  Without --default the chooser starts from mid-grey.",
         color},
        {"notify", "show a desktop notification",
         "morlank notify [--icon I] TITLE MESSAGE\n  I is an icon name such as info, warning or error.",
         notify},
        {"beep", "sound one short beep", "morlank beep", beep},
    };
    return all;
}

bool wantsHelp(Args const &args) {
    for (std::string const &a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

void printUsage(Command const &command) { std::printf("usage: %s\n", command.usage); }

}  // namespace morlank

namespace {

void printHelp() {
    std::printf("usage: morlank [--verbose] [--console] [--curses] COMMAND [ARGS]\n\ncommands:\n");
    for (morlank::Command const &c : morlank::commands()) std::printf("  %-10s %s\n", c.name, c.summary);
    std::printf("\n'morlank COMMAND --help' describes one command.\n");
}

}  // namespace

int main(int argc, char **argv) {
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (!std::strcmp(argv[i], "--verbose")) gulvex_verbose = 1;
        else if (!std::strcmp(argv[i], "--console")) gulvex_forceConsole = 1;
        else if (!std::strcmp(argv[i], "--curses")) gulvex_allowCursesDialogs = 1;
        else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            printHelp();
            return 0;
        } else {
            std::fprintf(stderr, "morlank: unknown option %s\n", argv[i]);
            return 64;
        }
    }
    if (i >= argc) {
        printHelp();
        return 64;
    }
    for (morlank::Command const &c : morlank::commands()) {
        if (std::strcmp(argv[i], c.name) != 0) continue;
        morlank::Args args(argv + i + 1, argv + argc);
        if (morlank::wantsHelp(args)) {
            morlank::printUsage(c);
            return 0;
        }
        return c.run(args);
    }
    std::fprintf(stderr, "morlank: unknown command %s (see morlank --help)\n", argv[i]);
    return 64;
}
