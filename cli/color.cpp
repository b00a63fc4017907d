// morlank color: the colour chooser; prints #rrggbb and the three bytes.
#include "tool.hpp"

#include "gulvex.h"

#include <memory>

namespace morlank {
namespace {

// Asks for one colour and prints it as hex and as three bytes. addColor binds the command line to
// a shared ColorOptions and stores a job in chosen. That job, run, checks the title's length, lets
// a query settle whether any dialog can be shown, and only then opens the chooser.
struct ColorOptions {
    EitherWay title{"title", "TITLE"};
    std::string defaultHex;
};

int run(CLI::App const &c, ColorOptions const &o) {
    std::string const *title = pick(c, o.title);
    char const *defaultHex = c.count("--default") > 0 ? o.defaultHex.c_str() : nullptr;
    checkTextsFit({title ? *title : ""});
    unsigned char const grey[3] = {128, 128, 128};
    auto const query = [&] { gulvex_colorChooser("gulvex_query", defaultHex, grey, nullptr); };
    if (std::optional<int> const status = settledByQuery("color", title, query)) return *status;
    unsigned char chosen[3] = {0, 0, 0};
    char const *hex = gulvex_colorChooser(orNull(title), defaultHex, grey, chosen);
    if (!hex) return unanswered("color");
    answerf("%s %u %u %u", hex, chosen[0], chosen[1], chosen[2]);
    return kConfirmed;
}

// #rrggbb, upper or lower case.
std::string checkHex(std::string const &value) {
    bool ok = value.size() == 7 && value[0] == '#';
    // The length test comes first, so value[0] and the loop stay within seven characters. The cast
    // matters because isxdigit is undefined for negative char values: a byte above 127 must fail
    // here, not index out of range.
    for (std::size_t i = 1; ok && i < value.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(value[i])) != 0;
    return ok ? std::string() : "a colour is written #rrggbb (six hexadecimal digits), not '" + value + "'";
}

}  // namespace

void addColor(CLI::App &app, Runner &chosen) {
    // Shared ownership, because the option bindings and the stored job still use the object after
    // addColor has returned.
    auto o = std::make_shared<ColorOptions>();
    CLI::App *c = app.add_subcommand("color", "choose a colour and print it");
    add(*c, o->title, "the window title");
    c->add_option("--default", o->defaultHex, "the colour to start from (mid-grey without it)")
        ->check(CLI::Validator(checkHex, "#rrggbb"))
        ->option_text("#rrggbb");
    c->footer("Prints the chosen colour as #rrggbb and its three bytes, e.g. '#ff8000 255 128 0'.\n"
              "Exit status: 0 chosen, 1 cancelled, 69 no dialog can be shown, 64 bad usage.");
    c->callback([&chosen, c, o] { chosen = [c, o] { return run(*c, *o); }; });
}

}  // namespace morlank
