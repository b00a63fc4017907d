// The notification popup: the eight backends on stand-ins, the remote-shell
// rule and the message box that stands in.
#include "gulvex.h"
#include "standin_env.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include <functional>
#include <string>

using namespace testkit;
using standin_env::desktop;
using standin_env::awaitCallWith;
using standin_env::lastCallWith;

namespace {

using Args = std::vector<std::string>;

struct RowCase {
    char const *word;
    std::function<void(StandIns &)> install;
    std::map<std::string, std::optional<std::string>> env;
    char const *program;
    char const *marker;  // an argument (or part of one) that only the popup command has
    std::function<void(Args const &)> check;
};

// Asks for the backend word first, then shows the popup; "word|result".
std::string queryThenShow(char const *title, char const *message, char const *icon) {
    // The title "gulvex_query" turns the call into a question: nothing is shown, and the backend's
    // word is left in gulvex_response. It is copied before the second call, so the result reflects
    // the query alone.
    int const q = gulvex_notifyPopup("gulvex_query", message, icon);
    std::string const word = gulvex_response;
    int const shown = gulvex_notifyPopup(title, message, icon);
    // The two digits are the return values of the query and of the popup, so "dunst|11" means the
    // word was dunst and both calls returned 1.
    return word + "|" + std::to_string(q) + std::to_string(shown);
}

}  // namespace

TEST(NotifyBackends, EveryRowBuildsItsCommand) {
    std::string const osascript = "for a; do case \"$a\" in *'system version'*) echo \"$OSX\";; esac; done";
    std::vector<RowCase> const cases = {
        {"dunst",
         [](StandIns &s) {
             // dunstify only identifies the daemon through its -s answer; the popup itself goes
             // out through notify-send. SSH_TTY is set in this row to show that dunst is still
             // chosen over a remote shell.
             s.add("dunstify", {{"name:dunst\nvendor:knopwob\n", 0, "", "-s", ""}});
             s.add("notify-send");
         },
         {{"SSH_TTY", "/dev/pts/9"}}, "notify-send", "Build",
         [](Args const &a) { EXPECT_EQ(a, (Args{"Build", "line one\nline two"})); }},
        {"applescript", [&](StandIns &s) { s.add("osascript", {{"", 0, "", "", osascript}}); },
         {{"GVX_TEST_SYSNAME", "Darwin"}, {"OSX", "10.14"}}, "osascript", "display notification",
         [](Args const &a) {
             // From 10.9 on the bare try block is enough. The message gains a trailing space
             // before its closing quote, and its line feed is kept.
             EXPECT_EQ(a, (Args{"-e", "try", "-e", "display notification \"line one\nline two \" with title \"Build\" ",
                                "-e", "end try"}));
         }},
        {"applescript", [&](StandIns &s) { s.add("osascript", {{"", 0, "", "", osascript}}); },
         {{"GVX_TEST_SYSNAME", "Darwin"}, {"OSX", "10.8"}}, "osascript", "display notification",
         [](Args const &a) {
             // With 10.8 the same command is wrapped in a tell block for System Events, which
             // needs its own "end tell" after "end try".
             EXPECT_EQ(a, (Args{"-e", "tell application \"System Events\"", "-e", "Activate", "-e", "try", "-e",
                                "display notification \"line one\nline two \" with title \"Build\" ", "-e",
                                "end try", "-e", "end tell"}));
         }},
        {"kdialog", [](StandIns &s) { s.add("kdialog"); }, {}, "kdialog", "--passivepopup",
         [](Args const &a) {
             EXPECT_EQ(a, (Args{"--icon", "warning", "--title", "Build", "--passivepopup", "line one\nline two ",
                                "5"}));
         }},
        {"yad", [](StandIns &s) { s.add("yad"); }, {}, "yad", "--notification",
         [](Args const &a) {
             // Title and message share one --text argument, with a line feed between them.
             EXPECT_EQ(a, (Args{"--notification", "--image=warning", "--text=Build\nline one\nline two ", "--timeout=5"}));
         }},
        {"perl-dbus", [](StandIns &s) { s.add("perl"); }, {}, "perl", "Notify(", [](Args const &a) {
             ASSERT_EQ(a.size(), 2u);
             EXPECT_EQ(a[0], "-e");
             // rfind with position 0 returns 0 only when the script starts with this text. The
             // rest is searched for the Notify call alone, so other parts of the script may change
             // without failing the row.
             EXPECT_EQ(a[1].rfind("BEGIN{@INC=grep{m{^/}}@INC}use Net::DBus;my $sessionBus = Net::DBus->session;", 0), 0u);
             EXPECT_NE(a[1].find("$notificationId = $notificationsObject->Notify(shift, 0, 'warning', 'Build', "
                                 "'line one\nline two', [], {}, -1);"),
                       std::string::npos);
         }},
        {"python-dbus", [](StandIns &s) { s.add("python3"); }, {}, "python3", "notify.Notify", [](Args const &a) {
             // The message's line feed must reach Python as backslash and n, because a
             // single-quoted Python string cannot run over a line end. The Perl row above keeps a
             // real line feed.
             EXPECT_EQ(a, (Args{"-c", "import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import dbus;bus=dbus.SessionBus();notif=bus.get_object("
                                      "'org.freedesktop.Notifications','/org/freedesktop/Notifications');"
                                      "notify=dbus.Interface(notif,'org.freedesktop.Notifications');"
                                      "notify.Notify('',0,'warning','Build','line one\\nline two','','',5000)"}));
         }},
        {"notifysend", [](StandIns &s) { s.add("notify-send"); }, {}, "notify-send", "-i",
         [](Args const &a) { EXPECT_EQ(a, (Args{"-i", "warning", "Build | line one | line two"})); }},
        {"zenity", [](StandIns &s) { s.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}}); }, {}, "zenity",
         "--notification", [](Args const &a) {
             EXPECT_EQ(a, (Args{"--notification", "--window-icon", "warning", "--text",
                                "Build\nline one\nline two "}));
         }},
    };
    for (RowCase const &c : cases) {
        SCOPED_TRACE(c.word);
        StandIns s;
        c.install(s);
        Scenario sc = desktop(s);
        for (auto const &[k, v] : c.env) sc.env[k] = v;
        Outcome const o = runScenario(sc, [] { return queryThenShow("Build", "line one\nline two", "warning"); });
        EXPECT_EQ(o.value, std::string(c.word) + "|11");
        // yad's icon is left running in the background.
        Call const call = awaitCallWith(s, c.program, c.marker, true);
        // A call that was not found has empty arguments. Stopping here keeps the check from
        // reporting a confusing mismatch against nothing.
        ASSERT_FALSE(call.args.empty()) << "no popup call of " << c.program;
        c.check(call.args);
    }
}

TEST(NotifyBackends, NotifySendFlattensTabsAndLongMessagesWhole) {
    std::string longMessage;
    for (int i = 0; i < 400; ++i) longMessage += "line\n\tindented\t" + std::to_string(i) + "\n";
    std::string expected = "T | ";
    // A line feed followed by a tab becomes a bar with two spaces after it, a lone tab two spaces,
    // and a lone line feed " | ". So "line\n\tindented\t0\n" turns into "line |  indented  0 | ".
    for (int i = 0; i < 400; ++i) expected += "line |  indented  " + std::to_string(i) + " | ";
    StandIns s;
    s.add("notify-send");
    Outcome const o =
        runScenario(desktop(s), [&] { return std::to_string(gulvex_notifyPopup("T", longMessage.c_str(), nullptr)); });
    EXPECT_EQ(o.value, "1");
    ASSERT_EQ(s.callsOf("notify-send").size(), 1u);
    // Title and text form a single argument, and the null icon leaves no -i behind.
    EXPECT_EQ(s.callsOf("notify-send")[0].args, (Args{expected}));
}

// yad's notification stays until it is clicked: the call returns at once
// and the icon ends by itself.
TEST(NotifyBackends, YadReturnsAtOnce) {
    StandIns s;
    s.add("yad", {Reply{"", 0, "", "--notification", "sleep 6"}, Reply{"", 0, "", "--version", ""}});
    Outcome const o = runScenario(desktop(s), [] {
        auto const started = std::chrono::steady_clock::now();
        int const shown = gulvex_notifyPopup("T", "M", "info");
        bool const atOnce = std::chrono::steady_clock::now() - started < std::chrono::seconds(3);
        return std::to_string(shown) + (atOnce ? " at once" : " waited");
    });
    EXPECT_EQ(o.value, "1 at once");
    // The icon's process runs on its own after the popup call returned, so its recorded call has
    // to be awaited rather than just looked up.
    Call const call = awaitCallWith(s, "yad", "--notification");
    EXPECT_EQ(standin_env::argWithPrefix(call, "--timeout="), "5");
}

// The message box stands in over a remote shell without dunst, and where no
// notification program is usable (zenity before version class 5).
TEST(NotifyFallback, MessageBoxStandsIn) {
    struct Case {
        char const *name;
        std::map<std::string, std::optional<std::string>> env;
        // Puts a notify-send on PATH, so that the first row proves the remote-shell rule and not
        // merely the absence of a notification program.
        bool withNotifySend;
    } const cases[] = {
        {"remote shell without dunst", {{"SSH_TTY", "/dev/pts/9"}}, true},
        {"zenity of class 4 only", {}, false},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        StandIns s;
        s.add("zenity", {{"3.12.0\n", 0, "", "--version", ""}});
        if (c.withNotifySend) s.add("notify-send");
        Scenario sc = desktop(s);
        for (auto const &[k, v] : c.env) sc.env[k] = v;
        Outcome const o = runScenario(sc, [] { return queryThenShow("Build", "All done", "warning"); });
        // The query reports the message box's program, and the box counts as shown, just as a
        // popup would.
        EXPECT_EQ(o.value, "zenity|11");
        EXPECT_TRUE(s.callsOf("notify-send").empty());
        Call const box = lastCallWith(s, "zenity", "All done", true);
        ASSERT_FALSE(box.args.empty());
        // zenity was used, but as a box: no call with --notification may exist. Message and title
        // are then looked for as parts of arguments.
        EXPECT_TRUE(lastCallWith(s, "zenity", "--notification").args.empty());
        EXPECT_FALSE(lastCallWith(s, "zenity", "Build", true).args.empty());
    }
}

TEST(NotifyBackends, PerlIsPreferredToPython) {
    StandIns s;
    // With three usable backends installed, the reported word shows that perl comes ahead of both
    // python and notify-send.
    s.add("perl").add("python3").add("notify-send");
    Outcome const o = runScenario(desktop(s), [] { return queryThenShow("T", "M", nullptr); });
    EXPECT_EQ(o.value, "perl-dbus|11");
}
