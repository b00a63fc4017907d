// gulvex_lastError through stand-in programs: each way a dialog call can end
// (an answer, Cancel, a program that failed, an answer that cannot be
// carried, a refused text, no backend), and the error output the runner
// reads on the way: passed on where it was not silenced, kept to itself
// where it was.
#include "gulvex.h"
#include "support/scenario.hpp"
#include "support/standins.hpp"
#include "unit/standin_env.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testkit::Reply;
using testkit::StandIns;

namespace {

// A graphic session of stand-ins with no session bus (no file chooser
// portal) and the stand-ins' folder as HOME.
testkit::Scenario filetestGraphic(StandIns const &s) {
    testkit::Scenario sc = standin_env::desktop(s);
    sc.env["HOME"] = s.root();
    return sc;
}

// "code|message" of the last call.
std::string record() {
    char const *message = nullptr;
    int const code = gulvex_lastError(&message);
    return std::to_string(code) + "|" + (message ? message : "(null)");
}

// A zenity stand-in: the version probe, then `dialog` for the dialog.
// `gone`: the stand-in removes itself once it has answered the probe, so
// that the dialog's line finds no zenity.
void addZenity(StandIns &s, Reply dialog, bool gone = false) {
    s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version", gone ? "rm -f \"$0\"" : ""}, dialog});
}

// Standard error of the scenario goes to `file` from here on.
void errorsInto(std::string const &file) {
    int const fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
}

struct EndCase {
    char const *name;
    Reply reply;         // what zenity does for the dialog
    int code;            // the expected GULVEX_* code
    char const *phrase;  // a text the message must hold ("" for none)
    bool gone = false;   // zenity is gone when the dialog's line runs
};

std::vector<EndCase> const kEndCases = {
    {"an answer", {"1\n"}, GULVEX_OK, ""},
    {"Cancel: status 1, nothing printed", {"", 1}, GULVEX_CANCELLED, "cancelled"},
    {"a status that is no answer, with its last error line",
     {"", 255, "first line\nzenity: the last words\n\n"}, GULVEX_PROGRAM_FAILED, "status 255, which is no answer: zenity: the last words"},
    {"GTK's display failure, with Cancel's status",
     {"", 1, "(zenity:4242): Gtk-WARNING **: 10:00:00.000: cannot open display: :99\n"}, GULVEX_PROGRAM_FAILED,
     "could not open its display: (zenity:4242): Gtk-WARNING"},
    {"killed by a signal", {"", 0, "", "", "kill -KILL $$"}, GULVEX_PROGRAM_FAILED, "killed by signal 9"},
    {"gone when its line runs", {"1\n"}, GULVEX_PROGRAM_FAILED, "was not found (status 127): ", true},
};

// The stand-ins' desktop without a display.
testkit::Scenario withoutDisplay(StandIns &s) {
    testkit::Scenario sc = standin_env::desktop(s);
    sc.env["DISPLAY"] = std::nullopt;
    return sc;
}

// Puts /dev/null on each of `fds`: no terminal there for a console prompt.
void nullOn(std::initializer_list<int> fds) {
    int const null = ::open("/dev/null", O_RDWR);
    for (int fd : fds) ::dup2(null, fd);
}

}  // namespace

// Every dialog that zenity shows reads the same ends: the message box (its
// status delivered past the answer's fold), the input box, the open dialog.
TEST(LastError, EachEndOfTheProgram) {
    struct Dialog {
        char const *name;
        std::function<bool()> call;  // true when an answer came
    };
    std::vector<Dialog> const dialogs = {
        {"message box", [] { return gulvex_messageBox("T", "M", "okcancel", "info", 1) == 1; }},
        {"input box", [] { return gulvex_inputBox("T", "M", "D") != nullptr; }},
        {"colour chooser", [] { return gulvex_colorChooser("T", "#102030", nullptr, nullptr) != nullptr; }},
    };
    for (Dialog const &d : dialogs)
        for (EndCase const &c : kEndCases) {
            StandIns s;
            Reply reply = c.reply;
            if (c.code == GULVEX_OK) reply.out = std::string(d.name) == "colour chooser" ? "rgb(1,2,3)\n" : "typed\n";
            addZenity(s, reply, c.gone);
            testkit::Outcome const o = testkit::runScenario(standin_env::desktop(s), [&] {
                bool const answered = d.call();
                return std::string(answered ? "answer " : "none ") + record();
            });
            std::string const expected = std::string(c.code == GULVEX_OK ? "answer " : "none ") + std::to_string(c.code) + "|";
            EXPECT_EQ(o.value.substr(0, expected.size()), expected) << d.name << ", " << c.name << ": " << o.value;
            EXPECT_NE(o.value.find(c.phrase), std::string::npos) << d.name << ", " << c.name << ": " << o.value;
            // A failure names the program, whatever word its row answers a query with.
            if (c.code == GULVEX_PROGRAM_FAILED) {
                EXPECT_EQ(o.value.substr(0, 14), "none 3|zenity ") << d.name << ", " << c.name << ": " << o.value;
            }
        }
}

// The error output is passed on where it reached the caller before (zenity
// not silenced) and nowhere where it was silenced (the default), and the
// runner learns its last line either way.
TEST(LastError, ErrorOutputGoesWhereItWentBefore) {
    for (int silent : {1, 0}) {
        StandIns s;
        addZenity(s, {"", 3, "early words\nlast words\n"});
        std::string const errors = s.file("errors");
        testkit::Outcome const o = testkit::runScenario(standin_env::desktop(s), [&] {
            gulvex_silent = silent;
            errorsInto(errors);
            gulvex_messageBox("T", "M", "okcancel", "info", 1);
            return record();
        });
        EXPECT_NE(o.value.find("status 3, which is no answer: last words"), std::string::npos) << o.value;
        EXPECT_EQ(testkit::readFile(errors), silent ? "" : "early words\nlast words\n") << "silent " << silent;
    }
}

// A line of error output longer than the runner keeps comes back as its end.
TEST(LastError, LongErrorLineKeepsItsEnd) {
    StandIns s;
    std::string const longLine = std::string(5000, 'x') + " the end";
    addZenity(s, {"", 4, "", "", "printf '%s\\n\\n' '" + longLine + "' >&2"});
    testkit::Outcome const o = testkit::runScenario(standin_env::desktop(s), [&] {
        gulvex_messageBox("T", "M", "okcancel", "info", 1);
        return record();
    });
    EXPECT_NE(o.value.find("xxx the end"), std::string::npos) << o.value;
    EXPECT_LT(o.value.size(), 700u);
}

// The quote guard names the text it refused; under exact texts nothing is
// refused.  A refused text still shows the dialog: the answer stays.
TEST(LastError, RefusedTextIsNamed) {
    struct Case {
        char const *name;
        std::function<void()> call;
        char const *phrase;
    } const cases[] = {
        {"title", [] { gulvex_messageBox("it's", "M", "ok", "info", 1); }, "the title holds a quote"},
        {"message", [] { gulvex_inputBox("T", "a `b`", "D"); }, "the message holds"},
        {"default input", [] { gulvex_inputBox("T", "M", "$(x)"); }, "the default input holds"},
        {"filter pattern",
         [] {
             char const *patterns[] = {"*.txt", "*'"};
             gulvex_openFileDialog("T", "", 2, patterns, "", 0);
         },
         "the filter pattern holds"},
    };
    for (Case const &c : cases)
        for (int exact : {0, 1}) {
            StandIns s;
            addZenity(s, {"1\n"});
            testkit::Outcome const o = testkit::runScenario(standin_env::desktop(s), [&] {
                gulvex_exactTexts = exact;
                c.call();
                return record();
            });
            if (exact) EXPECT_NE(o.value.substr(0, 2), "5|") << c.name << ": " << o.value;
            else {
                EXPECT_EQ(o.value.substr(0, 2), "5|") << c.name << ": " << o.value;
                EXPECT_NE(o.value.find(c.phrase), std::string::npos) << c.name << ": " << o.value;
            }
        }
}

// No display and no terminal: no backend, said with what is missing, for a
// dialog and for a query; a query that finds one says Ok.
TEST(LastError, NoBackendAndQueries) {
    StandIns s;
    testkit::Outcome const o = testkit::runScenario(withoutDisplay(s), [&] {
        nullOn({0});
        std::string out = gulvex_inputBox("T", "M", "D") ? "answer " : "none ";
        out += record() + "\n";
        gulvex_inputBox("gulvex_query", "M", "D");
        return out + record();
    });
    EXPECT_NE(o.value.find("none 2|no program can show this dialog here: no display (DISPLAY is not set)"),
              std::string::npos) << o.value;
    EXPECT_NE(o.value.find("\n2|no program"), std::string::npos) << o.value;

    StandIns z;
    addZenity(z, {"1\n"});
    testkit::Outcome const q = testkit::runScenario(standin_env::desktop(z), [&] {
        gulvex_messageBox("it's", "M", "ok", "info", 1);  // a record the query must clear
        gulvex_messageBox("gulvex_query", "M", "ok", "info", 1);
        return record() + " " + gulvex_response;
    });
    EXPECT_EQ(q.value, "0| zenity");
}

// A chosen name holding "|": the joined answer cannot carry it and says so
// (not Cancel); the list entry point hands back every name whole.
TEST(LastError, BarInANameOfAMultipleOpen) {
    StandIns s;
    std::string const dir = s.file("chosen");
    ::mkdir(dir.c_str(), 0700);
    std::string const plain = dir + "/plain.txt", barred = dir + "/a|b.txt";
    testkit::writeFile(plain, "x");
    testkit::writeFile(barred, "x");
    addZenity(s, {plain + "\n" + barred + "\n"});
    testkit::Outcome const o = testkit::runScenario(standin_env::desktop(s), [&] {
        std::string out = testkit::orNull(gulvex_openFileDialog("T", "", 0, nullptr, "", 1));
        out += " " + record() + "\n";
        char *list = gulvex_openFileDialogList("T", "", 0, nullptr, "", 1);
        if (!list) return out + "(null) " + record();
        for (char const *name = list; *name; name += std::strlen(name) + 1) out += std::string("[") + name + "]";
        std::free(list);
        return out + " " + record();
    });
    EXPECT_NE(o.value.find("(null) 4|a chosen name holds \"|\""), std::string::npos) << o.value;
    EXPECT_NE(o.value.find("[" + plain + "][" + barred + "] 0|"), std::string::npos) << o.value;
}

// Each program's own statuses: the buttons and Cancel of yad, kdialog and
// the xmessage family are no failure, any other status is, past the lines' folds; python ends
// with 0 for every answer.
TEST(LastError, EachProgramsCancelStatuses) {
    struct Case {
        char const *name;
        char const *program;
        char const *type;
        int status;
        int code;
    } const cases[] = {
        {"yad Ok", "yad", "okcancel", 101, GULVEX_OK},
        {"yad No of three", "yad", "yesnocancel", 102, GULVEX_OK},
        {"yad Cancel button", "yad", "okcancel", 100, GULVEX_CANCELLED},
        {"yad closed", "yad", "okcancel", 252, GULVEX_CANCELLED},
        {"yad failed", "yad", "okcancel", 70, GULVEX_PROGRAM_FAILED},
        {"kdialog Ok", "kdialog", "okcancel", 0, GULVEX_OK},
        {"kdialog Cancel", "kdialog", "okcancel", 1, GULVEX_CANCELLED},
        {"kdialog Cancel of three", "kdialog", "yesnocancel", 2, GULVEX_CANCELLED},
        {"kdialog failed", "kdialog", "okcancel", 3, GULVEX_PROGRAM_FAILED},
        {"gxmessage Yes", "gxmessage", "yesno", 101, GULVEX_OK},
        {"gxmessage No", "gxmessage", "yesno", 100, GULVEX_OK},
        {"gxmessage Cancel", "gxmessage", "okcancel", 100, GULVEX_CANCELLED},
        {"gxmessage Escape", "gxmessage", "okcancel", 1, GULVEX_CANCELLED},
        {"gxmessage failed", "gxmessage", "okcancel", 2, GULVEX_PROGRAM_FAILED},
        {"python Cancel", "python3", "okcancel", 0, GULVEX_CANCELLED},
        {"python traceback", "python3", "okcancel", 1, GULVEX_PROGRAM_FAILED},
    };
    for (Case const &c : cases) {
        StandIns s;
        testkit::Scenario sc = standin_env::desktop(s);
        if (std::string(c.program) == "kdialog") {
            s.add("kdialog", {{"", 0, "Missing value\n", "--attach"}, {"", 0, "Missing value\n", "--passivepopup"},
                              {"", c.status}});
            sc.env["XDG_SESSION_DESKTOP"] = "KDE";
        } else {
            // The module probes ("try: ...") find what they look for.
            s.add(c.program, {{"", c.status, "", "", "case \"$3$2\" in try:*) exit 0;; esac"}});
        }
        testkit::Outcome const o = testkit::runScenario(sc, [&] {
            gulvex_messageBox("T", "M", c.type, "info", 1);
            return record();
        });
        EXPECT_EQ(o.value.substr(0, 2), std::to_string(c.code) + "|") << c.name << ": " << o.value;
    }
}

// The curses programs and their graphic twins hand their answers over
// through the answer files; their lines still end with the program's
// status.  Cancel (1) and Escape (255) are Cancel, a status that is no
// answer is a failure, and every answer stays what it was.
TEST(LastError, CursesProgramsDeliverTheirStatus) {
    struct Program {
        char const *name;
        bool onTerminal;
        bool files;  // it shows the open dialog too
    } const programs[] = {{"Xdialog", false, true}, {"gdialog", false, false}, {"dialog", true, true},
                          {"whiptail", true, false}};
    struct End {
        int status;
        int code;
        char const *box;    // what the message box gives, then what the input box gives
        char const *input;
        char const *file;   // what the open dialog gives
        char const *colour; // what the colour chooser gives
    } const ends[] = {
        {0, GULVEX_OK, "1", "typed", "/etc/hostname", "#010203"},
        {1, GULVEX_CANCELLED, "0", "(null)", "(null)", "(null)"},
        {255, GULVEX_CANCELLED, "0", "(null)", "(null)", "(null)"},
        {3, GULVEX_PROGRAM_FAILED, "0", "(null)", "(null)", "(null)"},
    };
    for (Program const &p : programs)
        for (End const &e : ends) {
            StandIns s;
            s.add(p.name, {Reply{"Version: 1.3-20230209\n", 0, "", "--version"},
                           Reply{"", e.status, "", "",
                                 "case \"$*\" in *select*) [ " + std::to_string(e.status) +
                                     " = 0 ] && echo /etc/hostname >&2;; *colorsel*) [ " + std::to_string(e.status) +
                                     " = 0 ] && echo 1 2 3 >&2;; *) echo typed >&2;; esac"}});
            testkit::Scenario sc = standin_env::desktop(s);
            auto body = [&] {
                gulvex_allowCursesDialogs = 1;
                std::string out = std::to_string(gulvex_messageBox("T", "M", "okcancel", "info", 1));
                out += " " + record() + " / ";
                out += testkit::orNull(gulvex_inputBox("T", "M", "D"));
                out += " " + record();
                if (!p.files) return out;
                out += " / " + testkit::orNull(gulvex_openFileDialog("T", "", 0, nullptr, "", 0));
                out += " " + record();
                if (std::string(p.name) != "Xdialog") return out;
                unsigned char rgb[3] = {};
                out += " / " + testkit::orNull(gulvex_colorChooser("T", "#102030", nullptr, rgb));
                return out + " " + record();
            };
            testkit::Outcome const o = p.onTerminal ? testkit::runOnTerminal(sc, body, [](testkit::Terminal &) {})
                                                    : testkit::runScenario(sc, body);
            std::string const code = std::to_string(e.code) + "|";
            std::string const expected = std::string(e.box) + " " + code;
            std::string const where = std::string(p.name) + " status " + std::to_string(e.status) + ": " + o.value;
            EXPECT_EQ(o.value.substr(0, expected.size()), expected) << where;
            EXPECT_NE(o.value.find(std::string(" / ") + e.input + " " + code), std::string::npos) << where;
            if (p.files) {
                EXPECT_NE(o.value.find(std::string(" / ") + e.file + " " + code, o.value.find(" / ") + 3),
                          std::string::npos) << where;
            }
            if (std::string(p.name) == "Xdialog") {
                EXPECT_EQ(o.value.substr(o.value.rfind(" / ")).rfind(std::string(" / ") + e.colour + " " + code, 0), 0u)
                    << where;
            }
            if (e.code == GULVEX_PROGRAM_FAILED) {
                EXPECT_NE(o.value.find(std::string(p.name == std::string("Xdialog") ? "xdialog" : p.name) +
                                       " ended with status 3, which is no answer"),
                          std::string::npos) << where;
            }
        }
}

// The rows that run in a new terminal window: the window keeps its line's
// status from the line that opened it, so the line writes its program's
// status into the answer folder.  A stand-in terminal runs the window's
// script (on a pseudo-terminal of its own where the program draws on
// /dev/tty), and the program inside ends as each case says: the program's
// own Cancel is Cancel, a status that is no answer and a kill are failures
// and say so, an answer stays what it was.  A terminal that cannot open its
// display or is not found fails the call; a window closed before its line
// ended (nothing left in the folder) is Cancel.
TEST(LastError, TerminalWindowRowsDeliverTheirProgramsStatus) {
    enum class End { Answer, Cancel, NoAnswerStatus, Killed, TerminalWithoutDisplay, TerminalNotFound, WindowClosed };
    struct Row {
        char const *name;
        char const *program;  // the stand-in inside the window; "" for the shell prompt
        std::function<std::string()> call;  // the answer, as text
        char const *answer;   // what an answer gives
        char const *none;     // what no answer gives
        char const *keys;     // the prompt's keys for an answer
        char const *cancelKeys;
        char const *hook;     // the prompt's command that a stand-in function replaces
    };
    auto box = [](char const *type) {
        return [type] { return std::to_string(gulvex_messageBox("T", "M", type, "question", 1)); };
    };
    std::vector<Row> const rows = {
        {"dialog message box", "dialog", box("okcancel"), "1", "0", "", "", ""},
        {"whiptail yes/no/cancel box", "whiptail", box("yesnocancel"), "1", "0", "", "", ""},
        {"dialog input box", "dialog", [] { return testkit::orNull(gulvex_inputBox("T", "M", "D")); }, "typed",
         "(null)", "", "", ""},
        {"dialog open dialog", "dialog",
         [] { return testkit::orNull(gulvex_openFileDialog("T", "", 0, nullptr, "", 0)); }, "/etc/hostname", "(null)",
         "", "", ""},
        {"dialog folder dialog", "dialog", [] { return testkit::orNull(gulvex_selectFolderDialog("T", "/etc")); },
         "/etc/", "(null)", "", "", ""},
        {"prompt message box", "", box("okcancel"), "1", "0", "o", "c", "stty"},
        {"prompt input box", "", [] { return testkit::orNull(gulvex_inputBox("T", "M", "D")); }, "typed", "(null)",
         "typed\n", "", "read"},
    };
    struct Case {
        End end;
        int code;
        char const *phrase;
    } const cases[] = {
        {End::Answer, GULVEX_OK, ""},
        {End::Cancel, GULVEX_CANCELLED, "cancelled"},
        {End::NoAnswerStatus, GULVEX_PROGRAM_FAILED, " in its terminal window ended with status 3, which is no answer"},
        {End::Killed, GULVEX_PROGRAM_FAILED, " in its terminal window was killed by signal 9"},
        {End::TerminalWithoutDisplay, GULVEX_PROGRAM_FAILED, "could not open its display: xterm: Xt error"},
        {End::TerminalNotFound, GULVEX_PROGRAM_FAILED, "was not found (status 127): sh: 1: xterm: not found"},
        {End::WindowClosed, GULVEX_CANCELLED, "cancelled"},
    };
    for (Row const &r : rows)
        for (Case const &c : cases) {
            StandIns s;
            s.real("bash");
            bool const prompt = *r.program == '\0';
            if (!prompt) {
                int const status = c.end == End::Cancel ? 1 : c.end == End::NoAnswerStatus ? 3 : 0;
                std::string const answers =
                    c.end == End::Answer
                        ? "case \"$*\" in *fselect*) echo /etc/hostname >&2;; *dselect*) echo /etc/ >&2;; "
                          "*menu*) echo Yes >&2;; *) echo typed >&2;; esac;"
                        : "";
                s.add(r.program, {Reply{"", status, "", "", answers + (c.end == End::Killed ? "kill -KILL $$" : "")}});
            }
            std::string const keys = s.file("keys"), hooks = s.file("hooks");
            testkit::writeFile(keys, c.end == End::Answer ? r.keys : r.cancelKeys);
            // The prompt's own command, replaced by a function in the
            // window's shell: it ends the prompt with a status or a kill.
            std::string hook;
            if (prompt && c.end == End::NoAnswerStatus) hook = std::string(r.hook) + "() { exit 3; }\n";
            if (prompt && c.end == End::Killed) hook = std::string(r.hook) + "() { kill -KILL $BASHPID; }\n";
            testkit::writeFile(hooks, hook);
            std::string window;
            if (c.end == End::TerminalWithoutDisplay) window = "echo 'xterm: Xt error: Can'\\''t open display: :99' >&2; exit 1";
            else if (c.end == End::TerminalNotFound) window = "echo 'sh: 1: xterm: not found' >&2; exit 127";
            else if (c.end == End::WindowClosed) window = "exit 0";
            else if (prompt)
                window = "while [ \"$1\" != -e ]; do shift; done; BASH_ENV='" + hooks + "' bash -c \"$4\" <'" + keys +
                         "' >/dev/null 2>&1; exit 0";
            else
                window = "while [ \"$1\" != -e ]; do shift; done; X=\"$4\"; export X\n"
                         "/usr/bin/script -qec 'bash -c \"$X\"' /dev/null >/dev/null 2>&1; exit 0";
            s.add("xterm", {Reply{"", 0, "", "", window}});
            testkit::Outcome const o = testkit::runScenario(filetestGraphic(s), [&] {
                gulvex_allowCursesDialogs = 1;
                std::string const answer = r.call();
                return answer + " " + record();
            });
            std::string const expected =
                std::string(c.end == End::Answer ? r.answer : r.none) + " " + std::to_string(c.code) + "|";
            std::string const where = std::string(r.name) + ", end " + std::to_string(static_cast<int>(c.end)) + ": " + o.value;
            EXPECT_EQ(o.value.substr(0, expected.size()), expected) << where;
            EXPECT_NE(o.value.find(c.phrase), std::string::npos) << where;
            if (c.end == End::NoAnswerStatus || c.end == End::Killed) {
                EXPECT_EQ(o.value.find(std::string(prompt ? "basicinput" : r.program) + " in its terminal window"),
                          expected.size()) << where;
            }
            EXPECT_FALSE(s.callsOf("xterm").empty()) << where;
        }
}

// The xmessage family's input box and osascript: their lines end with the
// program's status.  gxmessage's Ok (2) and Cancel (0) are no failure,
// Escape (1) is Cancel; osascript's "User canceled" is Cancel and any other
// error of its script a failure.
TEST(LastError, InputBoxAndScriptFoldsDeliverTheirStatus) {
    struct Case {
        char const *name;
        char const *program;
        Reply reply;
        int code;
    } const cases[] = {
        {"gxmessage Ok", "gxmessage", {"typed\n", 2}, GULVEX_OK},
        {"gxmessage Cancel", "gxmessage", {"", 0}, GULVEX_CANCELLED},
        {"gxmessage Escape", "gxmessage", {"", 1}, GULVEX_CANCELLED},
        {"gxmessage failed", "gxmessage", {"", 3, "gxmessage: the last words\n"}, GULVEX_PROGRAM_FAILED},
        {"osascript answer", "osascript", {"1typed\n", 0}, GULVEX_OK},
        {"osascript User canceled", "osascript", {"", 1, "0:77: execution error: User canceled. (-128)\n"},
         GULVEX_CANCELLED},
        {"osascript other error", "osascript",
         {"", 1, "0:77: execution error: System Events got an error: Connection is invalid. (-609)\n"},
         GULVEX_PROGRAM_FAILED},
    };
    for (Case const &c : cases) {
        StandIns s;
        testkit::Scenario sc = standin_env::desktop(s);
        Reply reply = c.reply;
        if (std::string(c.program) == "osascript") {
            sc.env["GVX_TEST_SYSNAME"] = "Darwin";
            sc.env["OSVER"] = "10.15";
            reply.script = "[ \"$2\" = 'set osver to system version of (system info)' ] && { echo \"$OSVER\"; exit 0; }";
        }
        s.add(c.program, {reply});
        testkit::Outcome const o = testkit::runScenario(sc, [&] {
            std::string out = testkit::orNull(gulvex_inputBox("T", "M", "D"));
            return out + " " + record();
        });
        std::string const expected = std::string(c.code == GULVEX_OK ? "typed " : "(null) ") + std::to_string(c.code) + "|";
        EXPECT_EQ(o.value.substr(0, expected.size()), expected) << c.name << ": " << o.value;
    }
}

// No display and no terminal: every dialog says that no program can show
// it here, and what is missing.
TEST(LastError, NoBackendForEveryDialog) {
    struct Case {
        char const *name;
        std::function<void()> call;
    } const cases[] = {
        {"message box", [] { gulvex_messageBox("T", "M", "okcancel", "info", 1); }},
        {"ok box", [] { gulvex_messageBox("T", "M", "ok", "info", 1); }},
        {"input box", [] { gulvex_inputBox("T", "M", "D"); }},
        {"save", [] { gulvex_saveFileDialog("T", "", 0, nullptr, ""); }},
        {"open", [] { gulvex_openFileDialog("T", "", 0, nullptr, "", 0); }},
        {"open list", [] { std::free(gulvex_openFileDialogList("T", "", 0, nullptr, "", 1)); }},
        {"folder", [] { gulvex_selectFolderDialog("T", ""); }},
        {"colour", [] { gulvex_colorChooser("T", "#102030", nullptr, nullptr); }},
        {"notification", [] { gulvex_notifyPopup("T", "M", "info"); }},
    };
    for (Case const &c : cases) {
        StandIns s;
        testkit::Outcome const o = testkit::runScenario(withoutDisplay(s), [&] {
            nullOn({0, 1});
            c.call();
            return record();
        });
        EXPECT_EQ(o.value.substr(0, 46), "2|no program can show this dialog here: no dis") << c.name << ": " << o.value;
    }
}

// The beep: a player that ends with a status, or whose last error line is
// no warning, failed; a warning alone is a sounded beep; without a player
// and a terminal for the bell there is no backend.
TEST(LastError, BeepPlayerFailures) {
    struct Case {
        char const *name;
        char const *program;  // the stand-in player ("" for none)
        Reply reply;
        char const *expected;  // the start of the record
    } const cases[] = {
        {"sounded", "beep", {"", 0}, "0|"},
        {"sounded with a warning", "play", {"", 0, "play WARN alsa: can't encode 0-bit Unknown or not applicable\n"}, "0|"},
        {"a status", "beep", {"", 1, "Could not open /dev/tty0 or /dev/vc/0 for writing\n"},
         "3|beep ended with status 1, which is no answer: Could not open /dev/tty0"},
        {"an error line with status 0", "play", {"", 0, "play FAIL formats: can't open output file `default'\n"},
         "3|sox failed: play FAIL formats"},
        {"killed", "beep", {"", 0, "", "", "kill -KILL $$"}, "3|beep was killed by signal 9"},
        {"no player and no terminal", "", {}, "2|no sound program is installed"},
    };
    for (Case const &c : cases) {
        StandIns s;
        if (*c.program) s.add(c.program, {c.reply});
        if (std::string(c.program) == "play") s.add("sox", {Reply{}});
        testkit::Outcome const o = testkit::runScenario(standin_env::desktop(s), [&] {
            gulvex_beep();
            return record();
        });
        EXPECT_EQ(o.value.substr(0, std::strlen(c.expected)), c.expected) << c.name << ": " << o.value;
    }
}
