// morlank notify and morlank beep.
#include "tool.hpp"

#include "gulvex.h"

#include <memory>

namespace morlank {
namespace {

struct NotifyOptions {
    std::string icon = "info";
    EitherWay title{"title", "TITLE"}, text{"text", "MESSAGE"};
};

int run(CLI::App const &c, NotifyOptions const &o) {
    std::string const *title = pick(c, o.title);
    std::string const *text = pick(c, o.text);
    if (!title && !text) throw UsageError{"a notification needs a title or a text"};
    char const *m = orNull(text);
    checkTextsFit({title ? *title : "", m ? m : ""});
    auto const show = [&](char const *t) { return gulvex_notifyPopup(t, m, o.icon.c_str()); };
    if (std::optional<int> const status = settledByQuery("notify", title, [&] { show("gulvex_query"); }))
        return *status;
    return show(orNull(title)) ? kConfirmed : kCancelled;
}

}  // namespace

void addNotify(CLI::App &app, Runner &chosen) {
    auto o = std::make_shared<NotifyOptions>();
    CLI::App *c = app.add_subcommand("notify", "show a desktop notification");
    addChoice(*c, "--icon", o->icon, "the icon", {"info", "warning", "error"});
    add(*c, o->title, "the title");
    add(*c, o->text, "the message");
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
