// morlank message: one message box; its exit status tells the button
// chosen, as zenity's does, so that "if morlank message ..." reads plainly;
// --print-answer prints it too.
#include "tool.hpp"

#include "gulvex.h"

#include <memory>

namespace morlank {
namespace {

// Offers one message box as a subcommand and turns the button number the library returns into an
// exit status, printing the number too on request. addMessage binds the options to a shared
// MessageOptions and stores a runner, which main calls once parsing is over. The runner rejects an
// impossible default button, checks the texts, and asks in query mode before it shows the box.
struct MessageOptions {
    std::string type = "ok", icon = "info";
    int defaultButton = 1;
    bool printAnswer = false;
    EitherWay title{"title", "TITLE"}, text{"text", "MESSAGE"};
};

int run(CLI::App const &command, MessageOptions const &o) {
    bool const hasDefault = command.count("--default") > 0;
    // The parser accepts 0 to 2 whatever the type, so this pairing is checked here, once both
    // options are known: --type yesno --default 2 ends as a usage error in main, before any
    // library call.
    if (hasDefault && o.defaultButton == 2 && o.type != "yesnocancel")
        throw UsageError{"--default 2 (the No of yes/no/cancel) needs --type yesnocancel"};
    std::string const *title = pick(command, o.title);
    char const *m = orNull(pick(command, o.text));
    checkTextsFit({title ? *title : "", m ? m : ""});
    // The query and the real box share this call, so they differ in the title alone.
    auto const show = [&](char const *t) {
        return gulvex_messageBox(t, m, o.type.c_str(), o.icon.c_str(), o.defaultButton);
    };

    if (std::optional<int> const status = settledByQuery("message", title, [&] { show("gulvex_query"); }))
        return *status;
    int const button = show(orNull(title));
    if (o.printAnswer) answer(std::to_string(button));
    if (button == 1) return kConfirmed;
    // Button 2 gets a status of its own, so a script can tell No from Cancel; 0 is left to
    // unanswered.
    return button == 2 ? kSecondNo : unanswered("message");
}

}  // namespace

void addMessage(CLI::App &app, Runner &chosen) {
    auto o = std::make_shared<MessageOptions>();
    CLI::App *c = app.add_subcommand("message", "show a message box; the exit status tells the button chosen");
    addChoice(*c, "--type", o->type, "the buttons", {"ok", "okcancel", "yesno", "yesnocancel"});
    addChoice(*c, "--icon", o->icon, "the icon", {"info", "warning", "error", "question"});
    c->add_option("--default", o->defaultButton, "the button chosen by Enter: 1 Ok/Yes, 0 Cancel/No, 2 No of yesnocancel")
        ->check(CLI::Range(0, 2))
        ->option_text("0|1|2");
    c->add_flag("--print-answer", o->printAnswer,
                "also print the button: 1 Ok/Yes, 2 the No of yesnocancel, 0 Cancel/No or a closed window");
    add(*c, o->title, "the window title");
    add(*c, o->text, "the message");
    c->footer("Prints nothing: the exit status tells the button chosen (with --print-answer it is printed too:\n"
              "1 for Ok/Yes, 2 for the No of yesnocancel, 0 for Cancel/No or a closed window).\n"
              "Exit status: 0 Ok/Yes, 1 Cancel/No, 2 the No of yesnocancel, 69 no dialog can be shown, 64 bad usage.");
    // Capturing o by value keeps alive the fields that CLI11 fills by reference.
    c->callback([&chosen, c, o] { chosen = [c, o] { return run(*c, *o); }; });
}

}  // namespace morlank
