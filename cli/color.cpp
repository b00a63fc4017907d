// morlank color: the colour chooser; prints #rrggbb and the three bytes.
#include "tool.hpp"

#include "gulvex.h"

#include <cstdio>
#include <memory>

namespace morlank {
namespace {

struct ColorOptions {
    std::string title, titleWord, defaultHex;
};

int run(CLI::App const &c, ColorOptions const &o) {
    std::string const *title = pick("title", o.title, c.count("--title") > 0, o.titleWord, c.count("TITLE") > 0);
    char const *defaultHex = c.count("--default") > 0 ? o.defaultHex.c_str() : nullptr;
    unsigned char const grey[3] = {128, 128, 128};
    // A chooser without a program of its own asks the input box, which may
    // answer a query with null and no word.
    gulvex_response[0] = '\0';
    gulvex_colorChooser("gulvex_query", defaultHex, grey, nullptr);
    if (isQueryTitle(title)) {
        answer(gulvex_response);
        return kConfirmed;
    }
    if (!canShow(gulvex_response)) return noDialog("color");
    unsigned char chosen[3] = {0, 0, 0};
    char const *hex = gulvex_colorChooser(title ? title->c_str() : nullptr, defaultHex, grey, chosen);
    if (!hex) return kCancelled;
    char line[64];
    std::snprintf(line, sizeof line, "%s %u %u %u", hex, chosen[0], chosen[1], chosen[2]);
    answer(line);
    return kConfirmed;
}

// #rrggbb, upper or lower case.
std::string checkHex(std::string const &value) {
    bool ok = value.size() == 7 && value[0] == '#';
    for (std::size_t i = 1; ok && i < value.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(value[i])) != 0;
    return ok ? std::string() : "a colour is written #rrggbb (six hexadecimal digits), not '" + value + "'";
}

}  // namespace

void addColor(CLI::App &app, Runner &chosen) {
    auto o = std::make_shared<ColorOptions>();
    CLI::App *c = app.add_subcommand("color", "choose a colour and print it");
    c->add_option("--title", o->title, "the window title");
    c->add_option("--default", o->defaultHex, "the colour to start from (mid-grey without it)")
        ->check(CLI::Validator(checkHex, "#rrggbb"))
        ->option_text("#rrggbb");
    c->add_option("TITLE", o->titleWord, "the window title (as --title)");
    c->footer("Prints the chosen colour as #rrggbb and its three bytes, e.g. '#ff8000 255 128 0'.\n"
              "Exit status: 0 chosen, 1 cancelled, 69 no dialog can be shown, 64 bad usage.");
    c->callback([&chosen, c, o] { chosen = [c, o] { return run(*c, *o); }; });
}

}  // namespace morlank
