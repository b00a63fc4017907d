// Hostile caller texts through every message-box backend with the real
// shell, bash, python3 and perl: nothing runs, and each program receives
// the caller's text (or the quote guard's replacement).
#include "support/oracle.hpp"
#include "core/markup.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "support/fakes.hpp"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

// Replies and scenarios are written with their leading fields only.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <functional>
#include <unistd.h>

using testkit::StandIns;

namespace {

// The texts with the canary path would create that file if a shell evaluated them, by backticks,
// command substitution, a default expansion or a plain semicolon. The others check for damage: a
// trailing backslash could swallow a closing quote, and "-n -e" could be taken for options.
std::vector<std::string> hostileTexts(std::string const &canary) {
    return {"it's",         "say \"hi\"",     "`touch " + canary + "`", "$(touch " + canary + ")",
            "${a:=$(touch " + canary + ")}", "end\\",  "a\\\\b \\n $1 $$ $? ; touch " + canary + " | cat &",
            "two\nlines\n\tx", "-n -e",        "caf\xc3\xa9 <b>&amp;</b>", "$ {x} $9"};
}

// The callers pass the replacement as literal text, so a change of the library's wording fails
// here.
std::string expected(std::string const &text, char const *replacement) {
    return testkit::mustBeRefused(text) ? replacement : text;
}

// The real python3 and perl, with the kit's recording fakes of tkinter,
// dbus and Net::DBus (tests/support/faketk, fakeperl) on their paths.
void fakeModules(StandIns &s) {
    ::symlink("/usr/bin/python3", s.file("bin/python3").c_str());
    ::symlink("/usr/bin/perl", s.file("bin/perl").c_str());
}

// One way of showing a message box. The setup runs once per backend, the check after each text,
// with the refused texts already swapped for their replacements.
struct Backend {
    // The name "osascript" also makes the loop below set GVX_TEST_SYSNAME.
    char const *name;
    std::function<void(StandIns &)> setup;
    char const *type;
    bool display;
    // What the program must have received for the title and the message.
    std::function<void(StandIns &, std::string const &title, std::string const &message)> check;
};

// Looks at the last call only and accepts the piece inside any argument, so it proves that the
// text arrived but not in which position. The assertion on an empty log leaves this helper before
// back() is used.
void contains(StandIns &s, std::string const &program, std::string const &piece) {
    auto calls = s.callsOf(program);
    ASSERT_FALSE(calls.empty()) << program;
    bool found = false;
    for (std::string const &a : calls.back().args) found = found || a.find(piece) != std::string::npos;
    EXPECT_TRUE(found) << program << " lacks [" << piece << "] in [" << calls.back().joined() << "]";
}

// What the fakes recorded, each text followed by a NUL: a message box's
// title and message, a notification's icon, summary and body.
std::string records(StandIns &s) {
    std::string out;
    for (testkit::FakeRecord r : testkit::fakeRecords(s.file("record"))) {
        // Adding the NUL as a char appends a real byte. It keeps neighbours apart: "ab" with "c"
        // cannot be mistaken for "a" with "bc".
        if (r["_call"] == "Notify") out += r["icon"] + '\0' + r["summary"] + '\0' + r["body"] + '\0';
        else out += r["title"] + '\0' + r["message"] + '\0';
    }
    return out;
}

}  // namespace

TEST(MessageInjection, HostileTextsReachEveryBackendUnchanged) {
    // Makes the check for programs that take title and message as arguments. The message is
    // expected in the form given, the title unchanged.
    auto program = [](char const *p, std::function<std::string(std::string const &)> form) {
        return [p, form](StandIns &s, std::string const &t, std::string const &m) {
            contains(s, p, form(m));
            if (!t.empty()) contains(s, p, t);
        };
    };
    auto same = [](std::string const &m) { return m; };
    auto gtk = [](std::string const &m) { return testkit::gtkForm(m); };
    // Shared by the dialog and whiptail rows. After seven arguments are dropped, the third one
    // left is the command text, which runs in a real bash.
    auto terminalWindow = [](StandIns &s) {
        // The test has no controlling terminal: the curses program draws on
        // /dev/null instead.
        s.add("xterm", {{"", 0, "", "", "shift 7; bash -c \"$(printf %s \"$3\" | sed 's#/dev/tty#/dev/null#g')\" "
                                        "</dev/null >/dev/null 2>&1"}});
        s.real("bash");
    };
    std::vector<Backend> const backends = {
        {"zenity", [](StandIns &s) { s.add("zenity", {{"3.44.0\n", 0, "", "--version"}, {}}); }, "yesno", true,
         program("zenity", gtk)},
        {"yad", [](StandIns &s) { s.add("yad"); }, "ok", true, program("yad", gtk)},
        {"kdialog", [](StandIns &s) { s.add("kdialog"); }, "yesno", true,
         program("kdialog", [](std::string const &m) { return testkit::kdialogForm(m); })},
        {"xmessage", [](StandIns &s) { s.add("xmessage", {{"", 0, "", "", "cat > '" + s.file("stdin") + "'"}}); },
         "okcancel", true,
         [](StandIns &s, std::string const &t, std::string const &m) {
             // A message starting with a dash is expected on standard input, where xmessage cannot
             // read it as an option; the text "-n -e" takes this way. Others are expected among
             // the arguments.
             if (!m.empty() && m[0] == '-') EXPECT_EQ(testkit::readFile(s.file("stdin")), m);
             else contains(s, "xmessage", m);
             contains(s, "xmessage", t);
         }},
        {"gdialog", [](StandIns &s) { s.add("gdialog"); }, "yesnocancel", true, program("gdialog", same)},
        {"osascript", [](StandIns &s) { s.add("osascript"); }, "yesno", false,
         [](StandIns &s, std::string const &t, std::string const &m) {
             // Backslashes must be doubled before the quotes are escaped; the other way round, the
             // backslashes added for the quotes would be doubled too.
             std::string a = gvx::replaceAll(gvx::replaceAll(m, "\\", "\\\\"), "\"", "\\\"");
             contains(s, "osascript", "display dialog \"" + a + "\" with title");
             (void)t;
         }},
        // The terminal windows open on the display; no graphic program is installed.
        {"dialog window", [=](StandIns &s) { s.add("dialog"); terminalWindow(s); }, "yesno", true,
         program("dialog", same)},
        {"whiptail window", [=](StandIns &s) { s.add("whiptail"); terminalWindow(s); }, "yesnocancel", true,
         program("whiptail", same)},
        {"basic input window",
         [](StandIns &s) {
             // Runs the remaining arguments exactly as they came, without a further shell string.
             // Error output is dropped, so the screen file holds the prompt alone.
             s.add("xterm", {{"", 0, "", "", "shift 7; \"$@\" </dev/null >'" + s.file("screen") + "' 2>/dev/null"}});
             s.real("bash");
         },
         "yesno", true,
         [](StandIns &s, std::string const &t, std::string const &m) {
             std::string const screen = testkit::readFile(s.file("screen"));
             // Title, blank line, message and question must stand together without anything in
             // between.
             EXPECT_NE(screen.find(t + "\n\n" + m + "\ny/n: "), std::string::npos) << screen;
         }},
        {"python3 tkinter", fakeModules, "yesnocancel", true,
         [](StandIns &s, std::string const &t, std::string const &m) {
             // Equality over all records also means that exactly one box was shown.
             EXPECT_EQ(records(s), t + '\0' + m + '\0');
         }},
        // tkinter does not import, so the notification stands in.
        {"python dbus", [](StandIns &s) { fakeModules(s); testkit::writeFile(s.file("tk-broken"), ""); },
         "ok", true,
         [](StandIns &s, std::string const &t, std::string const &m) {
             // The length 9 takes in the NUL behind the eight characters of the icon name; without
             // it the string would end before that byte.
             EXPECT_EQ(records(s), std::string("warn$(x)\0", 9) + t + '\0' + m + '\0');
         }},
        {"perl dbus", [](StandIns &s) { fakeModules(s); ::unlink(s.file("bin/python3").c_str()); },
         "ok", true,
         [](StandIns &s, std::string const &t, std::string const &m) {
             // With the python3 link removed by the setup, the same notification has to come from
             // perl.
             EXPECT_EQ(records(s), std::string("warn$(x)\0", 9) + t + '\0' + m + '\0');
         }},
        {"notify-send", [](StandIns &s) { s.add("notify-send"); }, "ok", true,
         [](StandIns &s, std::string const &t, std::string const &m) {
             // Title and message share one argument, joined by a bar, with the message in its
             // one-line form.
             contains(s, "notify-send", (t.empty() ? "" : t + " | ") + testkit::oneLineForm(m));
             contains(s, "notify-send", "warn$(x)");
         }},
    };
    for (Backend const &b : backends) {
        StandIns s;
        std::string const canary = s.file("CANARY");
        b.setup(s);
        // The logs are deleted before each text, so a check cannot be satisfied by what an earlier
        // text left behind.
        for (std::string const &text : hostileTexts(canary)) {
            ::unlink(s.file("calls.log").c_str());
            ::unlink(s.file("record").c_str());
            std::map<std::string, std::optional<std::string>> env{
                {"PATH", s.path()},          {"FAKE_TK_LOG", s.file("record")}, {"PYTHONPATH", testkit::fakePythonPath()},
                {"PERL5LIB", testkit::fakePerlPath()},  {"SSH_TTY", std::nullopt},    {"XDG_SESSION_DESKTOP", "KDE"}};
            if (testkit::fileExists(s.file("tk-broken"))) env["FAKE_TK_BROKEN"] = "1";
            if (b.display) env["DISPLAY"] = ":99";
            else env["DISPLAY"] = std::nullopt;
            if (std::string(b.name) == "osascript") env["GVX_TEST_SYSNAME"] = "Darwin";
            char const *type = b.type;
            auto out = testkit::runScenario({env}, [&] {
                gulvex_allowCursesDialogs = 1;
                // The icon name holds a command substitution as well. The returned number is not
                // checked; what counts is the time limit, the canary and the received texts.
                return std::to_string(gulvex_messageBox(text.c_str(), text.c_str(), type, "warn$(x)", 1));
            });
            EXPECT_FALSE(out.timedOut) << b.name;
            EXPECT_FALSE(testkit::fileExists(canary)) << b.name << ": " << text;
            b.check(s, expected(text, "INVALID TITLE WITH QUOTES"), expected(text, "INVALID MESSAGE WITH QUOTES"));
        }
    }
}
