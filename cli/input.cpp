// morlank input / morlank password: the input box; prints the text typed.
#include "tool.hpp"

#include "gulvex.h"

#include <cstring>
#include <memory>

namespace morlank {
namespace {

constexpr char kPasswordPrompt[] = "Password:";

struct InputOptions {
    EitherWay title{"title", "TITLE"}, text{"text", "MESSAGE"}, defaultText{"default", "DEFAULT"};
};

int run(char const *name, CLI::App const &command, InputOptions const &o, bool password) {
    std::string const *title = pick(command, o.title);
    char const *m = orNull(pick(command, o.text));
    // The library shows nothing for a password box without any text (it
    // answers an empty password at once), so a bare "morlank password"
    // asks with a prompt of its own.
    if (password && !title && !m) m = kPasswordPrompt;
    // Without a default the entry starts empty (never a password box).
    char const *d = "";
    if (password) d = nullptr;
    else if (std::string const *given = pick(command, o.defaultText)) d = given->c_str();
    checkTextsFit({title ? *title : "", m ? m : "", d ? d : ""});

    // A query names its backend, whether it answers the marker or null.
    if (std::optional<int> const status = settledByQuery(name, title, [&] { gulvex_inputBox("gulvex_query", m, d); }))
        return *status;
    char const *typed = gulvex_inputBox(orNull(title), m, d);
    if (!typed) return unanswered(name);
    answer(typed);
    return kConfirmed;
}

void add(CLI::App &app, Runner &chosen, bool password) {
    auto o = std::make_shared<InputOptions>();
    char const *name = password ? "password" : "input";
    CLI::App *c = app.add_subcommand(name, password ? "ask for a password and print it"
                                                    : "ask for one line of text and print it");
    add(*c, o->title, "the window title");
    add(*c, o->text, "the question");
    if (!password) add(*c, o->defaultText, "the text the entry starts with");
    c->footer(std::string(password ? "Shows a password box (the typing hidden where the program can) and prints the answer;\n"
                                     "without a title or a message it asks with the text 'Password:'.\n"
                                   : "Shows an input box and prints the answer.\n") +
              "Exit status: 0 answered, 1 cancelled, 69 no dialog can be shown, 64 bad usage.");
    c->callback([&chosen, c, o, name, password] { chosen = [c, o, name, password] { return run(name, *c, *o, password); }; });
}

}  // namespace

void addInput(CLI::App &app, Runner &chosen) { add(app, chosen, false); }
void addPassword(CLI::App &app, Runner &chosen) { add(app, chosen, true); }

}  // namespace morlank
