// The message box against the real programs: each desktop tool under Xvfb
// answered through xdotool, the curses programs and the console prompt in
// tmux, the prompt in a new xterm, and the notification rows with dunst.
#include "dialogs.hpp"

#include <algorithm>
#include <sstream>
#include <unistd.h>

namespace e2e {
namespace {

constexpr char const *kTitle = "E2E Box";
constexpr char const *kMessage = "Shall we go on?";

enum class Answer { Accept, No, Close };

char const *answerName(Answer a) { return a == Answer::Accept ? "Accept" : a == Answer::No ? "No" : "Close"; }

// xmessage draws its buttons as windows of their own in one row at the
// bottom of its window, left to right in the order of -buttons.
void clickXmessageButton(XDriver &x, std::string const &window, std::size_t index) {
    std::vector<Rect> rects = x.descendants(window);
    int bottom = 0;
    for (Rect const &r : rects) bottom = std::max(bottom, r.y);
    std::vector<Rect> buttons;
    std::copy_if(rects.begin(), rects.end(), std::back_inserter(buttons), [&](Rect const &r) { return r.y == bottom; });
    std::sort(buttons.begin(), buttons.end(), [](Rect const &a, Rect const &b) { return a.x < b.x; });
    ASSERT_LT(index, buttons.size()) << "xmessage shows " << buttons.size() << " buttons";
    x.click(buttons[index].centerX(), buttons[index].centerY());
}

// How a person answers each program.  "No" boxes are shown with No as the
// default button (0 for "yesno", 2 for "yesnocancel"), as a caller asking a
// risky question would; most programs take no default and are answered
// with their keys.
struct Desktop : RealBackend {
    std::function<void(XDriver &, std::string const &, Answer, std::string const &type)> answer;
};

std::vector<Desktop> const &desktops() {
    static std::vector<Desktop> const list = {
        {{"kdialog", "kdialog", {"kdialog", "zenity", "xprop"}, {{"XDG_SESSION_DESKTOP", "KDE"}}},
         [](XDriver &x, std::string const &, Answer a, std::string const &) {
             x.keys({a == Answer::Accept ? "Return" : a == Answer::No ? "alt+n" : "Escape"});
         }},
        {{"zenity", "zenity", {"zenity", "xprop"}, {}},
         [](XDriver &x, std::string const &, Answer a, std::string const &type) {
             if (a == Answer::Close) return x.keys({"Escape"});
             if (type == "yesnocancel") return x.keys({a == Answer::Accept ? "Home" : "End", "Return"});
             x.keys({a == Answer::Accept ? "Return" : "alt+n"});
         }},
        {{"yad", "yad", {"yad"}, {}},
         [](XDriver &x, std::string const &, Answer a, std::string const &) {
             // The first button has the focus; No is the second.
             if (a == Answer::Accept) x.keys({"Return"});
             else if (a == Answer::No) x.keys({"Tab", "space"});
             else x.keys({"Escape"});
         }},
        {{"tkinter", "python3-tkinter", {"python3"}, {}},
         [](XDriver &x, std::string const &, Answer a, std::string const &) {
             x.keys({a == Answer::Accept ? "Return" : a == Answer::No ? "alt+n" : "Escape"});
         }},
        {{"gxmessage", "gxmessage", {"gxmessage"}, {}},
         [](XDriver &x, std::string const &, Answer a, std::string const &) {
             // The keyboard starts in the text; Return presses the default
             // button, which is No in the "No" cases.
             x.keys({a == Answer::Close ? "Escape" : "Return"});
         }},
        {{"xmessage", "xmessage", {"xmessage"}, {}},
         [](XDriver &x, std::string const &window, Answer a, std::string const &) {
             // xmessage ignores Escape; a window that is closed is taken
             // from its client, as a window manager does with xmessage.
             if (a == Answer::Close) return x.kill(window);
             clickXmessageButton(x, window, a == Answer::Accept ? 0 : 1);
         }},
    };
    return list;
}

Desktop const &desktop(std::string const &name) { return byName(desktops(), name); }

struct BoxCase {
    std::string desktop;
    std::string type;
    Answer answer;
    int expected;
};

void PrintTo(BoxCase const &c, std::ostream *out) { *out << c.desktop << " " << c.type << " " << answerName(c.answer); }

std::string caseName(::testing::TestParamInfo<BoxCase> const &info) {
    return info.param.desktop + "_" + info.param.type + "_" + answerName(info.param.answer);
}

std::vector<BoxCase> boxCases() {
    std::vector<BoxCase> cases = {
        // every dialog type on zenity
        {"zenity", "ok", Answer::Accept, 1},
        {"zenity", "ok", Answer::Close, 0},
        {"zenity", "okcancel", Answer::Accept, 1},
        {"zenity", "okcancel", Answer::Close, 0},
        {"zenity", "yesnocancel", Answer::Accept, 1},
    };
    // the answers whose mapping differs from program to program
    // Tk's "ok" box once answered 1 when closed with Escape.
    cases.push_back({"tkinter", "ok", Answer::Accept, 1});
    for (Desktop const &d : desktops()) {
        if (d.name != "zenity") cases.push_back({d.name, "ok", Answer::Close, 0});
        cases.push_back({d.name, "yesno", Answer::Accept, 1});
        cases.push_back({d.name, "yesno", Answer::No, 0});
        cases.push_back({d.name, "yesnocancel", Answer::No, 2});
        cases.push_back({d.name, "yesnocancel", Answer::Close, 0});
    }
    return cases;
}

class DesktopBox : public E2eTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(DesktopBox, AnswersAsPressed) {
    BoxCase const &c = GetParam();
    Desktop const &d = desktop(c.desktop);
    Programs const programs(d.programs);
    CallOptions const options = optionsFor(d, programs);
    int const defaultButton = c.answer != Answer::No ? 1 : c.type == "yesnocancel" ? 2 : 0;
    ShownDialog const shown = showAndAnswer(
        *session, x, {"messageBox", kTitle, kMessage, c.type, "question", std::to_string(defaultButton)}, options,
        kTitle, [&](std::string const &window) { d.answer(x, window, c.answer, c.type); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), d.word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), std::to_string(c.expected)) << shown.report.describe();
}

INSTANTIATE_TEST_SUITE_P(Real, DesktopBox, ::testing::ValuesIn(boxCases()), caseName);

// DISPLAY names a server that is not there: that is no display, so none of
// the programs is started (each would give up by itself: GTK programs exit
// with 1 and a warning, Qt ones abort, tkinter raises), and the call answers
// nothing, with no program's complaint on standard error.
class UnreachableDisplay : public E2eTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(UnreachableDisplay, AnswersNothing) {
    Desktop const &d = desktop(GetParam());
    Programs programs{};
    for (std::string const &p : d.programs) programs.add(p);
    CallOptions options{d.env, {}, true};
    options.env["PATH"] = programs.path();
    std::string display = "47";
    while (::access(("/tmp/.X11-unix/X" + display).c_str(), F_OK) == 0) display += "1";
    options.env["DISPLAY"] = ":" + display;
    for (char const *type : {"ok", "okcancel", "yesno", "yesnocancel"}) {
        Call call(*session, {"messageBox", kTitle, kMessage, type, "question", "1"}, options);
        CallReport const report = call.finish();
        EXPECT_NE(report.value("backend"), d.word) << type << ": " << report.describe();
        EXPECT_EQ(report.value("result"), "0") << type << ": " << report.describe();
        EXPECT_EQ(report.errors.find("display"), std::string::npos) << type << ": " << report.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Real, UnreachableDisplay,
                         ::testing::Values("kdialog", "zenity", "yad", "tkinter", "gxmessage", "xmessage"),
                         [](auto const &info) { return info.param; });

// Text that markup or HTML would swallow: the program takes it without
// complaint and the box answers.  The forms the programs receive are checked
// in the fast suite (GLib and Pango read back what zenity and yad get); the
// screenshot is kept for a person to look at, not read here.
class MarkupText : public E2eTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(MarkupText, IsShownAsWritten) {
    Desktop const &d = desktop(GetParam());
    Programs const programs(d.programs);
    CallOptions options = optionsFor(d, programs);
    options.settings["gulvex_silent"] = 0;  // the programs' warnings stay visible
    ShownDialog const shown =
        showAndAnswer(*session, x, {"messageBox", "Tom & Jerry <b>", "Tom & Jerry <b>", "ok", "info", "1"}, options,
                      "Tom & Jerry <b>", [&](std::string const &window) { d.answer(x, window, Answer::Accept, "ok"); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), d.word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), "1") << shown.report.describe();
    for (char const *complaint : {"markup", "Markup", "Failed to set text"})
        EXPECT_EQ(shown.report.errors.find(complaint), std::string::npos) << shown.report.describe();
    std::cerr << "screenshot: " << shown.screenshot << "\n";
}

INSTANTIATE_TEST_SUITE_P(Real, MarkupText,
                         ::testing::Values("kdialog", "zenity", "yad", "tkinter", "gxmessage", "xmessage"),
                         [](auto const &info) { return info.param; });

}  // namespace
}  // namespace e2e
