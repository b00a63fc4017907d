// morlank: shows the library's dialogs from a shell and reports what this
// machine offers them.  Standard output carries the answer alone.
#include "tool.hpp"

#include "gulvex.h"

#include <cstdio>
#include <iostream>

namespace {

constexpr char kStatuses[] =
    "Exit status:\n"
    "  0    confirmed: Ok or Yes, or an answer was given\n"
    "  1    cancelled: Cancel, No, a closed window, nothing chosen\n"
    "  2    the No of a yes/no/cancel message box\n"
    "  64   bad usage: an unknown option or command, a bad value, extra words\n"
    "  69   no dialog can be shown: no usable dialog program and no terminal\n"
    "  128+N  ended by signal N (SIGINT 130, SIGTERM 143, SIGHUP 129)\n"
    "\n"
    "'morlank COMMAND --help' describes one command.";

// One line, whatever CLI11 said.
std::string oneLine(std::string text) {
    for (char &c : text)
        if (c == '\n') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

int main(int argc, char **argv) {
    using namespace morlank;
    CLI::App app("Shows a dialog and prints the answer on standard output; nothing else is printed there.",
                 "morlank");
    app.set_version_flag("--version", std::string("morlank ") + gulvex_version);
    bool verbose = false, console = false, curses = false;
    app.add_flag("--verbose", verbose, "trace every probe and command line (on standard error)");
    app.add_flag("--console", console, "prefer a terminal over graphic programs whenever one is at hand");
    app.add_flag("--curses", curses, "allow the curses programs dialog and whiptail");
    app.require_subcommand(0, 1);
    app.fallthrough();
    app.footer(kStatuses);

    Runner chosen;
    addDoctor(app, chosen);
    addQuery(app, chosen);
    addMessage(app, chosen);
    addInput(app, chosen);
    addPassword(app, chosen);
    addSave(app, chosen);
    addOpen(app, chosen);
    addFolder(app, chosen);
    addColor(app, chosen);
    addNotify(app, chosen);
    addBeep(app, chosen);

    try {
        app.parse(argc, argv);
    } catch (CLI::CallForHelp const &e) {
        return app.exit(e);
    } catch (CLI::CallForAllHelp const &e) {
        return app.exit(e);
    } catch (CLI::CallForVersion const &e) {
        return app.exit(e);
    } catch (CLI::ParseError const &e) {
        std::fprintf(stderr, "morlank: %s (see morlank --help)\n", oneLine(e.what()).c_str());
        return kUsage;
    }
    if (!chosen) {
        std::cerr << app.help() << std::flush;
        return kUsage;
    }

    gulvex_verbose = verbose;
    gulvex_forceConsole = console;
    gulvex_allowCursesDialogs = curses;
    keepStandardOutputForAnswers();
    handleSignals();
    try {
        return finish(chosen());
    } catch (UsageError const &e) {
        std::fprintf(stderr, "morlank: %s\n", e.message.c_str());
        return kUsage;
    }
}
