// What each kind of session can show: X11, Wayland only, Wayland with
// Xwayland, and a DISPLAY whose server is gone.  The programs are stand-ins;
// the displays are the kit's listening sockets.
#include "core/call.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"
#include "support/displays.hpp"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using testkit::Reply;
using testkit::runScenario;
using testkit::Scenario;
using testkit::StandIns;

namespace {

using Env = std::map<std::string, std::optional<std::string>>;

enum class Session { X11, WaylandOnly, Xwayland, Stale };

char const *name(Session s) {
    switch (s) {
    case Session::X11: return "X11";
    case Session::WaylandOnly: return "Wayland only";
    case Session::Xwayland: return "Wayland with Xwayland";
    case Session::Stale: return "stale DISPLAY";
    }
    return "";
}

Scenario in(Session session, StandIns const &s, Env extra = {}) {
    Scenario sc;
    sc.env = {{"PATH", s.path()},          {"HOME", s.root()},         {"SSH_TTY", std::nullopt},
              {"XDG_SESSION_DESKTOP", std::nullopt}, {"GVX_TEST_SYSNAME", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt},
              {"GDK_BACKEND", std::nullopt}};
    if (session == Session::WaylandOnly) sc.env["DISPLAY"] = std::nullopt;
    else sc.env["DISPLAY"] = session == Session::Stale ? testkit::staleDisplay() : ":99";
    sc.displayAnswers = session != Session::Stale;
    sc.waylandAnswers = session == Session::WaylandOnly || session == Session::Xwayland;
    for (auto const &[k, v] : extra) sc.env[k] = v;
    return sc;
}

std::string const kMissingValue = "kdialog: Missing value after '--attach'.\n";

std::string messageQuery() {
    gulvex_messageBox("gulvex_query", "", "ok", "info", 1);
    return gulvex_response;
}

}  // namespace

// The word the message box's query leaves: the program it would run.  The
// GTK and Qt programs show on X11 and on Wayland; tkinter, the xmessage
// family and Xdialog only where X answers; nothing where no display does.
TEST(Sessions, EachProgramShowsOnlyWhereItCan) {
    struct Case {
        char const *program;
        std::vector<Reply> replies;
        char const *word;  // its query word where it can show
        bool onWayland;    // it draws on Wayland itself
    } const cases[] = {
        {"zenity", {Reply{"3.44.0\n", 0, "", "--version"}}, "zenity", true},
        {"yad", {Reply{}}, "yad", true},
        {"kdialog", {Reply{kMissingValue}}, "kdialog", true},
        {"python3", {Reply{}}, "python3-tkinter", false},
        {"xmessage", {Reply{}}, "xmessage", false},
        {"gxmessage", {Reply{}}, "gxmessage", false},
        {"Xdialog", {Reply{}}, "xdialog", false},
        {"gdialog", {Reply{}}, "gdialog", false},
    };
    for (Case const &c : cases) {
        for (Session session : {Session::X11, Session::WaylandOnly, Session::Xwayland, Session::Stale}) {
            SCOPED_TRACE(std::string(c.program) + " in " + name(session));
            StandIns s;
            s.add(c.program, c.replies);
            auto const out = runScenario(in(session, s), messageQuery);
            bool const shows = session != Session::Stale && (c.onWayland || session != Session::WaylandOnly);
            EXPECT_EQ(out.value == c.word, shows) << out.value;
            // (python is asked about its modules wherever it is installed)
            if (!shows && std::string(c.program) != "python3") {
                EXPECT_TRUE(s.callsOf(c.program).empty());
            }
        }
    }
}

// kdialog on Wayland without X is told to use Qt's Wayland platform, in its
// own command line, unless the caller chose a platform.
TEST(Sessions, KdialogGetsQtsWaylandPlatformWhereNoXAnswers) {
    struct Case {
        Session session;
        Env env;
        char const *platform;  // what kdialog's dialog saw
    } const cases[] = {
        {Session::WaylandOnly, {}, "[wayland]"},
        {Session::WaylandOnly, {{"QT_QPA_PLATFORM", "offscreen"}}, "[offscreen]"},
        {Session::Xwayland, {}, "[]"},
        {Session::X11, {}, "[]"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(name(c.session));
        StandIns s;
        std::string const seen = s.file("platform");
        s.add("kdialog", {Reply{"", 0, "", "--msgbox", "echo \"[$QT_QPA_PLATFORM]\" >> '" + seen + "'"},
                          Reply{kMissingValue}});
        auto const out = runScenario(in(c.session, s, c.env), [] {
            gulvex_messageBox("T", "M", "ok", "info", 1);
            return std::string(getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "");
        });
        EXPECT_EQ(testkit::readFile(seen), std::string(c.platform) + "\n");
        EXPECT_EQ(out.value, c.env.count("QT_QPA_PLATFORM") ? "offscreen" : "") << "the caller's environment is its own";
    }
}

// The terminal window of the prompts: an X11 session has the emulators of
// X; one where only Wayland answers, those that draw on Wayland, each with
// its own options for the title and the command.
TEST(Sessions, TerminalWindowsOfWaylandOnly) {
    struct Case {
        Session session;
        std::vector<char const *> emulators;
        char const *expected;
    } const cases[] = {
        {Session::X11, {"xterm", "konsole"}, "xterm -fa 'DejaVu Sans Mono' -fs 10 -title morlank -e bash -c "},
        {Session::Xwayland, {"xterm", "konsole"}, "xterm -fa 'DejaVu Sans Mono' -fs 10 -title morlank -e bash -c "},
        {Session::WaylandOnly, {"xterm", "konsole"}, "konsole -p tabtitle=morlank -e bash -c "},
        {Session::WaylandOnly, {"xterm", "kterm", "xfce4-terminal"}, "xfce4-terminal -T morlank -x bash -c "},
        {Session::WaylandOnly, {"xterm", "Eterm", "pterm"}, "(null)"},
        {Session::Stale, {"xterm", "konsole"}, "(null)"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(name(c.session));
        StandIns s;
        s.real("bash");
        for (char const *e : c.emulators) s.add(e);
        auto const out = runScenario(in(c.session, s), [] { return testkit::orNull(gvx::terminalCommand()); });
        EXPECT_EQ(out.value, c.expected);
    }
}

// Attaching to the active window: only a real window id, only for a program
// that draws on X, and X is not asked at all where the program draws on
// Wayland.
TEST(Sessions, AttachOnlyWhereItCanWork) {
    std::string const active = "_NET_ACTIVE_WINDOW(WINDOW)\t0x1a00004\n";
    struct Case {
        char const *what;
        char const *program;
        Session session;
        Env env;
        char const *xpropSays;
        bool attached;
        bool xpropAsked;
    } const cases[] = {
        {"zenity on X11", "zenity", Session::X11, {}, active.c_str(), true, true},
        {"no active window", "zenity", Session::X11, {}, "_NET_ACTIVE_WINDOW(WINDOW)\t0x0\n", false, true},
        {"a zero id written long", "zenity", Session::X11, {}, "_NET_ACTIVE_WINDOW(WINDOW)\t0x00000000\n", false, true},
        {"zenity on Wayland with Xwayland", "zenity", Session::Xwayland, {}, active.c_str(), false, false},
        {"zenity forced to X", "zenity", Session::Xwayland, {{"GDK_BACKEND", "x11"}}, active.c_str(), true, true},
        {"zenity forced to X first", "zenity", Session::Xwayland, {{"GDK_BACKEND", "x11,wayland"}}, active.c_str(), true,
         true},
        {"zenity with Qt forced to X", "zenity", Session::Xwayland, {{"QT_QPA_PLATFORM", "xcb"}}, active.c_str(), false,
         false},
        {"kdialog on X11", "kdialog", Session::X11, {}, active.c_str(), true, true},
        {"kdialog on Wayland with Xwayland", "kdialog", Session::Xwayland, {}, active.c_str(), false, false},
        {"kdialog forced to X", "kdialog", Session::Xwayland, {{"QT_QPA_PLATFORM", "xcb"}}, active.c_str(), true, true},
        {"kdialog with GTK forced to X", "kdialog", Session::Xwayland, {{"GDK_BACKEND", "x11"}}, active.c_str(), false,
         false},
        {"kdialog on Wayland only", "kdialog", Session::WaylandOnly, {}, active.c_str(), false, false},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        StandIns s;
        s.add("xprop", {Reply{c.xpropSays}});
        if (std::string(c.program) == "zenity") s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version"}, Reply{}});
        else s.add("kdialog", {Reply{kMissingValue, 0, "", "--attach"}, Reply{kMissingValue, 0, "", "--passivepopup"},
                               Reply{}});
        runScenario(in(c.session, s, c.env), [] {
            gulvex_messageBox("T", "M", "ok", "info", 1);
            return std::string();
        });
        auto const calls = s.callsOf(c.program);
        ASSERT_FALSE(calls.empty());
        std::string const dialog = calls.back().joined();
        EXPECT_EQ(dialog.find("--attach=0x1a00004") != std::string::npos, c.attached) << dialog;
        EXPECT_EQ(dialog.find("--attach=0x0") == std::string::npos, true) << dialog;
        EXPECT_EQ(!s.callsOf("xprop").empty(), c.xpropAsked);
    }
}

// A DISPLAY whose server is gone is no display: with a terminal the prompt
// comes there, and its warning says that the programs are installed but no
// display answers; without one the call has no dialog to show, and no
// program is started.
TEST(Sessions, AStaleDisplayIsNoDisplay) {
    StandIns s;
    s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version"}, Reply{"0\n", 1, "Gtk-WARNING: cannot open display"}});
    auto const prompt = testkit::runOnTerminal(
        in(Session::Stale, s), [] { return std::to_string(gulvex_messageBox("T", "M", "yesno", "question", 1)); },
        [](testkit::Terminal &t) {
            ASSERT_TRUE(t.waitFor("y/n: "));
            t.type("y");
        });
    EXPECT_EQ(prompt.value, "1");
    EXPECT_NE(prompt.output.find("no display! (we will try basic console input)"), std::string::npos) << prompt.output;
    EXPECT_NE(prompt.output.find("Installed: zenity.\r\nBut no display answers:\r\n   X: socket @/tmp/.X11-unix/X"),
              std::string::npos)
        << prompt.output;
    EXPECT_EQ(prompt.output.find("missing software"), std::string::npos) << prompt.output;
    EXPECT_TRUE(s.callsOf("zenity").empty());

    auto const none = runScenario(in(Session::Stale, s), [] {
        std::string r = std::to_string(gulvex_messageBox("T", "M", "yesno", "question", 1));
        return r + "|" + testkit::orNull(gulvex_inputBox("T", "M", "D"));
    });
    EXPECT_EQ(none.value, "0|(null)");
    EXPECT_TRUE(s.callsOf("zenity").empty());
}

// With no dialog program installed the warning names what is missing, as
// it always has.
TEST(Sessions, TheWarningNamesWhatTheSessionLacks) {
    struct Case {
        char const *what;
        Session session;
        bool zenity;
        char const *title;
        char const *text;
    } const cases[] = {
        {"no program, stale display", Session::Stale, false, "missing software!", "morlank on UNIX needs:"},
        {"zenity, stale display", Session::Stale, true, "no display!", "Installed: zenity.\n"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.what);
        StandIns s;
        if (c.zenity) s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version"}});
        auto const out = runScenario(in(c.session, s), [] {
            messageQuery();  // the backend order looks the programs up
            gvx::ConsoleWarning const w = gvx::consoleWarning();
            return w.title + "|" + w.text;
        });
        EXPECT_EQ(out.value.compare(0, std::strlen(c.title), c.title), 0) << out.value;
        EXPECT_NE(out.value.find(c.text), std::string::npos) << out.value;
    }
}

// A compositor may start Xwayland when its X socket is first connected to:
// where a program that draws on Wayland serves the call, X is never
// connected to.  A program that needs X does connect.
TEST(Sessions, WaylandUsedAloneMakesNoXConnection) {
    struct Case {
        char const *program;
        std::vector<Reply> replies;
        int xConnections;
    } const cases[] = {
        {"zenity", {Reply{"3.44.0\n", 0, "", "--version"}, Reply{}}, 0},
        {"yad", {Reply{}}, 0},
        {"xmessage", {Reply{}}, 1},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.program);
        StandIns s;
        s.add(c.program, c.replies).add("xprop", {Reply{"_NET_ACTIVE_WINDOW(WINDOW)\t0x1a00004\n"}});
        testkit::FakeDisplay const xwayland = testkit::FakeDisplay::x(true);  // counts its connections
        Scenario sc = in(Session::Xwayland, s, {{"DISPLAY", xwayland.name()}});
        sc.displayAnswers = false;  // DISPLAY stays on the counting socket
        runScenario(sc, [] {
            gulvex_messageBox("T", "M", "ok", "info", 1);
            gulvex_inputBox("T", "M", "D");
            return std::string();
        });
        int connections = 0;
        while (xwayland.accept()) ++connections;
        EXPECT_EQ(connections, c.xConnections);
        EXPECT_FALSE(s.callsOf(c.program).empty());
        EXPECT_TRUE(s.callsOf("xprop").empty());
    }
}
