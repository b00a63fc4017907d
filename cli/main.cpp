// morlank: shows the library's dialogs from a shell and reports what this
// machine offers them.  Standard output carries the answer alone.
#include "tool.hpp"

#include "gulvex.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr char kStatuses[] =
    "Exit status:\n"
    "  0    confirmed: Ok or Yes, or an answer was given\n"
    "  1    cancelled: Cancel, No, a closed window, nothing chosen; a beep not sounded\n"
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

// The edits that turn one word into the other, a swap of two neighbouring
// letters counting as one (the commonest slip: "--titel").
std::size_t editDistance(std::string const &a, std::string const &b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t const change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

std::string withoutDashes(std::string const &word) {
    std::size_t const name = word.find_first_not_of('-');
    return name == std::string::npos ? "" : word.substr(name);
}

// The candidate nearest to `word`, when it is near enough to be what was
// meant: at most two edits, and at most one for each three letters of the
// candidate, so that a short word is not "corrected" into another one.
std::string nearest(std::string const &word, std::vector<std::string> const &candidates) {
    std::string best;
    std::size_t bestDistance = 3;
    for (std::string const &candidate : candidates) {
        std::size_t const d = editDistance(withoutDashes(word), withoutDashes(candidate));
        if (d < bestDistance && 3 * d <= withoutDashes(candidate).size()) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

std::string suggestion(std::string const &word, std::vector<std::string> const &candidates) {
    std::string const near = nearest(word, candidates);
    return near.empty() ? "" : "; did you mean '" + near + "'?";
}

// The long names of a command's options, and of the tool's own.
std::vector<std::string> optionNames(CLI::App const &app, CLI::App const *command) {
    std::vector<std::string> names;
    for (CLI::App const *a : {command, &app}) {
        if (!a) continue;
        for (CLI::Option const *option : a->get_options())
            for (std::string const &name : option->get_lnames()) names.push_back("--" + name);
    }
    return names;
}

// A word as a message quotes it: a long one (a whole text) is cut.
std::string quoted(std::string const &word) {
    constexpr std::size_t kShown = 40;
    return "'" + (word.size() > kShown ? word.substr(0, kShown) + "..." : word) + "'";
}

// Says in one line what CLI11 found left over: an unknown command, an
// unknown option or a word too many, the first as it stands on the command
// line, with the nearest name when one is close.
std::string leftOver(CLI::App &app, int argc, char **argv) {
    std::vector<std::string> const extras = app.remaining(true);
    std::vector<CLI::App *> const parsed = app.get_subcommands();
    CLI::App const *command = parsed.empty() ? nullptr : parsed.front();
    std::string const help = command ? "morlank " + command->get_name() + " --help" : "morlank --help";
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string const word = argv[i];
        if (word == "--" && !optionsEnded) {
            optionsEnded = true;
            continue;
        }
        if (std::find(extras.begin(), extras.end(), word) == extras.end()) continue;
        if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            std::string const name = word.substr(0, word.find('='));
            std::string const hint = suggestion(name, optionNames(app, command));
            return "unknown option " + quoted(name) + (hint.empty() ? " (see " + help + ")" : hint);
        }
        if (!command) {
            std::vector<std::string> commands;
            for (CLI::App const *c : app.get_subcommands([](CLI::App *) { return true; })) commands.push_back(c->get_name());
            std::string const hint = suggestion(word, commands);
            return "unknown command " + quoted(word) + (hint.empty() ? " (see " + help + ")" : hint);
        }
        return "unexpected word " + quoted(word) + " (see " + help + ")";
    }
    return "";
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
    } catch (CLI::ExtrasError const &e) {
        std::string line = leftOver(app, argc, argv);
        if (line.empty()) line = oneLine(e.what()) + " (see morlank --help)";
        std::fprintf(stderr, "morlank: %s\n", line.c_str());
        return kUsage;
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
    gulvex_exactTexts = 1;
    // The tool is a new process at every call: the library's once-per-process
    // warning, which waits for Enter, would come every time.  The tool says
    // why in one line instead (settledByQuery).
    gulvex_setGlobalInt("gulvex_consoleWarning", 0);
    keepStandardOutputForAnswers();
    handleSignals();
    try {
        return finish(chosen());
    } catch (UsageError const &e) {
        std::fprintf(stderr, "morlank: %s\n", e.message.c_str());
        return kUsage;
    }
}
