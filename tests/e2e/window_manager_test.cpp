// The dialogs that attach themselves to the active window, under a real
// window manager (openbox) that keeps _NET_ACTIVE_WINDOW: with another
// program's window active the dialog is made that window's transient where
// the program attaches (kdialog; zenity 3 but for its file chooser, which
// takes the option and ignores it; zenity 4 ignores it everywhere, so the
// library leaves it out there), and with no window active it comes up on
// its own.  Either way it shows and answers as it does without a manager.
#include "dialogs.hpp"

#include "support/standins.hpp"

#include <cstdlib>
#include <thread>

namespace e2e {
namespace {

constexpr char const *kOther = "E2E Other";

enum class Attaches { Yes, OnZenity3, No };

struct AttachCase : RealBackend {
    CallArgs args;     // args[1] is the window's title; "ROOT" stands for the session's HOME
    std::vector<std::string> answer;
    std::string expected;  // with ROOT
    Attaches attaches;
};

void PrintTo(AttachCase const &c, std::ostream *out) { *out << c.name; }

std::string withHome(std::string text, std::string const &home) {
    std::size_t const at = text.find("ROOT");
    if (at != std::string::npos) text.replace(at, 4, home);
    return text;
}

// True where the installed zenity takes the attach option (zenity 3; 4
// only warns that it ignores it).
bool zenityAttaches() {
    RunResult const r = run({"zenity", "--version"}, Millis(10000));
    return r.exitCode == 0 && r.out.rfind("3.", 0) == 0;
}

std::vector<AttachCase> attachCases() {
    EnvChanges const kde{{"XDG_SESSION_DESKTOP", "KDE"}, {"QT_QPA_PLATFORMTHEME", "kde"}};
    std::vector<std::string> const kdialog{"kdialog", "zenity", "xprop"};
    std::vector<std::string> const zenity{"zenity", "xprop"};
    return {
        {{"kdialog_message", "kdialog", kdialog, kde}, {"messageBox", "E2E Attach", "Go on?", "yesno", "question", "1"},
         {"Return"}, "1", Attaches::Yes},
        {{"kdialog_input", "kdialog", kdialog, kde}, {"inputBox", "E2E Attach", "Name?", "Ann"}, {"Return"}, "Ann",
         Attaches::Yes},
        {{"kdialog_open", "kdialog", kdialog, kde}, {"openFileDialog", "E2E Attach", "ROOT/a.txt", "NULL", "0"},
         {"Return"}, "ROOT/a.txt", Attaches::Yes},
        {{"zenity_message", "zenity", zenity, {}}, {"messageBox", "E2E Attach", "Go on?", "yesno", "question", "1"},
         {"Return"}, "1", Attaches::OnZenity3},
        {{"zenity_input", "zenity", zenity, {}}, {"inputBox", "E2E Attach", "Name?", "Ann"}, {"Return"}, "Ann",
         Attaches::OnZenity3},
        // GTK 4's chooser takes the preselected file with its OK button only.
        {{"zenity_open", "zenity", zenity, {}}, {"openFileDialog", "E2E Attach", "ROOT/a.txt", "NULL", "0"}, {"alt+o"},
         "ROOT/a.txt", Attaches::No},
    };
}

class UnderAWindowManager : public E2eTest, public ::testing::WithParamInterface<AttachCase> {
protected:
    void SetUp() override {
        E2eTest::SetUp();
        session->startWindowManager();
        testkit::writeFile(session->home() + "/a.txt", "x");
        for (std::string const &p : GetParam().programs) programs.add(p);
    }
    CallOptions options() { return optionsFor(GetParam(), programs); }
    // Shows the case's dialog, answers it and returns the window it was
    // transient for ("" for none).
    std::string showAndAnswerCase() {
        AttachCase const &c = GetParam();
        CallArgs args = c.args;
        for (std::string &a : args) a = withHome(a, session->home());
        std::string transient = "(not read)";
        ShownDialog const shown =
            showAndAnswer(*session, x, args, options(), args[1], [&](std::string const &window) {
                transient = x.transientFor(window);
                // GTK 4 draws a while after its window is mapped: the
                // screenshot kept is taken once the dialog shows.
                EXPECT_TRUE(waitUntil([&] { return drawn(x.geometry(window)); }, Millis(10000), Millis(200)))
                    << "the dialog's window stayed dark";
                session->screenshot();
                // The file choosers take an immediate Return for their
                // completion.
                if (args[0] == "openFileDialog") std::this_thread::sleep_for(Millis(700));
                x.pressUntilGone(args[1], c.answer);
            });
        EXPECT_TRUE(shown.shown);
        EXPECT_EQ(shown.report.value("backend"), c.word) << shown.report.describe();
        EXPECT_EQ(shown.report.value("result"), withHome(c.expected, session->home())) << shown.report.describe();
        std::cerr << "screenshot: " << shown.screenshot << "\n";
        return transient;
    }
    Programs programs{};
};

// Starts another program's window and returns it once it shows.  Two
// ways of not showing were seen on a loaded machine.  The program ends
// before its window came up (the display refused its connection): it is
// started once more, and the wait ends as soon as it has ended.  Or its
// window stays an unmapped child of the root that openbox never took in,
// though the program asked for it to be shown: the map request is made once
// more, which openbox then handles.
std::optional<std::string> startOther(Session &session, XDriver &x) {
    for (int attempt = 1; attempt <= 2; ++attempt) {
        std::string const log = session.file("other" + std::to_string(attempt) + ".log");
        Process &other =
            session.start({{"xmessage", "-title", kOther, "-geometry", "400x200+40+40", "another program"}, {}, "", log, -1});
        auto ended = [&] { return !other.running(); };
        std::optional<std::string> window = x.waitWindow(kOther, Millis(10000), ended);
        if (!window && !ended()) {
            if (std::optional<std::string> unshown = x.anyWindow(kOther)) {
                std::cerr << "the other program's window is there but not shown: mapping it once more\n";
                x.map(*unshown);
            }
            window = x.waitWindow(kOther, Millis(20000), ended);
        }
        if (window) return window;
        std::string const why = testkit::readFile(log);
        if (!ended() || attempt == 2) {
            ADD_FAILURE() << "the other program's window never came up: " << why
                          << run({"xwininfo", "-root", "-tree"}).out;
            return std::nullopt;
        }
        std::cerr << "the other program ended before its window came up, starting it once more: " << why << "\n";
    }
    return std::nullopt;
}

TEST_P(UnderAWindowManager, AttachesToAnotherProgramsActiveWindow) {
    std::optional<std::string> other = startOther(*session, x);
    ASSERT_TRUE(other);
    x.activate(*other);
    ASSERT_EQ(x.activeWindow(), *other);
    Attaches const a = GetParam().attaches;
    bool const attaches = a == Attaches::Yes || (a == Attaches::OnZenity3 && zenityAttaches());
    std::string const transient = showAndAnswerCase();
    if (attaches) EXPECT_EQ(transient, *other) << "the dialog's WM_TRANSIENT_FOR";
    else EXPECT_NE(transient, *other) << "the dialog's WM_TRANSIENT_FOR";
}

TEST_P(UnderAWindowManager, ComesUpAloneWithNoWindowActive) {
    ASSERT_EQ(x.activeWindow(), "");
    showAndAnswerCase();
}

INSTANTIATE_TEST_SUITE_P(Real, UnderAWindowManager, ::testing::ValuesIn(attachCases()),
                         [](auto const &info) { return info.param.name; });

}  // namespace
}  // namespace e2e
