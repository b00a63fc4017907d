// Hostile caller texts as title, message and default input of the input box
// through every backend, run by the real shells and python: no canary is
// ever created, and each program receives the caller's text or its
// replacement text.
#include "support/oracle.hpp"
#include "core/call.hpp"
#include "core/markup.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "support/applescript.hpp"
#include "support/hostile.hpp"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

using testkit::Reply;
using testkit::StandIns;

namespace {

using Args = std::vector<std::string>;
using Env = std::map<std::string, std::optional<std::string>>;

// Used in both directions: as the texts given to gulvex_inputBox and as the texts a program was
// found to have received, so that the two can be compared field by field. For a password box both
// sides of the comparison leave defaultInput empty.
struct Fields {
    std::string title, message, defaultInput;
};

// Returns the argument behind the first one equal to option. With skipEnd, a "--" in between is
// stepped over: for --inputbox, --, -n the result is "-n". An option that stands last has no value
// and counts as missing; the marker returned then shows up in the failure report.
std::string after(Args const &a, std::string const &option, bool skipEnd = false) {
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        if (a[i] != option) continue;
        std::size_t k = i + 1;
        // The "--" is skipped when something follows it; as the last argument it is itself the
        // value.
        if (skipEnd && a[k] == "--" && k + 1 < a.size()) ++k;
        return a[k];
    }
    return "<missing " + option + ">";
}

// Counterpart of after() for options joined to their value: "--title=it's" yields "it's". An empty
// value yields an empty string, which stays distinct from the missing marker.
std::string prefixed(Args const &a, std::string const &prefix) {
    for (std::string const &s : a)
        if (s.rfind(prefix, 0) == 0) return s.substr(prefix.size());
    return "<missing " + prefix + ">";
}

// Reads the command line shared by dialog and Xdialog. The default input is located as the
// argument behind the literal "60", so a change to that number in the built command has to be made
// here too.
Fields boxFields(Args const &a, bool password) {
    Fields f{after(a, "--title"), after(a, password ? "--passwordbox" : "--inputbox", true), ""};
    if (!password) f.defaultInput = after(a, "60", true);
    return f;
}

struct Backend {
    // Not just a label: the test compares it with "dialog" and "Xdialog" to decide where a leading
    // blank is expected.
    char const *name;
    std::function<void(StandIns &, Env &)> setup;
    // Name under which calls are looked up. An empty name means no call log is consulted, and
    // received gets an empty argument list.
    char const *program;
    // What the program received, from its last call (or its side files).
    std::function<Fields(Args const &, StandIns const &, bool password)> received;
    // How the backend shows a message (an escaping of its own), else as is.
    std::function<std::string(std::string const &, bool password)> shownMessage = [](std::string const &m, bool) {
        return m;
    };
    // Chooses runOnTerminal instead of runScenario for the body.
    bool onTerminal = false;
    bool window = false;  // standard output away from the terminal: a terminal window
};

// Builds one row per way of showing the box. A row's received and shownMessage must agree: the
// first undoes what can be undone in the command, the second applies to the expected text the
// escaping that is left.
std::vector<Backend> backends() {
    // Rows for programs that need a display call this; osascript and dialog go without it.
    auto x = [](Env &e) { e["DISPLAY"] = ":99"; };
    auto zenityFields = [](Args const &a, StandIns const &, bool password) {
        return Fields{prefixed(a, "--title="), prefixed(a, "--text="), password ? "" : prefixed(a, "--entry-text=")};
    };
    return {
        {"osascript",
         [](StandIns &s, Env &e) {
             // The snippet answers the system version query with 10.15 and exits. The box itself
             // gets "1x", while the test expects "x", so the leading 1 must be gone from the
             // returned answer.
             s.add("osascript", {Reply{"1x\n", 0, "", "", "[ \"$2\" = 'set osver to system version of (system info)' ] && { echo 10.15; exit 0; }"}});
             e["GVX_TEST_SYSNAME"] = "Darwin";
         },
         "osascript",
         [](Args const &a, StandIns const &, bool) {
             // The script is the fourth argument. Its string literals come in the order message,
             // default input, title, hence the shuffled indexes below.
             Args l = testkit::readAppleScript(a.at(3)).literals;
             // Pads a script with fewer literals with empty strings, so the indexing stays in
             // range and the gap is reported as a mismatch.
             l.resize(3);
             return Fields{l[2], l[0], l[1]};
         }},
        {"kdialog", [x](StandIns &s, Env &e) { s.add("kdialog", {Reply{"x\n"}}), x(e); }, "kdialog",
         [](Args const &a, StandIns const &, bool password) {
             // The message directly follows the option, and the default input follows the message,
             // perhaps behind a "--". For --inputbox, msg, --, -n the option is at 0, the message
             // at 1, and k moves from 2 to 3.
             std::size_t i = 0;
             while (i + 2 < a.size() && a[i] != "--inputbox" && a[i] != "--password") ++i;
             std::size_t k = i + 2;
             if (k + 1 < a.size() && a[k] == "--") ++k;
             return Fields{after(a, "--title"), a.at(i + 1), password ? "" : a.at(k)};
         },
         [](std::string const &m, bool password) {
             // The two kinds of box need different expected forms of the same message.
             return password ? testkit::kdialogForm(m) : testkit::kdialogLabelForm(m);
         }},
        {"zenity", [x](StandIns &s, Env &e) { s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version"}, Reply{"x\n"}}), x(e); },
         "zenity", zenityFields, [](std::string const &m, bool) { return testkit::zenityEntryForm(m); }},
        {"yad", [x](StandIns &s, Env &e) { s.add("yad", {Reply{"x\n"}}), x(e); }, "yad",
         [zenityFields](Args const &a, StandIns const &s, bool password) {
             Fields f = zenityFields(a, s, password);
             // The wrapper span has to come off first, because the expected text is only the GTK
             // form of the message.
             f.message = testkit::withoutUnbrokenSpan(f.message);
             return f;
         },
         [](std::string const &m, bool) { return testkit::gtkForm(m); }},
        {"gxmessage",
         [x](StandIns &s, Env &e) { s.add("gxmessage", {Reply{"x\n", 2, "", "", "cat > '" + s.file("gx.stdin") + "'"}}), x(e); },
         "gxmessage",
         [](Args const &a, StandIns const &s, bool) {
             std::string m = after(a, "-center");
             if (m == "-file") m = testkit::readFile(s.file("gx.stdin"));
             return Fields{after(a, "-title"), m, after(a, "-entrytext")};
         }},
        {"gdialog", [x](StandIns &s, Env &e) { s.add("gdialog", {Reply{"", 0, "x"}}), x(e); }, "gdialog",
         [](Args const &a, StandIns const &, bool password) {
             // Here --inputbox is looked up for password boxes as well, which is why boxFields
             // does not fit.
             return Fields{after(a, "--title"), after(a, "--inputbox", true), password ? "" : after(a, "60", true)};
         }},
        {"Xdialog", [x](StandIns &s, Env &e) { s.add("Xdialog", {Reply{"", 0, "x"}}), x(e); }, "Xdialog",
         [](Args const &a, StandIns const &, bool password) { return boxFields(a, password); }},
        {"dialog",
         [](StandIns &s, Env &e) {
             s.add("dialog", {Reply{"Version: 1.3-20230209\n", 0, "", "--version"}, Reply{"", 0, "x"}});
             // Read by the test body from this map, as the sign to set gulvex_allowCursesDialogs.
             e["GVX_CURSES"] = "1";
         },
         "dialog", [](Args const &a, StandIns const &, bool password) { return boxFields(a, password); },
         [](std::string const &m, bool) { return m; }, true},
        {"whiptail in a window",
         [x](StandIns &s, Env &e) {
             x(e);  // the window opens on the display; no graphic program is installed
             s.real("bash");
             s.add("whiptail", {Reply{"", 0, "x"}});
             // Drops arguments up to and including -c, then runs the next one as a bash command,
             // so the text passes through a second real shell. The final exit 0 hides that
             // command's status.
             s.add("xterm", {Reply{"", 0, "", "", "while [ $# -gt 0 ] && [ \"$1\" != -c ]; do shift; done; shift; bash -c \"$1\"; exit 0"}});
             e["GVX_CURSES"] = "1";
         },
         "whiptail",
         [](Args const &a, StandIns const &, bool password) {
             Fields f{after(a, "--title"), "", ""};
             std::size_t i = 0;
             while (i < a.size() && a[i] != "--inputbox" && a[i] != "--passwordbox") ++i;
             // Moves onto the "--", so that the message is at i + 1 either way. For --inputbox,
             // --, hi, 0, 60, d the index becomes 1, the message is at 2 and the default input at
             // 5.
             if (i + 1 < a.size() && a[i + 1] == "--") ++i;
             if (i + 1 < a.size()) f.message = a[i + 1];
             if (!password && i + 4 < a.size()) f.defaultInput = a[i + 4];
             return f;
         },
         [](std::string const &m, bool) { return m; }, true, true},
        {"python3",
         [x](StandIns &s, Env &e) {
             ::symlink("/usr/bin/python3", (s.root() + "/bin/python3").c_str());
             x(e);
             // The interpreter is real, but tkinter comes from the fake in this directory, which
             // writes what it was given to tk.log. That log replaces the argument list for this
             // row.
             e["PYTHONPATH"] = std::string(GULVEX_SOURCE_DIR) + "/tests/support/faketk";
             e["FAKE_TK_LOG"] = s.file("tk.log");
             e["FAKE_TK_ANSWER"] = "x";
         },
         "",
         [](Args const &, StandIns const &s, bool password) {
             std::string log = testkit::readFile(s.file("tk.log"));
             // Dropping the final separator lets the search below find the one before the last
             // record: from A, 1d, B, 1d only B remains. With a single record there is none left
             // and the whole log is used.
             log.pop_back();
             log = log.substr(log.rfind('\x1d') == std::string::npos ? 0 : log.rfind('\x1d') + 1);
             Fields f;
             std::size_t pos = 0;
             for (std::size_t end; (end = log.find('\x1e', pos)) != std::string::npos; pos = end + 1) {
                 std::string const entry = log.substr(pos, end - pos);
                 // Splits at the first 1f byte, so a later one would stay part of the value.
                 std::string const name = entry.substr(0, entry.find('\x1f')), value = entry.substr(entry.find('\x1f') + 1);
                 if (name == "title") f.title = value;
                 if (name == "prompt") f.message = value;
                 if (name == "initialvalue" && !password) f.defaultInput = value;
             }
             return f;
         }},
    };
}

// The text the program should see. Whether a text is refused is decided by the test kit, not by
// the library under test.
std::string guarded(std::string const &text, char const *replacement) {
    return testkit::mustBeRefused(text) ? replacement : text;
}

// The search resumes behind the inserted text, so a replacement containing the placeholder is not
// expanded again. The placeholder must not be empty, or the loop would not end.
std::string replaced(std::string text, std::string const &from, std::string const &to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// Runs all texts for one backend in a single scenario. The body gathers mismatches in a string
// instead of stopping at the first, and that string is judged once the scenario is over.
TEST(InputInjection, HostileTextsReachEveryBackendIntact) {
    for (Backend const &b : backends()) {
        StandIns s;
        Env env;
        b.setup(s, env);
        env["PATH"] = s.path();
        std::string const canary = s.file("canary");
        std::vector<Fields> inputs;
        for (std::string const &t : testkit::hostileTexts()) {
            // Puts the real path into the text, so that a text executed by some shell would create
            // the file the checks look for.
            std::string const text = replaced(t, "@C@", canary);
            inputs.push_back({text, text, text});
        }
        // Pairs give the title a different text from the other fields, covering what only shows
        // when neighbouring arguments differ.
        for (auto const &p : testkit::hostilePairs(canary)) inputs.push_back({p.first, p.second, p.second});

        // Each call's report: "ok" or what went wrong, one line per call.
        auto body = [&] {
            if (b.window) {
                int const null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, 1);
            }
            if (env.count("GVX_CURSES")) gulvex_allowCursesDialogs = 1;
            std::string report;
            for (Fields const &in : inputs) {
                for (bool password : {false, true}) {
                    // Counted before the call, so that an older log entry cannot pass for this
                    // one.
                    std::size_t const before = *b.program ? s.callsOf(b.program).size() : 0;
                    // A null default input asks for a password box, while an empty string would
                    // still be an ordinary one.
                    char const *answer = gulvex_inputBox(in.title.c_str(), in.message.c_str(), password ? nullptr : in.defaultInput.c_str());
                    std::string const what = in.title.substr(0, 40) + (password ? " (password)" : "");
                    // Nothing in the loop removes the file, so later inputs report it too; the
                    // first CANARY line is the telling one.
                    if (testkit::fileExists(canary)) report += "CANARY: " + what + "\n";
                    if (!answer || std::string(answer) != "x") report += "no answer: " + what + "\n";
                    if (*b.program && s.callsOf(b.program).size() <= before) {
                        report += "not called: " + what + "\n";
                        continue;
                    }
                    Args const args = *b.program ? s.callsOf(b.program).back().args : Args{};
                    Fields const got = b.received(args, s, password);
                    // The guard comes before the backend's escaping, so a replacement text is
                    // expected in escaped form as well.
                    Fields want{guarded(in.title, gvx::kInvalidTitle), b.shownMessage(guarded(in.message, gvx::kInvalidMessage), password),
                                password ? "" : guarded(in.defaultInput, gvx::kInvalidDefaultInput)};
                    // dialog acts on --help and --version wherever they
                    // stand, and GTK under Xdialog reads texts spelt like
                    // options: such a text reaches them with a leading blank.
                    if (std::string(b.name) == "dialog" || std::string(b.name) == "Xdialog")
                        for (std::string *f : {&want.title, &want.message, &want.defaultInput})
                            if (*f == "--help" || *f == "--version") *f = " " + *f;
                    if (got.title != want.title) report += "title: " + what + " -> " + got.title.substr(0, 60) + "\n";
                    // A long prompt may reach a label that cannot wrap
                    // it broken into lines.
                    if (got.message != want.message && !testkit::brokenIntoLines(got.message, want.message)) report += "message: " + what + " -> " + got.message.substr(0, 60) + "\n";
                    if (got.defaultInput != want.defaultInput)
                        report += "default: " + what + " -> " + got.defaultInput.substr(0, 60) + "\n";
                }
            }
            return report.empty() ? std::string("ok") : report;
        };
        testkit::Scenario scenario{env};
        // One scenario covers every input twice, as plain and as password box.
        scenario.timeoutSeconds = 120;
        auto out = b.onTerminal ? testkit::runOnTerminal(scenario, body, [](testkit::Terminal &) {})
                                : testkit::runScenario(scenario, body);
        EXPECT_EQ(out.value, "ok") << b.name << "\n" << out.output.substr(0, 2000);
        EXPECT_FALSE(testkit::fileExists(canary)) << b.name;
    }
}

// The terminal-window prompt shows the texts through a real bash.
TEST(InputInjection, TerminalWindowPromptShowsTextsAsWritten) {
    StandIns s;
    s.real("bash");
    std::string const canary = s.file("canary");
    // Standard input is empty, so the prompt does not wait. The redirection truncates the screen
    // file on each run, leaving just the latest prompt in it.
    s.add("xterm", {Reply{"", 0, "", "",
                          "while [ $# -gt 0 ] && [ \"$1\" != -c ]; do shift; done; shift; bash -c \"$1\" </dev/null >'" +
                              s.file("screen") + "' 2>&1; exit 0"}});
    auto out = testkit::runScenario({{{"PATH", s.path()}, {"DISPLAY", ":99"}}}, [&] {
        gvx::consoleWarningShown = 1;
        std::string report;
        for (std::string t : testkit::hostileTexts()) {
            t = replaced(t, "@C@", canary);
            gulvex_inputBox(t.c_str(), t.c_str(), nullptr);
            // The whole screen is compared: for "hi" it must be hi, a blank line, hi and a
            // newline. Error output lands in the same file and would break the match.
            std::string const shown = guarded(t, gvx::kInvalidTitle) + "\n\n" + guarded(t, gvx::kInvalidMessage) + "\n";
            if (testkit::readFile(s.file("screen")) != shown) report += "shown wrong: " + t.substr(0, 40) + "\n";
            if (testkit::fileExists(canary)) report += "CANARY: " + t.substr(0, 40) + "\n";
        }
        return report.empty() ? std::string("ok") : report;
    });
    EXPECT_EQ(out.value, "ok");
}
