// The probes against the programs installed on this machine: each one must
// see the real program as it is.
#include "fixture.hpp"

namespace e2e {
namespace {

// The system's own PATH: every real program, /usr/bin/python3 (which has
// tkinter and dbus) as the first python.
constexpr char const *kSystemPath = "/usr/bin:/bin:/usr/sbin:/sbin";

CallReport probe(Session &session, EnvChanges env) {
    env["PATH"] = kSystemPath;
    Call call(session, {"probes"}, {env, {{"gulvex_allowCursesDialogs", 1}}, false});
    return call.finish(Millis(60000));
}

// The version class the probe gives each zenity the suite runs on: it reads
// the version as major.minor digits, so 4.1 falls in the class of 3.0-3.9.
std::string zenityClassOfInstalled() {
    std::pair<char const *, char const *> const classes[] = {
        {"3.44.", "5"},  // Debian 12
        {"4.1.", "3"},   // Debian 13
    };
    RunResult const r = run({"zenity", "--version"}, Millis(10000));
    for (auto const &[prefix, value] : classes)
        if (r.out.rfind(prefix, 0) == 0) return value;
    ADD_FAILURE() << "no class known for zenity " << r.out;
    return "";
}

TEST_F(E2eTest, ProbesSeeTheInstalledPrograms) {
    for (char const *program : {"zenity", "kdialog", "dialog", "python3", "perl", "dunst", "notify-send", "xterm", "bash"})
        Programs{program};  // fails the test when one is missing
    session->startDunst();
    CallReport const r = probe(*session, {{"XDG_SESSION_DESKTOP", "KDE"}});
    ASSERT_EQ(r.exitCode, 0) << r.describe();

    std::string const zenityClass = zenityClassOfInstalled();
    std::pair<char const *, std::string> const expected[] = {
        {"gvx_zenity3Present", zenityClass},
        {"gvx_kdialogPresent", "2"},  // accepts --attach and --passivepopup
        {"isDialogVersionBetter09b", "1"},
        {"tkinter3Present", "1"},
        {"gPython3Name", "python3"},
        {"pythonDbusPresent", "1"},
        {"gPythonName", "python3"},
        {"perlDbusPresent", "2"},
        {"dunstPresent", "1"},
        {"notifysendPresent", "1"},
        {"terminalCommand", "xterm -fa 'DejaVu Sans Mono' -fs 10 -title morlank -e bash -c "},
    };
    for (auto const &[name, value] : expected) EXPECT_EQ(r.value(name), value) << name << "\n" << r.describe();
}

TEST_F(E2eTest, NotificationProbesNeedARunningDaemon) {
    // The same bus with nobody owning org.freedesktop.Notifications, and
    // zenity usable outside KDE, which passes kdialog over.  (dunstPresent
    // looks for a dunst process anywhere on the machine, so it is not asked.)
    CallReport const r = probe(*session, {});
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_EQ(r.value("pythonDbusPresent"), "0") << r.describe();
    EXPECT_EQ(r.value("perlDbusPresent"), "1") << r.describe();
    EXPECT_EQ(r.value("gvx_kdialogPresent"), "0") << r.describe();
    EXPECT_EQ(r.value("notifysendPresent"), "1") << r.describe();
}

}  // namespace
}  // namespace e2e
