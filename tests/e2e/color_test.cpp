// The colour chooser against the real programs under Xvfb: each dialog
// comes up with the starting colour, is accepted as a person would, and the
// colour comes back as text and as three bytes.
#include "dialogs.hpp"

namespace e2e {
namespace {

constexpr char const *kTitle = "E2E Colour";

struct Chooser : RealBackend {
    std::vector<std::string> acceptKeys;
    std::string expected;  // the text of the answer for the start #12ab9f
};

std::vector<Chooser> choosers() {
    return {
        // zenity prints rgb(r,g,b); its "Select" button is alt+s.
        {{"zenity", "zenity3", {"zenity"}, {}}, {"alt+s"}, "#12ab9f"},
        {{"yad", "yad", {"yad"}, {}}, {"alt+o"}, "#12ab9f"},
        {{"kdialog", "kdialog", {"kdialog"}, {}}, {"Return"}, "#12ab9f"},
        {{"tkinter", "python3-tkinter", {"python3"}, {}}, {"alt+o"}, "#12ab9f"},
    };
}

class RealChooser : public E2eTest, public ::testing::WithParamInterface<Chooser> {};

TEST_P(RealChooser, ReturnsTheAcceptedColour) {
    Chooser const &c = GetParam();
    Programs const programs(c.programs);
    ShownDialog const shown = showAndAnswer(*session, x, {"colorChooser", kTitle, "#12ab9f"}, optionsFor(c, programs), kTitle,
                                            [&](std::string const &) { x.keys(c.acceptKeys); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), c.word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), c.expected) << shown.report.describe();
    EXPECT_EQ(shown.report.value("rgb"), "18,171,159") << shown.report.describe();
}

INSTANTIATE_TEST_SUITE_P(Real, RealChooser, ::testing::ValuesIn(choosers()),
                         [](auto const &info) { return info.param.name; });

// A cancelled dialog gives no colour and leaves the bytes alone.
TEST_F(E2eTest, CancelledZenityChooserGivesNothing) {
    Programs programs{"zenity"};
    CallOptions options{{}, {}, false};
    options.env["PATH"] = programs.path();
    ShownDialog const shown = showAndAnswer(*session, x, {"colorChooser", kTitle, "#12ab9f"}, options, kTitle,
                                            [&](std::string const &) { x.keys({"Escape"}); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("result"), "(null)") << shown.report.describe();
    EXPECT_EQ(shown.report.value("rgb"), "0,0,0") << shown.report.describe();
}

}  // namespace
}  // namespace e2e
