// The environment probes: presence, display context, terminal and curses
// tools, desktop tools and notification programs, with their caches, the
// graphic gate and the trace lines.
#include "core/call.hpp"
#include "core/program.hpp"
#include "core/runner.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"
#include "support/displays.hpp"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testkit::Reply;
using testkit::runScenario;
using testkit::Scenario;
using testkit::StandIns;

namespace {

using Env = std::map<std::string, std::optional<std::string>>;

// A clean environment: the stand-ins' PATH and nothing of the desktop the
// tests happen to run in.
Scenario on(StandIns const &kit, Env extra = {}) {
    // The fixed entries come first and extra is laid over them, so a test can replace any of them:
    // {"DISPLAY", ":1"} takes the place of the unset one. An entry of nullopt unsets the variable,
    // which differs from setting it to an empty string. GVX_TEST_SYSNAME supplies the system name,
    // so the macOS branches can run elsewhere.
    Scenario s;
    s.env = {{"PATH", kit.path()},       {"DISPLAY", std::nullopt},     {"SSH_TTY", std::nullopt},
             {"GVX_TEST_SYSNAME", std::nullopt}, {"XDG_SESSION_DESKTOP", std::nullopt}};
    for (auto const &[k, v] : extra) s.env[k] = v;
    return s;
}

std::string n(int value) { return std::to_string(value); }

}  // namespace

// The line has to name something that exists, and the path left after following links must hold
// the program's name. bin/qarma is there and can be run, but it leads to "otherprog" and so does
// not count as qarma.
TEST(PresenceProbe, AcceptsOnlyResolvedPathsHoldingTheName) {
    StandIns kit;
    kit.add("zenity");
    testkit::writeFile(kit.file("otherprog"), "#!/bin/sh\n", 0755);
    std::string const link = kit.file("bin/qarma");
    ASSERT_EQ(::symlink(kit.file("otherprog").c_str(), link.c_str()), 0);
    ASSERT_EQ(::symlink(kit.file("gone").c_str(), kit.file("bin/yad").c_str()), 0);

    std::string const zenity = kit.file("bin/zenity");
    EXPECT_TRUE(gvx::presentFromLine("zenity", zenity + "\n"));
    EXPECT_FALSE(gvx::presentFromLine("zenity", std::nullopt));
    EXPECT_FALSE(gvx::presentFromLine("zenity", "zenity: not found\n"));
    // Some shells answer with a message that holds both the name and slashes, so finding the name
    // in the line is not enough; the line must resolve as a path.
    EXPECT_FALSE(gvx::presentFromLine("zenity", "no zenity in /usr/bin /bin\n"));
    EXPECT_FALSE(gvx::presentFromLine("qarma", link + "\n")) << "a link to a file lacking the name";
    EXPECT_FALSE(gvx::presentFromLine("yad", kit.file("bin/yad") + "\n")) << "a dangling link";
    EXPECT_FALSE(gvx::presentFromLine("zenity", "zenity\n")) << "an alias-like word does not resolve";

    auto out = runScenario(on(kit), [] {
        gulvex_verbose = 1;
        // Each probe stands in its own statement, since the operands of one "+" may run in either
        // order and the trace lines are compared in sequence.
        std::string r = n(gvx::detectPresence("zenity"));
        r += n(gvx::detectPresence("qarma"));
        return r + n(gvx::detectPresence("kdialog"));
    });
    EXPECT_EQ(out.value, "100");
    EXPECT_EQ(out.output, "detectPresence zenity 1\ndetectPresence qarma 0\ndetectPresence kdialog 0\n");
}

// The search runs in the process; each case is checked against fixed
// expectations and against what the shell's "command -v" prints for it.
TEST(PresenceProbe, SearchesPathAsTheShellDoes) {
    StandIns kit;
    std::string const root = kit.root();
    // Parents come before their children, as mkdir makes one level only. EEXIST is accepted for a
    // directory the kit has already made. a/dirprog is a directory on purpose: it bears the name
    // of the program that lies in b.
    for (char const *dir : {"a", "b", "w", "w/sub", "real", "a/dirprog"})
        ASSERT_EQ(::mkdir((root + "/" + dir).c_str(), 0755) == 0 || errno == EEXIST, true) << dir;
    testkit::writeFile(root + "/a/prog", "#!/bin/sh\n", 0644);  // not executable
    testkit::writeFile(root + "/real/zenity-3.44", "#!/bin/sh\n", 0755);
    testkit::writeFile(root + "/real/other", "#!/bin/sh\n", 0755);
    testkit::writeFile(root + "/plain", "text\n", 0644);
    for (char const *name : {"b/prog", "b/dirprog", "b/dangle", "w/here", "w/sub/tool"})
        testkit::writeFile(root + "/" + name, "#!/bin/sh\n", 0755);
    ASSERT_EQ(::symlink((root + "/gone").c_str(), (root + "/a/dangle").c_str()), 0);
    // A relative link target is resolved from the directory of the link, so this one leads from a
    // to real. The file there still holds "zenity" in its name, while the target of the next link,
    // "other", does not hold "qarma".
    ASSERT_EQ(::symlink("../real/zenity-3.44", (root + "/a/zenity").c_str()), 0);
    ASSERT_EQ(::symlink("../real/other", (root + "/a/qarma").c_str()), 0);

    // The table walks through the rules of a PATH search. An empty entry at the start, between two
    // colons or at the end means the working directory, as does a PATH that is set but empty. With
    // PATH unset the working directory does not count. A name with a slash skips the search, and
    // then even a file that is not executable is taken.
    struct Case {
        char const *what;
        std::optional<std::string> path;  // PATH, '@' standing for the scratch root; nullopt: unset
        char const *name;                 // '@' likewise
        char const *line;                 // what the search finds ('@' likewise); "" nothing; nullptr: the machine's
        int present;                      // -1: whatever the shell says
    } const cases[] = {
        {"a non-executable file is passed over", "@/a:@/b", "prog", "@/b/prog", 1},
        {"a directory named like the program is passed over", "@/a:@/b", "dirprog", "@/b/dirprog", 1},
        {"a dangling link is passed over", "@/a:@/b", "dangle", "@/b/dangle", 1},
        {"only a non-executable file, a directory, a dangling link", "@/a", "prog", "", 0},
        {"a link to a file holding the name", "@/a", "zenity", "@/a/zenity", 1},
        {"a link to a file lacking the name", "@/a", "qarma", "@/a/qarma", 0},
        {"the working directory does not count without an empty entry", "@/a:@/b", "here", "", 0},
        {"an empty entry first is the working directory", ":@/a", "here", "here", 1},
        {"an empty entry between", "@/a::@/b", "here", "here", 1},
        {"an empty entry last", "@/a:", "here", "here", 1},
        {"an empty PATH is the working directory alone", "", "here", "here", 1},
        {"an empty PATH finds nothing else", "", "sh", "", 0},
        {"a relative entry", "@/a:sub", "tool", "sub/tool", 1},
        {"no PATH: the shell's own list, not the working directory", std::nullopt, "here", "", 0},
        {"no PATH: the shell's own list finds sh", std::nullopt, "sh", nullptr, -1},
        {"a name with a slash is taken as it is", "@/a", "@/b/prog", "@/b/prog", 1},
        {"a name with a slash need not be executable", "@/a", "@/plain", "@/plain", 1},
        {"a name with a slash that is a dangling link", "@/b", "@/a/dangle", "", 0},
        {"a relative name with a slash", "@/a", "sub/tool", "sub/tool", 1},
    };
    // Lets the table be written before the scratch directory's name is known: "@/a:@/b" becomes
    // the two full paths under root.
    auto at = [&](std::string text) { return gvx::replaceAll(text, "@", root); };

    for (Case const &c : cases) {
        std::string const name = at(c.name);
        Scenario s = on(kit);
        // An unset PATH and an empty one are different cases, so nullopt is passed on and not
        // turned into "".
        s.env["PATH"] = c.path ? std::optional<std::string>(at(*c.path)) : std::nullopt;
        auto out = runScenario(s, [&] {
            // The change of directory happens in the scenario's own process and leaves the test
            // runner where it is. "w" holds "here" and "sub/tool", which the empty and relative
            // entries are meant to find.
            if (::chdir((root + "/w").c_str()) != 0) return std::string("no working directory");
            std::optional<std::string> const shell = gvx::firstLineOf("command -v " + name + " 2>/dev/null ");
            int const shellPresent = gvx::presentFromLine(name.c_str(), shell) ? 1 : 0;
            // Raised only after the shell has been asked, so the captured output holds nothing but
            // the one detectPresence line checked at the end.
            gulvex_verbose = 1;
            int const present = gvx::detectPresence(name.c_str());
            std::string const found = gvx::commandPath(name.c_str()).value_or("");
            // Four fields: the path found, the presence, the shell's line and the presence judged
            // from that line. The last is a digit and so not empty, which matters because getline
            // would drop an empty field at the end and the count of four would fail.
            return found + "|" + n(present) + "|" + shell.value_or("") + "|" + n(shellPresent);
        });
        std::vector<std::string> got;
        std::istringstream fields(out.value);
        for (std::string field; std::getline(fields, field, '|');) got.push_back(field);
        ASSERT_EQ(got.size(), 4u) << c.what << ": " << out.value;
        // Where sh lies depends on the machine, so that row asks only that something was found and
        // leaves the rest to the comparison with the shell.
        if (c.line) {
            EXPECT_EQ(got[0], at(c.line)) << c.what;
        } else {
            EXPECT_FALSE(got[0].empty()) << c.what;
        }
        // The shell's line still carries its line feed, so one is added to a path that was found;
        // nothing found must match an empty line.
        EXPECT_EQ(got[0].empty() ? "" : got[0] + "\n", got[2]) << c.what << ": the shell prints another line";
        if (c.present >= 0) {
            EXPECT_EQ(got[1], n(c.present)) << c.what;
        }
        EXPECT_EQ(got[1], got[3]) << c.what << ": the shell's line gives another answer";
        EXPECT_EQ(out.output, "detectPresence " + name + " " + got[1] + "\n") << c.what;
    }
}

TEST(TerminalTest, AnswersWhetherStandardOutputIsATerminalOnce) {
    auto piped = runScenario({}, [] {
        gulvex_verbose = 1;
        // Both calls answer 0, but the trace below holds a single line: the second answer came
        // from the first one's cache.
        return n(gvx::isTerminalRunning()) + n(gvx::isTerminalRunning());
    });
    EXPECT_EQ(piped.value, "00");
    EXPECT_EQ(piped.output, "isTerminalRunning 0\n");
    auto tty = testkit::runOnTerminal({}, [] { return n(gvx::isTerminalRunning()); }, [](testkit::Terminal &) {});
    EXPECT_EQ(tty.value, "1");
}

TEST(GraphicMode, FollowsSettingsDisplayAndSystem) {
    StandIns kit;  // no terminal emulator, no bash
    std::string const stale = testkit::staleDisplay();
    // The expected value holds for graphicMode and displayAtHand alike. A DISPLAY that is set but
    // does not answer counts as none, unless Wayland answers, the system is macOS used locally, or
    // the caller assumes a display. Over ssh macOS needs a DISPLAY like the others. "Darwinx"
    // shows that the whole system name is compared.
    struct Case {
        char const *what;
        Env env;
        int force, assume;
        int expected;
        bool answers = true;   // the local DISPLAY set answers
        bool wayland = false;  // a Wayland socket answers
    } const cases[] = {
        {"a DISPLAY that answers", {{"DISPLAY", ":1"}}, 0, 0, 1},
        {"a DISPLAY that does not answer", {{"DISPLAY", stale}}, 0, 0, 0, false},
        {"an empty DISPLAY names no display", {{"DISPLAY", ""}}, 0, 0, 0},
        {"Wayland only", {}, 0, 0, 1, true, true},
        {"Wayland, and a DISPLAY that does not answer", {{"DISPLAY", stale}}, 0, 0, 1, false, true},
        {"a stale DISPLAY, assumed display", {{"DISPLAY", stale}}, 0, 1, 1, false},
        {"macOS locally, a stale DISPLAY", {{"GVX_TEST_SYSNAME", "Darwin"}, {"DISPLAY", stale}}, 0, 0, 1, false},
        {"no DISPLAY off macOS", {}, 0, 0, 0},
        {"assumed display", {}, 0, 1, 1},
        {"macOS locally", {{"GVX_TEST_SYSNAME", "Darwin"}}, 0, 0, 1},
        {"macOS over ssh", {{"GVX_TEST_SYSNAME", "Darwin"}, {"SSH_TTY", "/dev/pts/1"}}, 0, 0, 0},
        {"macOS over ssh with DISPLAY", {{"GVX_TEST_SYSNAME", "Darwin"}, {"SSH_TTY", "x"}, {"DISPLAY", ":1"}}, 0, 0, 1},
        {"console forced, no terminal at hand", {{"DISPLAY", ":1"}}, 1, 0, 1},
        {"a system name longer than Darwin", {{"GVX_TEST_SYSNAME", "Darwinx"}}, 0, 0, 0},
    };
    for (Case const &c : cases) {
        Scenario sc = on(kit, c.env);
        sc.displayAnswers = c.answers;
        sc.waylandAnswers = c.wayland;
        auto out = runScenario(sc, [&] {
            gulvex_forceConsole = c.force;
            gulvex_assumeGraphicDisplay = c.assume;
            return n(gvx::graphicMode()) + n(gvx::displayAtHand());
        });
        EXPECT_EQ(out.value, n(c.expected) + n(c.expected)) << c.what;
    }
    // Forcing the console takes effect only where a console is to be had. In the table's row for
    // it there is neither a terminal nor an emulator, so the mode stays graphic; here standard
    // output is a terminal, and the setting wins even over the assumed display.
    auto forced = testkit::runOnTerminal(on(kit, {{"DISPLAY", ":1"}}), [] {
        gulvex_forceConsole = 1;
        gulvex_assumeGraphicDisplay = 1;
        return n(gvx::graphicMode());
    }, [](testkit::Terminal &) {});
    EXPECT_EQ(forced.value, "0") << "console forced with a terminal on standard output";

    // Added only now, because the table above relies on a kit without a shell or an emulator. With
    // both present a console window could be opened, so forcing the console turns graphic mode off
    // without a terminal on standard output.
    kit.real("bash").add("xterm");
    auto emulator = runScenario(on(kit, {{"DISPLAY", ":1"}}), [] {
        gulvex_forceConsole = 1;
        return n(gvx::graphicMode());
    });
    EXPECT_EQ(emulator.value, "0") << "console forced with a terminal emulator";
}

TEST(AppleScriptProbes, OsascriptAndTheMacOSVersion) {
    // The trace shows the number that is compared: major times 100 plus minor. 10.8.5 gives 1008
    // and is refused, 10.9 gives 1009 and is the lowest accepted, 11.2 gives 1102. An empty line
    // or one without a number gives 0.
    struct Case {
        char const *versionLine;
        char const *trace;  // the version probe's trace line
        int expected;
    } const cases[] = {
        // The line is traced as read, its line feed included.
        {"10.8.5\n", "Osx10 = 0, 1008 = 10.8.5\n\n", 0},
        {"10.9\n", "Osx10 = 1, 1009 = 10.9\n\n", 1},
        {"11.2\n", "Osx10 = 1, 1102 = 11.2\n\n", 1},
        {"", "Osx10 = 0, 0 = \n", 0},
        {"eleven\n", "Osx10 = 0, 0 = eleven\n\n", 0},
    };
    for (Case const &c : cases) {
        StandIns kit;
        kit.add("osascript", {Reply{c.versionLine}});
        auto out = runScenario(on(kit, {{"GVX_TEST_SYSNAME", "Darwin"}}), [] {
            // Asked before the trace is switched on, so the output compared below holds only the
            // line of the version probe.
            int const present = gvx::osascriptPresent();
            gulvex_verbose = 1;
            std::string r = n(present) + n(gvx::isOsxVersionBetter109());
            // The second call must repeat the answer without starting osascript again; the count
            // of calls below checks that.
            return r + n(gvx::isOsxVersionBetter109());
        });
        EXPECT_EQ(out.value, "1" + n(c.expected) + n(c.expected)) << c.versionLine;
        EXPECT_EQ(out.output, c.trace);
        ASSERT_EQ(kit.callsOf("osascript").size(), 1u) << "cached";
        EXPECT_EQ(kit.callsOf("osascript")[0].joined(), "-e set osver to system version of (system info)");
    }

    StandIns kit;
    kit.add("osascript");
    // osascript is installed and a DISPLAY is set, so ssh alone is the reason for the 0. The first
    // and last digits show the warning flag before and after the probe.
    auto remote = runScenario(on(kit, {{"GVX_TEST_SYSNAME", "Darwin"}, {"SSH_TTY", "/dev/pts/0"}, {"DISPLAY", ":0"}}),
                              [] {
                                  std::string r = n(gvx::consoleWarningShown);
                                  r += n(gvx::osascriptPresent());
                                  return r + n(gvx::consoleWarningShown);
                              });
    EXPECT_EQ(remote.value, "001") << "never over ssh, and the console warning is settled";
    StandIns none;
    auto absent = runScenario(on(none, {{"SSH_TTY", "x"}}), [] {
        std::string r = n(gvx::osascriptPresent());
        return r + n(gvx::consoleWarningShown);
    });
    EXPECT_EQ(absent.value, "01") << "the warning flag is raised even without osascript";
}

// The version and module probes start their programs without a shell;
// standard error goes where the shell's redirections sent it: into the
// answer for kdialog's option test and perl's module test, away for the
// python tests, to this process's standard error for the version lines.
TEST(VersionProbes, ErrorOutputGoesWhereTheShellSentIt) {
    // Each program writes its own text on standard error, so the file shows which of them were let
    // through. For kdialog the complaint is the only sign that it knows the option, since it
    // prints nothing on standard output.
    StandIns kit;
    kit.real("bash")
        .add("zenity", {Reply{"3.44.0\n", 0, "zenity says\n", "--version"}})
        .add("kdialog", {Reply{"", 0, "kdialog: Missing value after '--attach'.\n"}})
        .add("python3", {Reply{"", 0, "python says\n"}})
        .add("perl", {Reply{"", 0, "Can't locate Net/DBus.pm in @INC\n"}})
        .add("gnome-terminal", {Reply{"GNOME Terminal 3.6.2\n", 0, "terminal says\n", "--version"}})
        .add("dialog", {Reply{"Version: 1.3-20230209\n", 0, "dialog says\n", "--version"}})
        .add("osascript", {Reply{"10.9\n", 0, "osascript says\n"}});
    std::string const errors = kit.file("stderr");
    // The KDE session matters: zenity is installed as well, and outside KDE and lxqt a usable
    // zenity keeps kdialog from being asked, as KdialogLevel checks.
    auto out = runScenario(on(kit, {{"DISPLAY", ":4"}, {"XDG_SESSION_DESKTOP", "KDE"}}), [&] {
        std::fflush(stderr);
        // Descriptor 2 is kept aside and pointed at a file, so the programs started below inherit
        // the file. The flush before it writes out text that is still buffered while it can go to
        // the old place.
        int const saved = ::dup(2);
        int const file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, 2);
        ::close(file);
        // Needed for the dialog version test further down, since dialog is reported absent while
        // curses dialogs are not allowed.
        gulvex_allowCursesDialogs = 1;
        std::string r = n(gvx_zenity3Present());
        r += n(gvx_kdialogPresent());
        r += n(gvx::tkinter3Present());
        r += n(gvx::pythonDbusPresent());
        r += n(gvx::perlDbusPresent());
        r += "|" + testkit::orNull(gvx::terminalCommand()) + "|";
        r += n(isDialogVersionBetter09b());
        r += n(gvx::isOsxVersionBetter109());
        // A version probe does not wait for its program, which may still be
        // writing on standard error after its line.
        while (::wait(nullptr) > 0 || errno == EINTR) {}
        ::dup2(saved, 2);
        ::close(saved);
        return r;
    });
    // Read in order: zenity class 5, kdialog level 2, tkinter and python dbus found, and perl at
    // 1, because the text on its standard error was taken as the module's complaint. Python's text
    // was thrown away, so it did not spoil the two python answers. The final 11 stands for dialog
    // and macOS being new enough.
    EXPECT_EQ(out.value, "52111|gnome-terminal --disable-factory -x bash -c |11");
    // Programs whose version is asked may still be writing while the next one runs, so the order
    // of the lines is not fixed. A multiset ignores the order but still notices a line written
    // twice.
    std::multiset<std::string> written;
    std::istringstream lines(testkit::readFile(errors));
    for (std::string line; std::getline(lines, line);) written.insert(line);
    EXPECT_EQ(written, (std::multiset<std::string>{"zenity says", "terminal says", "dialog says", "osascript says"}));
    EXPECT_EQ(kit.callsOf("kdialog").size(), 2u) << "both options, each known by its complaint on standard error";
}

// What the shell does for a program it starts: a script without a "#!" line
// runs in sh; a program that cannot be started answers nothing.
TEST(VersionProbes, ScriptsWithoutInterpreterLineAndProgramsThatCannotStart) {
    StandIns kit;
    // An exec of a file without "#!" fails with ENOEXEC, and it is the caller's part to run it
    // with sh instead. 3.8.1 then gives zenity class 3.
    testkit::writeFile(kit.file("bin/zenity"), "echo 3.8.1\n", 0755);
    // The file exists and is executable, so it is found on PATH, but exec fails because its
    // interpreter is missing. The silence that follows must not be read as success, although an
    // empty answer otherwise means that the import worked.
    testkit::writeFile(kit.file("bin/python3"), "#!/nonexistent/interpreter\n", 0755);
    testkit::writeFile(kit.file("bin/perl"), "#!/nonexistent/interpreter\n", 0755);
    auto out = runScenario(on(kit, {{"DISPLAY", ":4"}}), [] {
        std::string r = n(gvx_zenity3Present());
        r += n(gvx::tkinter3Present());
        return r + n(gvx::perlDbusPresent());
    });
    EXPECT_EQ(out.value, "301") << "zenity 3.8 from a bare script; no tkinter; perl present, Net::DBus not known to work";
}

// A probe reads its program's first line as a line reader of 1024 bytes
// does: through the line feed, however the program's writes split it; what
// came before the end when no line feed comes; the first 1023 bytes of a
// longer line; the text before a NUL byte; nothing when nothing came.
TEST(VersionProbes, TheFirstLineIsReadAsALineReaderReadsIt) {
    // Of the 1500 bytes 1023 are expected, as one of the 1024 in the buffer goes to the closing
    // NUL. The line feed lies beyond them, so the expected text has none.
    std::string const longLine(1500, 'v');
    struct Case {
        char const *what;
        std::string script;  // the program's body after "#!/bin/sh"
        std::optional<std::string> expected;
    } const cases[] = {
        {"a line in pieces, then more", "printf 3.; sleep 0.1; printf '44.0\\nnext'; sleep 0.1; printf ' line\\n'",
         "3.44.0\n"},
        {"no line feed at the end", "printf 3.8", "3.8"},
        {"nothing", ":", std::nullopt},
        {"a line longer than the buffer", "printf '%s\\n' " + longLine, longLine.substr(0, 1023)},
        {"a NUL byte in the line", "printf '3.4\\000x\\n'", "3.4"},
    };
    for (Case const &c : cases) {
        StandIns kit;
        std::string const program = kit.file("bin/probed");
        testkit::writeFile(program, "#!/bin/sh\n" + c.script + "\n", 0755);
        auto out = runScenario(on(kit), [&] {
            std::optional<std::string> const line = gvx::firstLineOfProgram({program}, gvx::ErrorOutput::Inherited);
            // The brackets keep a line that is empty apart from no line at all, and they make a
            // trailing line feed visible in a failure.
            return line ? "[" + *line + "]" : std::string("none");
        });
        EXPECT_EQ(out.value, c.expected ? "[" + *c.expected + "]" : "none") << c.what;
    }
}

// A version line is all the probe needs: a program that lingers after
// printing it is not waited for, and is reaped once it has ended, by the
// next program started or command line run.
TEST(VersionProbes, AProgramLingeringAfterItsLineIsNotWaitedFor) {
    StandIns kit;
    // exec puts sleep in the place of the shell, so the very process the probe started stays alive
    // for a second after its line.
    testkit::writeFile(kit.file("bin/zenity"), "#!/bin/sh\necho 3.44.0\nexec sleep 1\n", 0755);
    auto out = runScenario(on(kit, {{"DISPLAY", ":4"}}), [] {
        using Clock = std::chrono::steady_clock;
        auto const start = Clock::now();
        std::string r = n(gvx_zenity3Present());
        // The limit lies below the program's one second, so a probe that waited for the end could
        // not meet it.
        r += Clock::now() - start < std::chrono::milliseconds(900) ? " promptly" : " waited";
        // Each command line's end reaps what has ended by then; looked at
        // without reaping, no child of any kind is left in the end.
        while (Clock::now() - start < std::chrono::seconds(20)) {
            ::usleep(100 * 1000);
            // Running any command line is enough to collect a child that ended earlier, so this
            // harmless one is repeated until the lingering program is gone or 20 s have passed.
            gvx::runWithoutReading("true");
            siginfo_t info{};
            // Cleared first, so that an ECHILD seen after the call belongs to this waitid. WNOWAIT
            // only looks: a child that has ended but was not reaped is still reported and stays,
            // so ECHILD means that no child remains, running or ended.
            errno = 0;
            if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno == ECHILD) return r + " reaped";
        }
        return r + " left behind";
    });
    EXPECT_EQ(out.value, "5 promptly reaped");
}

TEST(VersionParsers, ZenityClass) {
    struct Case {
        char const *line;
        int expected;
    } const cases[] = {{"3.8\n", 3},  {"3.10\n", 4},   {"3.18\n", 5}, {"3.42\n", 5}, {"3.44.0\n", 5},
                       {"2.32\n", 2}, {"2.30.1\n", 0}, {"4.0\n", 3},  {"1.9\n", 0},  {"3\n", 3},
                       {"", 0},       {"4", 3}};
    for (Case const &c : cases) EXPECT_EQ(gvx::zenityVersionClass(c.line), c.expected) << c.line;
}

// Usable means some version above zero and below 3.7, compared number by number: 46 is above 7, so
// 3.46.8 is refused, while 2.30.1 passes on its major number. Other separators are accepted, as in
// "3,6-1". A line without a number, or with zeros only, is refused.
TEST(VersionParsers, GnomeTerminalBelow37) {
    struct Case {
        char const *line;
        bool usable;
    } const cases[] = {{"GNOME Terminal 3.6.2\n", true},
                       {"GNOME Terminal 3.46.8 using VTE 0.70.6 +BIDI +GNUTLS\n", false},
                       {"GNOME Terminal 3.8.0\n", false},
                       {"4.0\n", false},
                       {"GNOME Terminal 2.30.1\n", true},
                       {"3,6-1\n", true},
                       {"no version here\n", false},
                       {"", false},
                       {"0.0.0\n", false}};
    for (Case const &c : cases) EXPECT_EQ(gvx::gnomeTerminalVersionUsable(c.line), c.usable) << c.line;
}

// Version, letter and date are compared in that order. 1.3 is newer whatever its date; 0.9a stays
// older even with a date in 2005; for 0.9b the date decides, with 20031125 still refused and
// 20031126 accepted. Text before the version is skipped, and a space may stand before the date.
TEST(VersionParsers, DialogNewerThan09b) {
    struct Case {
        char const *line;
        bool newer;
    } const cases[] = {{"Version: 1.3-20230209\n", true}, {"0.9b-20031126\n", true},  {"0.9b-20031125\n", false},
                       {"0.9a-20050101\n", false},        {"0.9-20050101\n", false},  {"0.9b 20040101\n", true},
                       {"cdialog (ComeOn Dialog!) version 0.9b-20040316\n", true},    {"0\n", false},
                       {"", false},                       {"version unknown\n", false}};
    for (Case const &c : cases) EXPECT_EQ(gvx::dialogVersionBetter09b(c.line), c.newer) << c.line;
}

// The prefix is an emulator followed by a shell. bash is preferred; without it sh will do only
// when curses dialogs are allowed and dialog or whiptail is there, so the second row finds no
// terminal although xterm is installed. Of several emulators the fixed order decides, not the
// order of installation.
TEST(TerminalDiscovery, PrefixFollowsShellAndEmulatorOrder) {
    struct Case {
        char const *what;
        std::vector<char const *> programs;
        bool bash, curses;
        std::string expected;  // "(null)" for no terminal
    } const cases[] = {
        {"xterm with bash", {"xterm"}, true, false, "xterm -fa 'DejaVu Sans Mono' -fs 10 -title morlank -e bash -c "},
        {"no bash, curses off", {"xterm", "dialog"}, false, false, "(null)"},
        {"no bash, only whiptail", {"konsole", "whiptail"}, false, true, "konsole -e sh -c "},
        {"no bash, dialog", {"konsole", "dialog"}, false, true, "konsole -e sh -c "},
        {"konsole before gnome-terminal", {"gnome-terminal", "konsole"}, true, false, "konsole -e bash -c "},
        {"terminator", {"terminator", "pterm"}, true, false, "terminator -x bash -c "},
        {"nothing installed", {}, true, false, "(null)"},
    };
    for (Case const &c : cases) {
        StandIns kit;
        if (c.bash) kit.real("bash");
        for (char const *p : c.programs) kit.add(p);
        auto out = runScenario(on(kit, {{"DISPLAY", ":1"}}), [&] {
            gulvex_allowCursesDialogs = c.curses;
            // Asked twice, and both answers must be the same text.
            std::string const first = testkit::orNull(gvx::terminalCommand());
            return first + "|" + testkit::orNull(gvx::terminalCommand());
        });
        EXPECT_EQ(out.value, c.expected + "|" + c.expected) << c.what;
    }
    // The window needs a display to open on: without one no emulator is
    // offered, until the caller says a display is there.
    StandIns kit;
    kit.real("bash").add("xterm");
    auto out = runScenario(on(kit), [] {
        // An answer of null for want of a display is not kept for good: once the caller declares a
        // display, the same process gets the xterm prefix.
        std::string const without = testkit::orNull(gvx::terminalCommand());
        gulvex_assumeGraphicDisplay = 1;
        return without + "|" + testkit::orNull(gvx::terminalCommand());
    });
    EXPECT_EQ(out.value, "(null)|xterm -fa 'DejaVu Sans Mono' -fs 10 -title morlank -e bash -c ");
}

TEST(TerminalDiscovery, GnomeTerminalOnlyBelow37AndMacOSOnlyItsXterm) {
    // Both kits hold bash and a gnome-terminal and differ only in the version reported, so the
    // version alone decides between the prefix and no terminal.
    for (auto const &[version, expected] :
         std::vector<std::pair<std::string, std::string>>{{"GNOME Terminal 3.6.2\n", "gnome-terminal --disable-factory -x bash -c "},
                                                          {"GNOME Terminal 3.46.8\n", "(null)"}}) {
        StandIns kit;
        kit.real("bash").add("gnome-terminal", {Reply{version, 0, "", "--version"}});
        auto out = runScenario(on(kit, {{"DISPLAY", ":1"}}), [] { return testkit::orNull(gvx::terminalCommand()); });
        EXPECT_EQ(out.value, expected) << version;
    }
    StandIns mac;
    mac.real("bash").add("xterm");
    // No DISPLAY is needed here, since macOS used locally counts as having a display. The null is
    // therefore owed to the xterm on PATH being passed over and not to a missing display.
    auto out = runScenario(on(mac, {{"GVX_TEST_SYSNAME", "Darwin"}}), [] { return testkit::orNull(gvx::terminalCommand()); });
    EXPECT_EQ(out.value, "(null)") << "on macOS an xterm on PATH is not used";
}

TEST(CursesTools, DialogAndWhiptailFollowTheSetting) {
    StandIns kit;
    kit.add("dialog", {Reply{"Version: 1.3-20230209\n", 0, "", "--version"}}).add("whiptail");
    auto off = runScenario(on(kit), [] {
        // The version question comes after dialog was refused and must answer 0 without starting
        // it; the check that dialog's call list is empty depends on that.
        std::string r = testkit::orNull(gvx::dialogCommand()) + n(gvx::whiptailPresent()) + n(isDialogVersionBetter09b());
        gulvex_allowCursesDialogs = 1;
        // dialog's refusal is recorded for good, whiptail is probed now.
        return r + testkit::orNull(gvx::dialogCommand()) + n(gvx::whiptailPresent());
    });
    // In order: no dialog, no whiptail and no version, then after the setting is raised still no
    // dialog, but whiptail at 1.
    EXPECT_EQ(off.value, "(null)00(null)1");
    EXPECT_TRUE(kit.callsOf("dialog").empty()) << "the version test runs nothing without dialog";

    // A new process has no refusal on record, so with the setting raised before the first question
    // the same kit now yields dialog and its version.
    auto on_ = runScenario(on(kit), [] {
        gulvex_allowCursesDialogs = 1;
        return testkit::orNull(gvx::dialogCommand()) + n(isDialogVersionBetter09b());
    });
    EXPECT_EQ(on_.value, "dialog1");
}

TEST(DesktopTools, GatedProbesCacheTheirPresence) {
    StandIns kit;
    kit.add("zenity", {Reply{"3.44.0\n", 0, "", "--version"}}).add("shellementary").add("xprop");
    // The display is made before the scenario starts, so it already answers when the body points
    // DISPLAY at it.
    testkit::FakeDisplay const display = testkit::FakeDisplay::x();  // set in the body
    char const *five = display.name().c_str();
    auto out = runScenario(on(kit), [&] {
        gulvex_verbose = 1;
        // The first round runs without a display. Presence on PATH is looked up and kept even so,
        // while the display is judged anew at each call. That is why zenity and xprop turn from 0
        // to 1 below without a second trace line.
        std::string r = n(gvx_zenityPresent());
        r += n(gvx_zenity3Present());
        r += n(gvx_xpropPresent());
        ::setenv("DISPLAY", five, 1);
        r += n(gvx_zenityPresent());
        r += n(gvx_zenity3Present());
        r += n(gvx_xpropPresent());
        // Answers 0 although the program is installed and the display answers, and it leaves no
        // line in the trace.
        r += n(gvx_shellementaryPresent());
        kit.add("yad");  // installed after the first probe, while there is no display
        ::unsetenv("DISPLAY");
        r += n(gvx_yadPresent());
        ::setenv("DISPLAY", five, 1);
        return r + n(gvx_yadPresent());
    });
    // The zenity class settled while no display was usable stays 0.
    EXPECT_EQ(out.value, "000" "1010" "01");
    EXPECT_EQ(out.output, "detectPresence zenity 1\ndetectPresence xprop 1\ndetectPresence yad 1\n");
    // The class was settled as 0 without asking zenity for its version, so the program was not run
    // at all.
    EXPECT_TRUE(kit.callsOf("zenity").empty());

    // Here the display is set from the start, so the version is read: 3.44.0 gives class 5, and
    // two calls cost one run of zenity.
    auto withDisplay = runScenario(on(kit, {{"DISPLAY", ":5"}}), [] {
        gulvex_verbose = 1;
        std::string r = n(gvx_zenity3Present());
        return r + n(gvx_zenity3Present());
    });
    EXPECT_EQ(withDisplay.value, "55");
    EXPECT_EQ(withDisplay.output, "detectPresence zenity 1\nzenity type 5\n");
    EXPECT_EQ(kit.callsOf("zenity").size(), 1u);
}

// Level 0 means that kdialog is not used, 1 that it is there but at least one option is not
// confirmed, and 2 that both --attach and --passivepopup are known. Each option is tried without
// its value; the complaint about the missing value proves that the option itself was recognised.
TEST(DesktopTools, KdialogLevel) {
    std::string const missingValue = "kdialog: Missing value after '--attach'.\n";
    struct Case {
        char const *what;
        Env env;
        bool zenity;
        std::vector<Reply> replies;
        int expected;
        // Tells how far the probe went: 0 when zenity or ssh settled the level before any run, 1
        // when --attach was not confirmed, 2 when --passivepopup was tried as well.
        std::size_t kdialogCalls;
        bool wayland = false;
    };
    std::string const noDisplay = "qt.qpa.xcb: could not connect to display :3\n";
    // Qt aborts unless told to use Wayland.
    Reply const onWaylandOnly{missingValue, 0, "", "",
                              "[ \"$QT_QPA_PLATFORM\" = wayland ] || { echo '" + noDisplay + "' >&2; kill -ABRT $$; }"};
    Case const cases[] = {
        {"zenity usable outside KDE", {}, true, {Reply{missingValue}}, 0, 0},
        {"zenity usable on KDE", {{"XDG_SESSION_DESKTOP", "KDE"}}, true, {Reply{missingValue}}, 2, 2},
        {"zenity usable on lxqt", {{"XDG_SESSION_DESKTOP", "lxqt"}}, true, {Reply{missingValue}}, 2, 2},
        {"lower-case kde is another desktop", {{"XDG_SESSION_DESKTOP", "kde"}}, true, {Reply{missingValue}}, 0, 0},
        {"no zenity", {}, false, {Reply{missingValue}}, 2, 2},
        {"--attach unknown", {}, false, {Reply{"Unknown option 'attach'.\n"}}, 1, 1},
        {"--passivepopup unknown",
         {},
         false,
         {Reply{"Unknown option 'passivepopup'.\n", 0, "", "--passivepopup"}, Reply{missingValue}},
         1,
         2},
        {"over ssh", {{"SSH_TTY", "/dev/pts/3"}}, false, {Reply{missingValue}}, 1, 0},
        // A kdialog that finds no display complains and aborts: it has
        // said nothing about the option.
        {"kdialog aborts", {}, false, {Reply{"", 0, "", "", "echo 'QXcbConnection: XCB error 2' >&2; kill -ABRT $$"}}, 1, 1},
        {"kdialog cannot reach its display", {}, false, {Reply{"", 1, noDisplay}}, 1, 1},
        // Qt 6 in a C locale warns in three lines before it names the
        // option; only the first is read, and the closed pipe ends it.
        {"kdialog ended by the closed pipe",
         {},
         false,
         {Reply{"", 0, "", "",
                "echo 'Detected locale \"C\" with character encoding \"ANSI_X3.4-1968\", which is not UTF-8.' >&2; "
                "sleep 0.2; kill -PIPE $$"}},
         2,
         2},
        // Where only Wayland answers the probe runs it with Qt's Wayland
        // platform, unless the caller chose a platform himself.
        {"Wayland only", {{"DISPLAY", std::nullopt}}, false, {onWaylandOnly}, 2, 2, true},
        {"Wayland only, the caller's platform kept",
         {{"DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", "offscreen"}},
         false,
         {onWaylandOnly},
         1,
         1,
         true},
    };
    for (Case const &c : cases) {
        StandIns kit;
        if (c.zenity) kit.add("zenity");
        kit.add("kdialog", c.replies);
        Env env = c.env;
        // A row that says nothing about DISPLAY gets one. The Wayland rows name it with nullopt,
        // which count sees as present, so it stays unset for them.
        if (!env.count("DISPLAY")) env["DISPLAY"] = ":3";
        Scenario sc = on(kit, env);
        sc.waylandAnswers = c.wayland;
        auto out = runScenario(sc, [] {
            // As in a caller that leaves SIGPIPE as it comes: the probe's
            // programs may be ended by it.
            ::signal(SIGPIPE, SIG_DFL);
            gulvex_verbose = 1;
            return n(gvx_kdialogPresent());
        });
        EXPECT_EQ(out.value, n(c.expected)) << c.what;
        EXPECT_EQ(kit.callsOf("kdialog").size(), c.kdialogCalls) << c.what;
        // At level 2 the trace must show --attach settled directly before --passivepopup, each
        // with its own line.
        if (c.expected == 2) {
            EXPECT_NE(out.output.find("kdialog-attach 2\nkdialog-popup 2\n"), std::string::npos) << out.output;
        }
    }
}

TEST(DesktopTools, PythonAndTkinter) {
    struct Case {
        char const *what;
        // The script prints 0 when the import fails and nothing when it works, so an empty reply
        // means success.
        std::string reply;  // what the probe script prints
        Env env;
        int expected;
        // Needed beside the output, because an interpreter that could not start prints nothing
        // either: with status 127 an empty reply counts as failure.
        int status = 0;  // the interpreter's exit status
        bool childrenIgnored = false;  // the caller has SIGCHLD ignored: no status to wait for
    } const cases[] = {
        {"tkinter imports", "", {{"DISPLAY", ":2"}}, 1},
        {"a launcher that cannot start python", "", {{"DISPLAY", ":2"}}, 0, 127},
        {"tkinter missing", "0\n", {{"DISPLAY", ":2"}}, 0},
        {"no display", "", {}, 0},
        {"macOS over ssh", "", {{"DISPLAY", ":2"}, {"SSH_TTY", "x"}, {"GVX_TEST_SYSNAME", "Darwin"}}, 0},
        {"tkinter imports, SIGCHLD ignored", "", {{"DISPLAY", ":2"}}, 1, 0, true},
        {"tkinter missing, SIGCHLD ignored", "0\n", {{"DISPLAY", ":2"}}, 0, 0, true},
    };
    for (Case const &c : cases) {
        StandIns kit;
        kit.add("python3", {Reply{c.reply, c.status}});
        auto out = runScenario(on(kit, c.env), [&c] {
            // With SIGCHLD ignored the system discards the status of ended children and waiting
            // for one fails. The probe must then go by the output alone, and the last two rows
            // expect the same answers as with a status.
            if (c.childrenIgnored) std::signal(SIGCHLD, SIG_IGN);
            gulvex_verbose = 1;
            return n(gvx::tkinter3Present()) + gvx::gPython3Name;
        });
        // The interpreter's name is recorded in every row, even where tkinter is missing or
        // refused.
        EXPECT_EQ(out.value, n(c.expected) + "python3") << c.what;
        ASSERT_EQ(kit.callsOf("python3").size(), 1u);
        // With -c Python puts an empty entry for the working directory on sys.path. The script
        // keeps only entries that start with "/", so a tkinter module lying in the current
        // directory is not imported.
        EXPECT_EQ(kit.callsOf("python3")[0].joined(), "-S -c try:\n\timport sys;sys.path=[p for p in sys.path if p[:1]=='/'];import tkinter;\nexcept:\n\tprint(0);");
        // The trace gives what the import showed, before display and ssh are weighed. In the "no
        // display" row it therefore says 1 while the function returns 0.
        EXPECT_NE(out.output.find("lPython3Present 1\ngPython3Name python3\nlTkinter3Present " +
                                  n(c.reply.empty() && !c.status ? 1 : 0) + "\n"),
                  std::string::npos)
            << out.output;
    }
    StandIns kit;
    kit.add("python2").add("zenity");
    // The three digits are tkinter 2 refused, zenity usable and python 3 absent. The trace line
    // checked below says 1 for both the module and graphic mode, which leaves macOS over ssh as
    // the reason for the refusal.
    auto py2 = runScenario(on(kit, {{"DISPLAY", ":2"}, {"SSH_TTY", "x"}, {"GVX_TEST_SYSNAME", "Darwin"}}), [] {
        gulvex_verbose = 1;
        std::string r = n(gvx::tkinter2Present());
        r += n(gvx_zenityPresent());
        return r + n(gvx::python3Present());
    });
    EXPECT_EQ(py2.value, "010") << "zenity usable while tkinter is refused over ssh on macOS";
    EXPECT_NE(py2.output.find("lTkinter2Present 1 graphicMode 1 \n"), std::string::npos) << py2.output;
    // Python 2 needs its own script: the module is spelled Tkinter there, and print is a
    // statement.
    EXPECT_EQ(kit.callsOf("python2")[0].joined(), "-S -c try:\n\timport sys;sys.path=[p for p in sys.path if p[:1]=='/'];import Tkinter;\nexcept:\n\tprint 0;");
}

// The digit is followed by the name of the interpreter last chosen. When both fail the answer is 0
// but the name is still python3, and with no interpreter at all it is empty. A count of 0 calls in
// the first row shows that python 3 is left alone once python 2 has worked.
TEST(NotificationProbes, PythonDbusTriesPython2First) {
    struct Case {
        char const *what;
        std::vector<std::pair<char const *, Reply>> pythons;  // name, what its dbus test does
        std::string expected;
        std::size_t python3Calls;
    } const cases[] = {
        {"python 2 works", {{"python2", {""}}, {"python3", {""}}}, "1python2", 0},
        {"python 2 cannot start", {{"python2", {"", 127}}, {"python3", {""}}}, "1python3", 1},
        {"python 2 fails", {{"python2", {"0\n"}}, {"python3", {""}}}, "1python3", 1},
        {"only python 3", {{"python3", {""}}}, "1python3", 1},
        {"neither works", {{"python2", {"0\n"}}, {"python3", {"0\n"}}}, "0python3", 1},
        {"no python", {}, "0", 0},
    };
    for (Case const &c : cases) {
        StandIns kit;
        for (auto const &[name, reply] : c.pythons) kit.add(name, {reply});
        auto out = runScenario(on(kit, {{"DISPLAY", ":1"}}), [] { return n(gvx::pythonDbusPresent()) + gvx::gPythonName; });
        EXPECT_EQ(out.value, c.expected) << c.what;
        EXPECT_EQ(kit.callsOf("python3").size(), c.python3Calls) << c.what;
    }
    StandIns kit;
    kit.add("python3");
    // The refusal comes after the probe: python3 was run with the dbus test all the same, as the
    // recorded calls below show.
    auto mac = runScenario(on(kit, {{"DISPLAY", ":1"}, {"SSH_TTY", "x"}, {"GVX_TEST_SYSNAME", "Darwin"}}),
                           [] { return n(gvx::pythonDbusPresent()); });
    EXPECT_EQ(mac.value, "0") << "python dbus is refused over ssh on macOS";
    auto calls = kit.callsOf("python3");
    // Must stop the test when nothing was called, because back() on an empty list is undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().args[0], "-c");
    EXPECT_NE(calls.back().args[1].find("import dbus;bus=dbus.SessionBus();"), std::string::npos);
}

// perl reaches 1 when it is present but its module test says anything, and 2 when the test stays
// silent. The missing module therefore costs a level and does not hide perl.
TEST(NotificationProbes, PerlNotifySendAndDunst) {
    StandIns kit;
    kit.add("perl", {Reply{"Can't locate Net/DBus.pm in @INC\n"}}).add("notify-send");
    auto level1 = runScenario(on(kit, {{"DISPLAY", ":1"}}), [] {
        gulvex_verbose = 1;
        std::string r = n(gvx::perlDbusPresent());
        return r + n(gvx::notifysendPresent());
    });
    EXPECT_EQ(level1.value, "11");
    EXPECT_NE(level1.output.find("perl-dbus 1\n"), std::string::npos);
    // As in the python scripts, only absolute entries of the search path are kept, so a Net::DBus
    // in the working directory is not loaded.
    EXPECT_EQ(kit.callsOf("perl")[0].joined(),
              "-e BEGIN{@INC=grep{m{^/}}@INC}use Net::DBus;Net::DBus->session->get_service('org.freedesktop.Notifications')");

    // Being installed is not enough for these two: dunstify must report "name:dunst" as the
    // running server, and dunst must appear in the list that ps prints.
    StandIns good;
    good.add("perl").add("dunstify", {Reply{"name:dunst\nvendor:knopwob\n"}}).add("dunst");
    good.add("ps", {Reply{"  412 ?        00:00:01 dunst\n"}});
    // Shared by two scenarios that differ only in DISPLAY, so the change from 211 to 000 can come
    // from nothing but the missing display.
    auto threeProbes = [] {
        std::string r = n(gvx::perlDbusPresent());
        r += n(gvx::dunstifyPresent());
        return r + n(gvx::dunstPresent());
    };
    auto level2 = runScenario(on(good, {{"DISPLAY", ":1"}}), threeProbes);
    EXPECT_EQ(level2.value, "211");
    auto noDisplay = runScenario(on(good), threeProbes);
    EXPECT_EQ(noDisplay.value, "000");

    // Both programs are installed again, but the server calls itself mako and ps lists nothing, so
    // each probe must answer 0 on what it was told and not on presence.
    StandIns other;
    other.add("dunstify", {Reply{"name:mako\n"}}).add("dunst").add("ps", {Reply{""}});
    auto absent = runScenario(on(other, {{"DISPLAY", ":1"}}), [] {
        std::string r = n(gvx::dunstifyPresent());
        return r + n(gvx::dunstPresent());
    });
    EXPECT_EQ(absent.value, "00") << "another daemon's name, and no running dunst";
}
