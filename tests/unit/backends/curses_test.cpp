// gdialog's three-way box: the menu's text reaches zenity as the argument
// after --column, where GTK 3 reads its own options (--display, --class,
// --gtk-module, "--") before zenity does.  A text starting with "-" gets a
// leading blank there; every other text reaches gdialog as written.
#include "gulvex.h"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using testkit::StandIns;

TEST(GdialogMenu, TextsSpeltLikeGtkOptionsGetABlank) {
    struct Case {
        char const *message;
        char const *shown;  // the argument after --menu
    } const cases[] = {
        {"--class=x", " --class=x"},
        {"--gtk-module=x", " --gtk-module=x"},
        {"--", " --"},
        {"-5 degrees", " -5 degrees"},
        {"Save it?", "Save it?"},
        {"a --class=x", "a --class=x"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.message);
        StandIns s;
        s.add("gdialog");
        testkit::runScenario({{{"PATH", s.path()}, {"DISPLAY", ":99"}, {"SSH_TTY", std::nullopt},
                               {"XDG_SESSION_DESKTOP", std::nullopt}}},
                             [&] { return std::to_string(gulvex_messageBox("T", c.message, "yesnocancel", "info", 1)); });
        auto const calls = s.callsOf("gdialog");
        ASSERT_FALSE(calls.empty());
        std::vector<std::string> const &a = calls.back().args;
        auto menu = std::find(a.begin(), a.end(), "--menu");
        ASSERT_TRUE(menu != a.end() && menu + 1 != a.end());
        EXPECT_EQ(*(menu + 1), c.shown);
    }
}
