// morlank input / morlank password: the input box; prints the text typed.
#include "tool.hpp"

#include "gulvex.h"

#include <cstring>
#include <memory>

namespace morlank {
namespace {

struct InputOptions {
    std::string title, text, defaultText, titleWord, textWord, defaultWord;
};

int run(char const *name, CLI::App const &command, InputOptions const &o, bool password) {
    std::string const *title =
        pick("title", o.title, command.count("--title") > 0, o.titleWord, command.count("TITLE") > 0);
    std::string const *text =
        pick("text", o.text, command.count("--text") > 0, o.textWord, command.count("MESSAGE") > 0);
    char const *t = title ? title->c_str() : nullptr;
    char const *m = text ? text->c_str() : nullptr;
    // Without a default the entry starts empty (never a password box).
    char const *d = "";
    if (password) d = nullptr;
    else if (std::string const *given = pick("default", o.defaultText, command.count("--default") > 0,
                                              o.defaultWord, command.count("DEFAULT") > 0))
        d = given->c_str();

    // A query names its backend, whether it answers the marker or null.
    gulvex_inputBox("gulvex_query", m, d);
    if (isQueryTitle(title)) {
        answer(gulvex_response);
        return kConfirmed;
    }
    if (!canShow(gulvex_response)) return noDialog(name);
    char const *typed = gulvex_inputBox(t, m, d);
    if (!typed) return kCancelled;
    answer(typed);
    return kConfirmed;
}

void add(CLI::App &app, Runner &chosen, bool password) {
    auto o = std::make_shared<InputOptions>();
    char const *name = password ? "password" : "input";
    CLI::App *c = app.add_subcommand(name, password ? "ask for a password and print it"
                                                    : "ask for one line of text and print it");
    c->add_option("--title", o->title, "the window title");
    c->add_option("--text", o->text, "the question");
    if (!password) c->add_option("--default", o->defaultText, "the text the entry starts with");
    c->add_option("TITLE", o->titleWord, "the window title (as --title)");
    c->add_option("MESSAGE", o->textWord, "the question (as --text)");
    if (!password) c->add_option("DEFAULT", o->defaultWord, "the text the entry starts with (as --default)");
    c->footer(std::string(password ? "Shows a password box (the typing hidden where the program can) and prints the answer.\n"
                                   : "Shows an input box and prints the answer.\n") +
              "Exit status: 0 answered, 1 cancelled, 69 no dialog can be shown, 64 bad usage.");
    c->callback([&chosen, c, o, name, password] { chosen = [c, o, name, password] { return run(name, *c, *o, password); }; });
}

}  // namespace

void addInput(CLI::App &app, Runner &chosen) { add(app, chosen, false); }
void addPassword(CLI::App &app, Runner &chosen) { add(app, chosen, true); }

}  // namespace morlank
