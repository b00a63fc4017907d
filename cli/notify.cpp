// morlank notify and morlank beep.
#include "tool.hpp"

#include "gulvex.h"

#include <memory>

namespace morlank {
namespace {

struct NotifyOptions {
    std::string icon = "info", title, text, titleWord, textWord;
};

int run(CLI::App const &c, NotifyOptions const &o) {
    std::string const *title = pick("title", o.title, c.count("--title") > 0, o.titleWord, c.count("TITLE") > 0);
    std::string const *text = pick("text", o.text, c.count("--text") > 0, o.textWord, c.count("MESSAGE") > 0);
    if (!title && !text) throw UsageError{"a notification needs a title or a text"};
    char const *m = text ? text->c_str() : nullptr;
    gulvex_notifyPopup("gulvex_query", m, o.icon.c_str());
    if (isQueryTitle(title)) {
        answer(gulvex_response);
        return kConfirmed;
    }
    if (!canShow(gulvex_response)) return noDialog("notify");
    return gulvex_notifyPopup(title ? title->c_str() : nullptr, m, o.icon.c_str()) ? kConfirmed : kCancelled;
}

}  // namespace

void addNotify(CLI::App &app, Runner &chosen) {
    auto o = std::make_shared<NotifyOptions>();
    CLI::App *c = app.add_subcommand("notify", "show a desktop notification");
    c->add_option("--icon", o->icon, "the icon")
        ->check(CLI::IsMember({"info", "warning", "error"}))
        ->option_text("info|warning|error");
    c->add_option("--title", o->title, "the title");
    c->add_option("--text", o->text, "the message");
    c->add_option("TITLE", o->titleWord, "the title (as --title)");
    c->add_option("MESSAGE", o->textWord, "the message (as --text)");
    c->footer("Prints nothing.  Without a notification program an \"ok\" message box stands in.\n"
              "Exit status: 0 shown, 1 not shown, 69 no dialog can be shown, 64 bad usage.");
    c->callback([&chosen, c, o] { chosen = [c, o] { return run(*c, *o); }; });
}

void addBeep(CLI::App &app, Runner &chosen) {
    CLI::App *c = app.add_subcommand("beep", "sound one short beep");
    c->footer("Exit status: 0, or 64 for bad usage.");
    c->callback([&chosen] {
        chosen = [] {
            gulvex_beep();
            return static_cast<int>(kConfirmed);
        };
    });
}

}  // namespace morlank
