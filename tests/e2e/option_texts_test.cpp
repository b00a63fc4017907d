// Caller texts spelt like the real programs' own options, in the places
// where the programs' parsers (or their toolkits' parsers, which read the
// whole command line first) would take them: the window comes up, the text
// is shown, and the call answers what the user chose.  Before these texts
// were changed for each program, Qt ended kdialog on "-platform" and
// "-display" wherever they stood (after "--" too), and the X toolkit and
// gxmessage took a message starting with "+" for an option and showed
// nothing.
#include "dialogs.hpp"

namespace e2e {
namespace {

constexpr char const *kTitle = "E2E Option";

struct OptionCase {
    std::string name;  // in test names
    std::string word;  // the query word of the backend
    std::vector<std::string> programs;
    EnvChanges env;
    CallArgs args;
    std::vector<std::string> keys;  // the user's answer
    std::string expected;           // the call's result
};

void PrintTo(OptionCase const &c, std::ostream *out) { *out << c.name; }

std::vector<OptionCase> optionCases() {
    std::vector<std::string> const kde = {"kdialog", "zenity", "xprop"};
    EnvChanges const kdeEnv = {{"XDG_SESSION_DESKTOP", "KDE"}};
    return {
        // Qt reads these in the message, the default (after "--" too) and
        // the box text; they get a leading blank.
        {"kdialog_message_platform", "kdialog", kde, kdeEnv, {"inputBox", kTitle, "-platform", "Ann"}, {"Return"}, "Ann"},
        {"kdialog_default_platform", "kdialog", kde, kdeEnv, {"inputBox", kTitle, "Name?", "-platform"}, {"Return"},
         " -platform"},
        {"kdialog_box_display", "kdialog", kde, kdeEnv, {"messageBox", kTitle, "-display", "yesno", "info", "1"},
         {"Return"}, "1"},
        {"kdialog_box_display_no", "kdialog", kde, kdeEnv, {"messageBox", kTitle, "--display", "yesno", "info", "1"},
         {"alt+n"}, "0"},
        // The message goes on standard input; Return presses the default
        // button (Ok).
        {"gxmessage_box_rv", "gxmessage", {"gxmessage"}, {}, {"messageBox", kTitle, "+rv", "ok", "info", "1"},
         {"Return"}, "1"},
        {"xmessage_box_synchronous", "xmessage", {"xmessage"}, {},
         {"messageBox", kTitle, "+synchronous", "ok", "info", "1"}, {"Return"}, "1"},
    };
}

class OptionText : public E2eTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionText, IsShownAndTheCallAnswersTheUsersChoice) {
    OptionCase const &c = GetParam();
    Programs programs{};
    for (std::string const &p : c.programs) programs.add(p);
    CallOptions options{c.env, {}, true};
    options.env["PATH"] = programs.path();
    ShownDialog const shown =
        showAndAnswer(*session, x, c.args, options, kTitle, [&](std::string const &) { x.keys(c.keys); });
    ASSERT_TRUE(shown.shown) << shown.report.describe();
    EXPECT_EQ(shown.report.value("backend"), c.word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), c.expected) << shown.report.describe();
}

INSTANTIATE_TEST_SUITE_P(Real, OptionText, ::testing::ValuesIn(optionCases()),
                         [](auto const &info) { return info.param.name; });

}  // namespace
}  // namespace e2e
