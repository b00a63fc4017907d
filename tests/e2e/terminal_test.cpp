// The message box in text mode against the real programs: dialog and
// whiptail in the current terminal, the prompt on the process's own
// terminal (both in tmux), the prompt in a new xterm, and the notifications
// that stand in for a plain "ok" box.
#include "dialogs.hpp"

#include <sstream>
#include <sys/stat.h>

namespace e2e {
namespace {

constexpr char const *kTitle = "E2E Box";
constexpr char const *kMessage = "Shall we go on?";

std::size_t count(std::string const &text, std::string const &what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// --- dialog and whiptail in the current terminal ---

struct CursesCase {
    std::string program;
    std::string type;
    std::vector<std::string> keys;  // tmux key names, sent once the box is drawn
    int expected;
};

void PrintTo(CursesCase const &c, std::ostream *out) { *out << c.program << " " << c.type; }

class CursesBox : public E2eTest, public ::testing::WithParamInterface<CursesCase> {};

TEST_P(CursesBox, AnswersAsPressed) {
    CursesCase const &c = GetParam();
    Programs programs{c.program};
    CallOptions const options = cursesOptions(programs);
    std::string drawn;
    TerminalRun const r =
        runOnTmux(*session, {"messageBox", kTitle, kMessage, c.type, "question", "1"}, options, [&](Tmux &t) {
            ASSERT_TRUE(t.waitFor(kMessage)) << t.screen();
            drawn = t.screen();
            t.keys(c.keys);
        });
    EXPECT_EQ(r.value("backend"), c.program) << r.screen;
    EXPECT_EQ(r.value("result"), std::to_string(c.expected)) << r.screen;
    if (c.type == "okcancel") {
        EXPECT_NE(drawn.find("Ok"), std::string::npos) << drawn;
        EXPECT_NE(drawn.find("Cancel"), std::string::npos) << drawn;
    }
}

// dialog keeps the tabs of a text (the terminal's tab stops, counted from
// the box's left edge) where it used to make each a single space.
class DialogTabs : public E2eTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(DialogTabs, AreKept) {
    Programs programs{"dialog"};
    CallOptions const options = cursesOptions(programs);
    CallArgs const args = GetParam() == "messageBox" ? CallArgs{"messageBox", kTitle, "Tab\there", "ok", "info", "1"}
                                                     : CallArgs{"inputBox", kTitle, "Tab\there", ""};
    std::string screen;
    TerminalRun const r = runOnTmux(*session, args, options, [&](Tmux &t) {
        ASSERT_TRUE(t.waitFor("here")) << t.screen();
        screen = t.screen();
        t.keys({"Enter"});
    });
    EXPECT_EQ(screen.find("Tab here"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Tab   here"), std::string::npos) << screen;
    EXPECT_EQ(r.value("result"), GetParam() == "messageBox" ? "1" : "") << r.screen;
}

INSTANTIATE_TEST_SUITE_P(Real, DialogTabs, ::testing::Values("messageBox", "inputBox"),
                         [](auto const &info) { return info.param; });

std::vector<CursesCase> cursesCases() {
    std::vector<CursesCase> cases;
    for (char const *program : {"dialog", "whiptail"}) {
        cases.push_back({program, "yesno", {"Enter"}, 1});
        cases.push_back({program, "yesno", {"Tab", "Enter"}, 0});  // to No
        cases.push_back({program, "yesnocancel", {"Down", "Enter"}, 2});  // the entry No
        cases.push_back({program, "yesnocancel", {"Enter"}, 1});
        cases.push_back({program, "yesnocancel", {"Escape"}, 0});
        cases.push_back({program, "okcancel", {"Enter"}, 1});
        cases.push_back({program, "okcancel", {"Tab", "Enter"}, 0});  // to Cancel
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Real, CursesBox, ::testing::ValuesIn(cursesCases()), [](auto const &info) {
    std::string name = info.param.program + "_" + info.param.type;
    for (std::string const &k : info.param.keys) name += "_" + k;
    return name;
});

// --- the prompt on the process's own terminal ---

struct PromptCase {
    std::string type;
    std::string prompt;  // as tmux shows it, without the blank at its end
    std::string reply;  // an upper-case letter: case does not matter
    int expected;
};

void PrintTo(PromptCase const &c, std::ostream *out) { *out << c.type << " " << c.reply; }

class ConsolePrompt : public E2eTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(ConsolePrompt, AcceptsOnlyItsLetters) {
    PromptCase const &c = GetParam();
    Programs programs{};  // no dialog program at all
    CallOptions options{{{"PATH", programs.path()}}, {{"gulvex_allowCursesDialogs", 0}}, true};
    TerminalRun const r =
        runOnTmux(*session, {"messageBox", kTitle, kMessage, c.type, "question", "1"}, options, [&](Tmux &t) {
            ASSERT_TRUE(t.waitFor(c.prompt)) << t.screen();
            std::string const first = t.screen();
            EXPECT_NE(first.find("missing software!"), std::string::npos) << first;  // once, before the first prompt
            EXPECT_NE(first.find(kTitle), std::string::npos) << first;
            t.type("x");  // not one of its letters: asked again
            ASSERT_TRUE(waitUntil([&] { return count(t.screen(), c.prompt) >= 2; }, Millis(10000))) << t.screen();
            t.type(c.reply);
        });
    EXPECT_EQ(r.value("backend"), "basicinput") << r.screen;
    EXPECT_EQ(r.value("result"), std::to_string(c.expected)) << r.screen;
}

INSTANTIATE_TEST_SUITE_P(Real, ConsolePrompt,
                         ::testing::Values(PromptCase{"yesno", "y/n:", "Y", 1}, PromptCase{"yesno", "y/n:", "N", 0},
                                           PromptCase{"okcancel", "[O]kay/[C]ancel:", "C", 0},
                                           PromptCase{"yesnocancel", "[Y]es/[N]o/[C]ancel:", "N", 2}),
                         [](auto const &info) { return info.param.type + "_" + info.param.reply; });

// --- the prompt in a new xterm (no dialog program, no terminal of its own) ---

class XtermPrompt : public E2eTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(XtermPrompt, AnswersAsTyped) {
    PromptCase const &c = GetParam();
    Programs programs{"xterm", "bash"};
    CallOptions options{{{"PATH", programs.path()}}, {}, true};
    ShownDialog const shown =
        showAndAnswer(*session, x, {"messageBox", kTitle, kMessage, c.type, "question", "1"}, options, "morlank",
                      [&](std::string const &) {
                          // The script reads whole lines (the terminal is
                          // in line mode), one letter at a time.
                          x.type("x");
                          x.keys({"Return"});
                          x.type(c.reply);
                          x.keys({"Return"});
                      });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), "basicinput") << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), std::to_string(c.expected)) << shown.report.describe();
}

INSTANTIATE_TEST_SUITE_P(Real, XtermPrompt,
                         ::testing::Values(PromptCase{"yesno", "y/n:", "Y", 1},
                                           PromptCase{"yesnocancel", "[Y]es/[N]o/[C]ancel:", "N", 2},
                                           PromptCase{"okcancel", "[O]kay/[C]ancel:", "c", 0}),
                         [](auto const &info) { return info.param.type + "_" + info.param.reply; });

// --- notifications in place of a plain "ok" box ---

struct NotifyCase {
    std::string name;
    std::string word;
    std::vector<std::string> programs;
    std::string appname;
    bool oneLine;  // notify-send gets title and message as one summary line
};

void PrintTo(NotifyCase const &c, std::ostream *out) { *out << c.name; }

class NotificationBox : public E2eTest, public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(NotificationBox, ReachesTheDaemon) {
    NotifyCase const &c = GetParam();
    Programs programs{};
    for (std::string const &p : c.programs) programs.add(p);
    session->startDunst();
    CallOptions options{{{"PATH", programs.path()}}, {}, true};
    if (c.name == "python") {
        // /usr/bin/python3 has tkinter, which would show a window instead:
        // this python cannot import it.
        ::mkdir(session->file("notk").c_str(), 0755);
        ::mkdir(session->file("notk/tkinter").c_str(), 0755);
        testkit::writeFile(session->file("notk/tkinter/__init__.py"), "raise ImportError('no tkinter here')\n");
        options.env["PYTHONPATH"] = session->file("notk");
    }
    std::string const message = "Tom & Jerry <b>\nsecond line";
    Call call(*session, {"messageBox", kTitle, message, "ok", "info", "1"}, options);
    CallReport const r = call.finish(Millis(30000));
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_EQ(r.value("backend"), c.word) << r.describe();
    EXPECT_EQ(r.value("result"), "0") << r.describe();  // a notification answers nothing
    std::vector<Notification> const received = session->notifications(1);
    ASSERT_EQ(received.size(), 1u) << r.describe();
    EXPECT_EQ(received[0].appname, c.appname);
    if (c.oneLine) {
        EXPECT_EQ(received[0].summary, std::string(kTitle) + " | Tom & Jerry <b> | second line");
        EXPECT_EQ(received[0].body, "");
    } else {
        EXPECT_EQ(received[0].summary, kTitle);
        EXPECT_EQ(received[0].body, message);
    }
}

INSTANTIATE_TEST_SUITE_P(Real, NotificationBox,
                         ::testing::Values(NotifyCase{"python", "python-dbus", {"python3"}, "", false},
                                           NotifyCase{"perl", "perl-dbus", {"perl"}, "", false},
                                           NotifyCase{"notifysend", "notifysend", {"notify-send"}, "notify-send", true}),
                         [](auto const &info) { return info.param.name; });

}  // namespace
}  // namespace e2e
