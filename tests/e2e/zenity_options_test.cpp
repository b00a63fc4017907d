// Every zenity dialog given the options the installed zenity understands:
// with gulvex_silent off, zenity's own error output reaches the caller, and
// neither zenity 3 nor zenity 4 may complain there of an option that is
// deprecated, ignored or not available.
#include "dialogs.hpp"

#include "support/standins.hpp"

#include <thread>

namespace e2e {
namespace {

constexpr char const *kTitle = "E2E Options";

struct OptionsCase {
    std::string name;
    CallArgs args;  // "HOME" stands for the session's HOME
    std::string cancelled;  // the result of a cancel
};

void PrintTo(OptionsCase const &c, std::ostream *out) { *out << c.name; }

std::vector<OptionsCase> optionsCases() {
    return {
        {"message", {"messageBox", kTitle, "Go on?", "yesno", "warning", "1"}, "0"},
        {"input", {"inputBox", kTitle, "Name?", "Ann"}, "(null)"},
        {"password", {"inputBox", kTitle, "Password?", "NULL"}, "(null)"},
        {"save", {"saveFileDialog", kTitle, "HOME/new.txt", "Text", "*.txt"}, "(null)"},
        {"open", {"openFileDialog", kTitle, "HOME/", "NULL", "1"}, "(null)"},
        {"folder", {"selectFolderDialog", kTitle, "HOME"}, "(null)"},
        {"colour", {"colorChooser", kTitle, "#12ab9f"}, "(null)"},
    };
}

class ZenityOptions : public E2eTest, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(ZenityOptions, DrawNoComplaintFromTheInstalledZenity) {
    OptionsCase const &c = GetParam();
    Programs programs{"zenity", "xprop"};
    CallOptions options{{{"PATH", programs.path()}}, {{"gulvex_silent", 0}}, true};
    CallArgs args = c.args;
    for (std::string &a : args)
        if (a.rfind("HOME", 0) == 0) a.replace(0, 4, session->home());
    ShownDialog const shown = showAndAnswer(*session, x, args, options, kTitle, [&](std::string const &) {
        std::this_thread::sleep_for(Millis(700));
        x.pressUntilGone(kTitle, {"Escape"});
    });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), c.name == "colour" ? "zenity3" : "zenity") << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), c.cancelled) << shown.report.describe();
    for (char const *complaint : {"deprecated", "Ignoring", "not available", "Unknown option"})
        EXPECT_EQ(shown.report.errors.find(complaint), std::string::npos) << shown.report.describe();
}

INSTANTIATE_TEST_SUITE_P(Real, ZenityOptions, ::testing::ValuesIn(optionsCases()),
                         [](auto const &info) { return info.param.name; });

}  // namespace
}  // namespace e2e
