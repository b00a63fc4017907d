// morlank message: one message box; prints the button chosen.
#include "tool.hpp"

#include "gulvex.h"

#include <memory>

namespace morlank {
namespace {

struct MessageOptions {
    std::string type = "ok", icon = "info";
    int defaultButton = 1;
    std::string title, text, titleWord, textWord;
};

int run(CLI::App const &command, MessageOptions const &o) {
    bool const hasDefault = command.count("--default") > 0;
    if (hasDefault && o.defaultButton == 2 && o.type != "yesnocancel")
        throw UsageError{"--default 2 (the No of yes/no/cancel) needs --type yesnocancel"};
    std::string const *title =
        pick("title", o.title, command.count("--title") > 0, o.titleWord, command.count("TITLE") > 0);
    std::string const *text =
        pick("text", o.text, command.count("--text") > 0, o.textWord, command.count("MESSAGE") > 0);
    char const *t = title ? title->c_str() : nullptr;
    char const *m = text ? text->c_str() : nullptr;

    gulvex_messageBox("gulvex_query", m, o.type.c_str(), o.icon.c_str(), o.defaultButton);
    if (isQueryTitle(title)) {
        answer(gulvex_response);
        return kConfirmed;
    }
    if (!canShow(gulvex_response)) return noDialog("message");
    int const button = gulvex_messageBox(t, m, o.type.c_str(), o.icon.c_str(), o.defaultButton);
    answer(std::to_string(button));
    if (button == 1) return kConfirmed;
    return button == 2 ? kSecondNo : kCancelled;
}

}  // namespace

void addMessage(CLI::App &app, Runner &chosen) {
    auto o = std::make_shared<MessageOptions>();
    CLI::App *c = app.add_subcommand("message", "show a message box and print the button chosen");
    c->add_option("--type", o->type, "the buttons")
        ->check(CLI::IsMember({"ok", "okcancel", "yesno", "yesnocancel"}))
        ->option_text("ok|okcancel|yesno|yesnocancel");
    c->add_option("--icon", o->icon, "the icon")
        ->check(CLI::IsMember({"info", "warning", "error", "question"}))
        ->option_text("info|warning|error|question");
    c->add_option("--default", o->defaultButton, "the button chosen by Enter: 1 Ok/Yes, 0 Cancel/No, 2 No of yesnocancel")
        ->check(CLI::Range(0, 2))
        ->option_text("0|1|2");
    c->add_option("--title", o->title, "the window title");
    c->add_option("--text", o->text, "the message");
    c->add_option("TITLE", o->titleWord, "the window title (as --title)");
    c->add_option("MESSAGE", o->textWord, "the message (as --text)");
    c->footer("Prints 1 for Ok/Yes, 2 for the No of yesnocancel, 0 for Cancel/No or a closed window.\n"
              "Exit status: 0 Ok/Yes, 1 Cancel/No, 2 the No of yesnocancel, 69 no dialog can be shown, 64 bad usage.");
    c->callback([&chosen, c, o] { chosen = [c, o] { return run(*c, *o); }; });
}

}  // namespace morlank
