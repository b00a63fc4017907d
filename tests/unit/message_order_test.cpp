// The message-box backend order run against stand-ins: which row serves a
// call, its query word, what the program receives and how its answer maps.
#include "core/call.hpp"
#include "gulvex.h"
#include "support/fakes.hpp"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

// Replies and scenarios are written with their leading fields only.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <functional>
#include <termios.h>
#include <unistd.h>

using testkit::Reply;
using testkit::runScenario;
using testkit::StandIns;

namespace {

using Prepare = std::function<void(StandIns &)>;
using Env = std::map<std::string, std::optional<std::string>>;

// Entries from extra are assigned over the defaults, not inserted beside them, so a test can
// replace any default. {"DISPLAY", std::nullopt}, for instance, takes the place of ":99", and
// DISPLAY then has no value.
Env envOf(StandIns const &s, Env extra) {
    Env env{{"PATH", s.path()}, {"DISPLAY", ":99"}, {"SSH_TTY", std::nullopt}, {"XDG_SESSION_DESKTOP", std::nullopt},
            {"PYTHONPATH", std::nullopt}, {"GVX_TEST_SYSNAME", std::nullopt}};
    for (auto const &e : extra) env[e.first] = e.second;
    return env;
}

// Runs one box in a fresh process; the value reads "<result>" or, in query
// mode, "<result>:<word>".
std::string runBox(StandIns &s, Env extra, char const *title, char const *message, char const *type,
                   int defaultButton = 1, int curses = 0) {
    // The closure copies the title, message and type pointers, not their text, so the strings must
    // live until runScenario returns. A null title is compared as "", because building a
    // std::string from a null pointer is undefined.
    return runScenario({envOf(s, extra)}, [=] {
               gulvex_allowCursesDialogs = curses;
               int const r = gulvex_messageBox(title, message, type, "info", defaultButton);
               return std::to_string(r) + (std::string(title ? title : "") == "gulvex_query"
                                               ? std::string(":") + gulvex_response
                                               : "");
           }).value;
}

// Two replies serve the probes for --attach and --passivepopup, with "Missing value" as their
// text. The last one names no option and carries the status that the box itself ends with.
void kdialog(StandIns &s, int status) {
    s.add("kdialog", {{"", 0, "Missing value\n", "--attach"}, {"", 0, "Missing value\n", "--passivepopup"},
                      {"", status}});
}
// The version question gets its own reply, so status and out describe only the box. Without it, a
// test of exit status 1 would also make the --version call end with 1.
void zenityVersion(StandIns &s, std::string const &program, int status, std::string out = "") {
    s.add(program, {{"3.44.0\n", 0, "", "--version"}, {out, status}});
}
void xterm(StandIns &s) { s.add("xterm").real("bash"); }

}  // namespace

// Cases that install two programs pin down precedence: with python3 and gxmessage both present the
// word must be gxmessage, and with xmessage and Xdialog it must be xdialog. Moving a row in the
// backend order shows up here.
TEST(MessageOrder, QueryWordAndValueOfEveryRow) {
    struct Case {
        // Only labels the case in failure output. The word that is compared stands in expected,
        // and the two can differ: the case "python3" expects "1:python3-tkinter".
        char const *word;
        Prepare setup;
        Env env;
        // May be null. A null type with only notify-send installed ends at basicinput, while "ok"
        // reaches notifysend.
        char const *type;
        int curses;
        std::string expected;
    } const cases[] = {
        {"applescript", [](StandIns &s) { s.add("osascript"); }, {{"GVX_TEST_SYSNAME", "Darwin"}}, "ok", 0, "1:applescript"},
        {"kdialog", [](StandIns &s) { kdialog(s, 0); }, {}, "ok", 0, "1:kdialog"},
        {"zenity", [](StandIns &s) { zenityVersion(s, "zenity", 0); s.add("qarma"); }, {}, "ok", 0, "1:zenity"},
        {"matedialog", [](StandIns &s) { s.add("matedialog"); s.add("qarma"); }, {}, "ok", 0, "1:matedialog"},
        {"qarma", [](StandIns &s) { s.add("qarma"); }, {}, "ok", 0, "1:qarma"},
        {"yad", [](StandIns &s) { s.add("yad"); s.add("gxmessage"); }, {}, "ok", 0, "1:yad"},
        {"python3", [](StandIns &s) { s.add("python3"); }, {}, "ok", 0, "1:python3-tkinter"},
        {"python2", [](StandIns &s) { s.add("python2"); }, {}, "ok", 0, "1:python2-tkinter"},
        {"tk loses to gxmessage", [](StandIns &s) { s.add("python3"); s.add("gxmessage"); }, {}, "ok", 0, "1:gxmessage"},
        {"gmessage", [](StandIns &s) { s.add("gmessage"); s.add("xmessage"); }, {}, "ok", 0, "1:gmessage"},
        {"xmessage", [](StandIns &s) { s.add("xmessage"); }, {}, "ok", 0, "1:xmessage"},
        {"xmessage loses to Xdialog", [](StandIns &s) { s.add("xmessage"); s.add("Xdialog"); }, {}, "ok", 0, "1:xdialog"},
        {"gdialog", [](StandIns &s) { s.add("gdialog"); s.add("Xdialog"); }, {}, "ok", 0, "1:gdialog"},
        {"dialog", [](StandIns &s) { s.add("dialog"); xterm(s); }, {}, "yesno", 1, "0:dialog"},
        {"dialog not allowed", [](StandIns &s) { s.add("dialog"); xterm(s); }, {}, "yesno", 0, "0:basicinput"},
        {"whiptail", [](StandIns &s) { s.add("whiptail"); xterm(s); }, {}, "yesno", 1, "0:whiptail"},
        {"python-dbus", [](StandIns &s) { s.add("python3", {{"0\n", 0, "", "-S"}, {"", 0}}); }, {{"DISPLAY", std::nullopt}, {"GVX_TEST_SYSNAME", "Darwin"}}, "ok", 0, "1:python-dbus"},
        {"perl-dbus", [](StandIns &s) { s.add("perl"); }, {}, "ok", 0, "1:perl-dbus"},
        {"notifysend", [](StandIns &s) { s.add("notify-send"); }, {}, "ok", 0, "1:notifysend"},
        {"notification only for ok", [](StandIns &s) { s.add("notify-send"); }, {}, nullptr, 0, "0:basicinput"},
        {"console", [](StandIns &) {}, {}, "ok", 0, "0:basicinput"},
    };
    // Every case gets a new StandIns, so a program installed for one case cannot win the order in
    // the next.
    for (Case const &c : cases) {
        StandIns s;
        c.setup(s);
        EXPECT_EQ(runBox(s, c.env, "gulvex_query", "m", c.type, 1, c.curses), c.expected) << c.word;
        // A query must not open a titled box. A call with fewer than two arguments is compared as
        // "" and so passes; one that begins with --title and has more behind it fails.
        for (auto const &call : s.calls()) EXPECT_NE(call.args.size() > 1 ? call.args[0] : "", "--title") << c.word;
    }
}

// Each backend's answer (exit status or printed text) read as 1, 2 or 0,
// and the message reaching the program.
TEST(MessageOrder, ButtonMappingOfEveryBackend) {
    // The expected value depends on the type as well as on the status: kdialog's 1 means 2 (No) in
    // a yesnocancel box but 0 in a yesno box, where No is the negative answer.
    struct Case {
        char const *name;
        std::string program;
        std::function<void(StandIns &, int status, std::string const &out)> setup;
        char const *type;
        int status;
        std::string out;
        int expected;
    };
    // Probe scripts ("try: ...") get no answer: the module imports.
    auto plain = [](std::string p) {
        // Joining $3 and $2 catches a probe in either place: the text starts with "try:" when the
        // third argument does, or when the third is empty and the second does. Other calls fall
        // through the case and end with the given output and status.
        return [p](StandIns &s, int status, std::string const &out) {
            s.add(p, {{out, status, "", "", "case \"$3$2\" in try:*) exit 0;; esac"}});
        };
    };
    auto zen = [](std::string p) {
        return [p](StandIns &s, int status, std::string const &out) { zenityVersion(s, p, status, out); };
    };
    // The printed text is dropped because the kdialog cases differ in exit status alone.
    auto kd = [](StandIns &s, int status, std::string const &) { kdialog(s, status); };
    // For yad and the xmessage family the statuses 100, 101 and 102 stand for Cancel, Yes or Ok,
    // and No. Statuses such as 1 or 252 therefore match no button and read as 0. A notification
    // cannot be answered, so notify-send gives 0 although it exits with 0.
    std::vector<Case> const cases = {
        {"kdialog yes", "kdialog", kd, "yesnocancel", 0, "", 1},
        {"kdialog no", "kdialog", kd, "yesnocancel", 1, "", 2},
        {"kdialog cancel", "kdialog", kd, "yesnocancel", 2, "", 0},
        {"kdialog yesno no", "kdialog", kd, "yesno", 1, "", 0},
        {"zenity ok", "zenity", zen("zenity"), "okcancel", 0, "", 1},
        {"zenity cancel", "zenity", zen("zenity"), "okcancel", 1, "", 0},
        {"zenity list No", "zenity", zen("zenity"), "yesnocancel", 0, "No\n", 2},
        {"zenity list Yes", "zenity", zen("zenity"), "yesnocancel", 0, "Yes\n", 1},
        {"zenity list cancel", "zenity", zen("zenity"), "yesnocancel", 1, "", 0},
        {"matedialog", "matedialog", plain("matedialog"), "yesno", 0, "", 1},
        {"qarma", "qarma", plain("qarma"), "yesno", 1, "", 0},
        {"yad no of three", "yad", plain("yad"), "yesnocancel", 102, "", 2},
        {"yad closed", "yad", plain("yad"), "yesno", 252, "", 0},
        {"python3", "python3", plain("python3"), "yesnocancel", 0, "2\n", 2},
        {"python2", "python2", plain("python2"), "ok", 0, "1\n", 1},
        {"gxmessage no", "gxmessage", plain("gxmessage"), "yesnocancel", 102, "", 2},
        {"gxmessage yes", "gxmessage", plain("gxmessage"), "yesno", 101, "", 1},
        {"gxmessage escape", "gxmessage", plain("gxmessage"), "ok", 1, "", 0},
        {"xmessage cancel", "xmessage", plain("xmessage"), "okcancel", 100, "", 0},
        {"xmessage window taken away", "xmessage", plain("xmessage"), "yesno", 1, "", 0},
        {"gdialog yes", "gdialog", plain("gdialog"), "yesno", 0, "", 1},
        {"Xdialog menu No", "Xdialog", [](StandIns &s, int, std::string const &) {
             // The menu's choice is read from standard error, so a script writes it there; plain
             // passes its text through the output field of the reply and would not reach it.
             s.add("Xdialog", {{"", 0, "", "", "echo No >&2"}});
         }, "yesnocancel", 0, "", 2},
        {"Xdialog menu cancel", "Xdialog", plain("Xdialog"), "yesnocancel", 1, "", 0},
        {"notify-send", "notify-send", plain("notify-send"), "ok", 0, "", 0},
    };
    for (Case const &c : cases) {
        StandIns s;
        c.setup(s, c.status, c.out);
        EXPECT_EQ(runBox(s, {}, "Title", "Body text", c.type), std::to_string(c.expected)) << c.name;
        // Probes may be recorded before the box, so the last call is the one to inspect. The
        // assertion on emptiness has to come first, since back() on an empty vector is undefined.
        auto calls = s.callsOf(c.program);
        ASSERT_FALSE(calls.empty()) << c.name;
        std::string const joined = calls.back().joined();
        // Searching the joined command line keeps the check independent of the option under which
        // each program takes its message.
        EXPECT_NE(joined.find("Body text"), std::string::npos) << c.name << ": " << joined;
    }
}

// Endings that are no button press answer 0 on every backend: a program
// that crashes, a toolkit program that cannot open its display (GTK exits
// with 1, the number yad gave its Yes and Ok), zenity's yes/no/cancel list
// confirmed with no row chosen (it prints nothing and exits 0, as the real
// zenity does on Enter) or printing what is no row of it.
TEST(MessageOrder, EndingsThatAreNoButtonPressAnswerNothing) {
    struct Case {
        char const *name;
        std::string program;
        char const *type;
        Reply reply;
    };
    // The script kills its own shell, so the process ends by a signal and the status 0 in the
    // reply is never reached. Reading that ending as a plain 0 would turn a crash into Yes.
    Reply const crash{"", 0, "", "", "kill -SEGV $$"};
    Reply const noDisplay{"", 1, "Gtk-WARNING **: cannot open display: :99\n"};
    // A zenity list answer needs both an exit status of 0 and output that is exactly one row. "No
    // No" with 0 and "No" with 5 each break one half of that and must give 0. The python3 case
    // lets its probe succeed first, so the crash happens in the box and not in the choice of
    // backend.
    std::vector<Case> const cases = {
        {"kdialog crashes", "kdialog", "yesnocancel", crash},
        {"zenity crashes", "zenity", "yesnocancel", crash},
        {"zenity list confirmed with no row", "zenity", "yesnocancel", {"", 0}},
        {"zenity list prints an empty line", "zenity", "yesnocancel", {"\n", 0}},
        {"zenity list prints no row of its own", "zenity", "yesnocancel", {"Maybe\n", 0}},
        {"zenity list prints two words", "zenity", "yesnocancel", {"No No\n", 0}},
        {"zenity list ends otherwise after a row", "zenity", "yesnocancel", {"No\n", 5}},
        {"zenity cannot open its display", "zenity", "yesnocancel", noDisplay},
        {"yad cannot open its display, yes/no", "yad", "yesno", noDisplay},
        {"yad cannot open its display, ok/cancel", "yad", "okcancel", noDisplay},
        {"yad cannot open its display, three buttons", "yad", "yesnocancel", noDisplay},
        {"yad cannot open its display, ok", "yad", "ok", noDisplay},
        {"yad crashes", "yad", "yesnocancel", crash},
        {"yad times out", "yad", "yesno", {"", 70}},
        {"python3 crashes", "python3", "yesnocancel", {"", 0, "", "", "case \"$3$2\" in try:*) exit 0;; esac;kill -SEGV $$"}},
        {"gxmessage cannot open its display", "gxmessage", "yesnocancel", noDisplay},
        {"xmessage crashes", "xmessage", "yesno", crash},
        {"Xdialog crashes", "Xdialog", "yesnocancel", crash},
    };
    for (Case const &c : cases) {
        StandIns s;
        // kdialog and zenity need their probes answered normally, or the bad ending would hit the
        // probe instead of the box. The other programs give the same reply to every call.
        if (c.program == "kdialog")
            s.add("kdialog", {{"", 0, "Missing value\n", "--attach"}, {"", 0, "Missing value\n", "--passivepopup"}, c.reply});
        else if (c.program == "zenity")
            s.add("zenity", {{"3.44.0\n", 0, "", "--version"}, c.reply});
        else
            s.add(c.program, {c.reply});
        EXPECT_EQ(runBox(s, {}, "Title", "Body text", c.type), "0") << c.name;
        // The value 0 is also what comes back when no program is chosen, so this check is needed
        // to show that the backend under test really ran.
        EXPECT_FALSE(s.callsOf(c.program).empty()) << c.name;
    }
}

// Whole argument vectors are compared, so an added, missing or reordered option fails, as does a
// title or message split into several arguments.
TEST(MessageOrder, ProgramsReceiveTheirOptions) {
    {
        StandIns s;
        kdialog(s, 0);
        // xprop reports no active window here, and the expected list accordingly has no --attach.
        s.add("xprop", {{"_NET_ACTIVE_WINDOW: no such atom on any window.\n"}});
        runBox(s, {{"XDG_SESSION_DESKTOP", "KDE"}}, "T", "M", "okcancel");
        EXPECT_EQ(s.callsOf("kdialog").back().args,
                  (std::vector<std::string>{"--yesno", "M", "--yes-label", "Ok", "--no-label", "Cancel", "--title", "T"}));
    }
    {
        StandIns s;
        zenityVersion(s, "zenity", 0);
        // Only the window id after the tab may be passed on, giving --attach=0x1a00007.
        s.add("xprop", {{"_NET_ACTIVE_WINDOW(WINDOW)\t0x1a00007\n"}});
        runBox(s, {}, "T", "M", "yesno", 0);
        EXPECT_EQ(s.callsOf("zenity").back().args,
                  (std::vector<std::string>{"--attach=0x1a00007", "--question", "--title=T", "--no-wrap", "--text=M",
                                            "--icon-name=dialog-information"}));
    }
    {
        StandIns s;
        s.add("qarma");
        // A null type must give the plain --info box, the same kind of box as a message with a
        // single button.
        runBox(s, {{"SSH_TTY", "/dev/pts/3"}}, "T", "M", nullptr);
        EXPECT_EQ(s.callsOf("qarma").back().args,
                  (std::vector<std::string>{"--info", "--title=T", "--no-wrap", "--text=M", "--icon-name=dialog-information"}));
    }
}

// The two versions lie on either side of a change in script form: 10.8.5 must get a tell block
// around the dialog, 10.14.6 a try block. The dialog statement itself is the same for both.
TEST(MessageOrder, AppleScriptOn108And109) {
    for (char const *version : {"10.8.5", "10.14.6"}) {
        StandIns s;
        // A call whose second argument starts with "set osver" is the version question and gets
        // the version; any other call prints 1, which the library must return as the answer.
        s.add("osascript", {{"1\n", 0, "", "", std::string("case \"$2\" in set\\ osver*) echo ") + version + "; exit 0;; esac"}});
        EXPECT_EQ(runBox(s, {{"GVX_TEST_SYSNAME", "Darwin"}, {"DISPLAY", std::nullopt}}, "T", "M", "yesno", 0), "1");
        auto args = s.callsOf("osascript").back().args;
        bool const old = std::string(version) == "10.8.5";
        ASSERT_GE(args.size(), 4u);
        EXPECT_EQ(args[1], old ? "tell application \"System Events\"" : "try") << version;
        EXPECT_EQ(args.back(), old ? "end tell" : "end try");
        // Script lines sit at the odd positions of the argument list. The dialog is the second
        // line of the newer form, at index 3, and the fourth line of the older one, at index 7.
        std::string const dialog = old ? args[7] : args[3];
        // Default button 0 makes "No" the default, and in a yes/no box "No" is the cancel button
        // too.
        EXPECT_EQ(dialog, "set {vButton} to {button returned} of ( display dialog \"M\" with title \"T\" with icon "
                          "note buttons {\"No\", \"Yes\"} default button \"No\" cancel button \"No\")");
    }
    // With SSH_TTY set, osascript must be passed over even though it is installed, which leaves
    // the console prompt.
    StandIns s;
    s.add("osascript");
    EXPECT_EQ(runBox(s, {{"GVX_TEST_SYSNAME", "Darwin"}, {"SSH_TTY", "/dev/pts/1"}}, "gulvex_query", "", "ok"),
              "0:basicinput");
}

// The yes/no prompt in a terminal window: a real bash runs the script that
// the xterm stand-in receives, with the keys given to it.
TEST(MessageOrder, BasicInputInATerminalWindow) {
    // Keys that are not on offer are skipped and case does not matter: "xqY" passes over x and q
    // and answers Yes, and "n" answers No. When the keys run out, as with "" or "xyz" for
    // okcancel, the answer is 0. A null type takes Enter as 1.
    struct Case {
        char const *type;
        std::string keys;
        std::string expected;
    } const cases[] = {
        {"yesno", "xqY", "1"},        {"yesno", "n", "0"},         {"okcancel", "zO", "1"},
        {"yesnocancel", "n", "2"},    {"yesnocancel", "C", "0"},   {"yesno", "", "0"},
        {"yesnocancel", "abc", "0"},  {nullptr, "\n", "1"},        {nullptr, "", "0"},
        {"okcancel", "xyz", "0"},
    };
    for (Case const &c : cases) {
        StandIns s;
        testkit::writeFile(s.file("keys"), c.keys);
        // The shift drops the seven xterm arguments in front of the command, and the remaining
        // ones are run as that command with the keys as input. If the library passes more or fewer
        // window options, this count has to change with them.
        s.add("xterm", {{"", 0, "", "", "shift 7; \"$@\" < '" + s.file("keys") + "' > '" + s.file("screen") + "' 2>/dev/null"}});
        s.real("bash");
        // The window opens on the display; no graphic program is installed.
        EXPECT_EQ(runBox(s, {}, "T", "-n M", c.type), c.expected) << c.keys;
        std::string const screen = testkit::readFile(s.file("screen"));
        // The message starts with "-n", which echo would swallow as an option, so finding it whole
        // shows that it is printed as text.
        EXPECT_NE(screen.find("T\n\n-n M\n"), std::string::npos) << screen;
        EXPECT_NE(screen.find(gvx::kConsoleWarningTitle), std::string::npos);
    }
}

// The prompt on our own terminal, on a pseudo-terminal.
TEST(MessageOrder, ConsolePrompt) {
    // Two boxes run in one process, because the console warning is meant to appear once per
    // process and not once per box.
    StandIns s;
    auto body = [] {
        struct termios before {}, after {};
        ::tcgetattr(0, &before);
        std::string r = std::to_string(gulvex_messageBox("T", "M", "yesno", "info", 1));
        r += std::to_string(gulvex_messageBox("T", "M", "yesnocancel", "info", 1));
        ::tcgetattr(0, &after);
        // The local flags hold the echo and line-input modes. They must be the same after both
        // boxes, including the second, which is ended by the end of input and not by a key.
        r += before.c_lflag == after.c_lflag ? ":restored" : ":changed";
        return r;
    };
    auto out = testkit::runOnTerminal({envOf(s, {{"DISPLAY", std::nullopt}})}, body, [](testkit::Terminal &t) {
        ASSERT_TRUE(t.waitFor("y/n: "));
        t.type("x");
        // The key x is no answer, so the message and prompt come again without the warning title.
        // Waiting for this second prompt keeps Y from being typed before the prompt is ready for
        // it.
        ASSERT_TRUE(t.waitFor("x\r\n\r\n\r\nM\r\ny/n: "));
        t.type("Y");
        ASSERT_TRUE(t.waitFor("[C]ancel: "));
        t.endOfInput();
    });
    // The digits are the two results in order: 1 for the Y typed at the first box, 0 for the end
    // of input at the second.
    EXPECT_EQ(out.value, "10:restored");
    std::string const &screen = out.output;
    std::size_t const first = screen.find(gvx::kConsoleWarningTitle);
    EXPECT_NE(first, std::string::npos);
    // Searching again from just after the first hit proves that the warning was not repeated by
    // the second prompt or the second box.
    EXPECT_EQ(screen.find(gvx::kConsoleWarningTitle, first + 1), std::string::npos);

    auto ended = runScenario({envOf(s, {{"DISPLAY", std::nullopt}}), false, "q"},
                             [] { return std::to_string(gulvex_messageBox("T", "M", "okcancel", "info", 1)); });
    EXPECT_EQ(ended.value, "0");
    // A prompt that kept asking after its input ended would show up as a timeout here, not as a
    // wrong value.
    EXPECT_FALSE(ended.timedOut);
}

// The buttons' codes are part of each command line (yad's --button=Label:N,
// xmessage's -buttons Label:N, the labels of zenity and kdialog), so the
// stand-ins here behave like the real programs: they press the button named
// $PRESS as the command line sets it up and exit or print what the program
// would.  A wrong code in a command line then reads as the wrong answer.
TEST(MessageOrder, PressingEachButtonGivesItsAnswer) {
    // The script finds the argument that starts with --button=$PRESS: and exits with what follows
    // its last colon. With PRESS=No, --button=No:102 exits 102; a label that is not on the command
    // line exits 252.
    std::string const yad = "for a; do case \"$a\" in \"--button=$PRESS:\"*) exit \"${a##*:}\";; esac; done; exit 252";
    // p remembers the previous argument, so only the one after -buttons is split at its commas.
    // From Yes:101,No:102 and PRESS=No the loop takes the second entry and exits 102; without a
    // match it exits 1.
    std::string const xmessage =
        "p=; for a; do if [ \"$p\" = -buttons ]; then IFS=,; for b in $a; do case \"$b\" in \"$PRESS:\"*) exit \"${b#*:}\";; "
        "esac; done; fi; p=$a; done; exit 1";
    // A list prints the pressed label and exits 0, or exits 1 silently for Cancel. Other boxes
    // compare the label with their own, starting from Yes and No, or OK for --info, --warning and
    // --error. A label the box does not have exits 5.
    std::string const zenity =
        "ok=Yes; no=No; list=; for a; do case \"$a\" in --ok-label=*) ok=${a#*=};; --cancel-label=*) no=${a#*=};; "
        "--list) list=1;; --info|--warning|--error) ok=OK;; esac; done; "
        "if [ -n \"$list\" ]; then [ \"$PRESS\" = Cancel ] && exit 1; echo \"$PRESS\"; exit 0; fi; "
        "[ \"$PRESS\" = \"$ok\" ] && exit 0; [ \"$PRESS\" = \"$no\" ] && exit 1; exit 5";
    // Exit status 2 is possible only when a three-button option was given, so Cancel in a
    // two-button box works only if --no-label renamed the second button.
    std::string const kdialog =
        "yes=Yes; no=No; three=; p=; for a; do case \"$a\" in --yesnocancel|--warningyesnocancel) three=1;; "
        "--msgbox|--sorry|--error) yes=OK;; esac; [ \"$p\" = --yes-label ] && yes=$a; [ \"$p\" = --no-label ] && no=$a; "
        "p=$a; done; [ \"$PRESS\" = \"$yes\" ] && exit 0; [ \"$PRESS\" = \"$no\" ] && exit 1; "
        "[ -n \"$three\" ] && [ \"$PRESS\" = Cancel ] && exit 2; exit 5";
    // Xdialog and gdialog: --yesno with its labels, --menu printing the
    // chosen tag on standard error.
    std::string const xdialog =
        "yes=Yes; no=No; menu=; p=; for a; do case \"$a\" in --menu) menu=1;; --msgbox) yes=OK;; esac; "
        "[ \"$p\" = --yes-label ] && yes=$a; [ \"$p\" = --no-label ] && no=$a; p=$a; done; "
        "if [ -n \"$menu\" ]; then [ \"$PRESS\" = Cancel ] && exit 1; echo \"$PRESS\" >&2; exit 0; fi; "
        "[ \"$PRESS\" = \"$yes\" ] && exit 0; [ \"$PRESS\" = \"$no\" ] && exit 1; exit 255";
    struct Program {
        std::string name;
        std::function<void(StandIns &, std::string const &script)> setup;
        std::string script;
    };
    auto add = [](std::string p) { return [p](StandIns &s, std::string const &script) { s.add(p, {{"", 0, "", "", script}}); }; };
    auto zen = [](std::string p) {
        // The version question must be answered before the script applies, since the script would
        // treat --version as a box and give an exit status for it.
        return [p](StandIns &s, std::string const &script) {
            s.add(p, {{"3.44.0\n", 0, "", "--version"}, {"", 0, "", "", script}});
        };
    };
    std::vector<Program> const programs = {
        {"yad", add("yad"), yad},
        {"gxmessage", add("gxmessage"), xmessage},
        {"gmessage", add("gmessage"), xmessage},
        {"xmessage", add("xmessage"), xmessage},
        {"zenity", zen("zenity"), zenity},
        {"matedialog", add("matedialog"), zenity},
        {"qarma", add("qarma"), zenity},
        {"kdialog",
         [](StandIns &s, std::string const &script) {
             s.add("kdialog", {{"", 0, "Missing value\n", "--attach"}, {"", 0, "Missing value\n", "--passivepopup"},
                               {"", 0, "", "", script}});
         },
         kdialog},
        {"Xdialog", add("Xdialog"), xdialog},
        {"gdialog", add("gdialog"), xdialog},
    };
    // No is the case to watch: it must give 0 in a yesno box but 2 in a yesnocancel box.
    struct Press {
        char const *type;
        char const *button;
        int expected;
    } const presses[] = {
        {"ok", "Ok", 1},          {"okcancel", "Ok", 1},     {"okcancel", "Cancel", 0}, {"yesno", "Yes", 1},
        {"yesno", "No", 0},       {"yesnocancel", "Yes", 1}, {"yesnocancel", "No", 2},  {"yesnocancel", "Cancel", 0},
    };
    for (Program const &p : programs)
        for (Press const &press : presses) {
            // The plain box of zenity, kdialog and the dialog programs has the
            // toolkit's own OK button.
            bool const ownOk = std::string(press.type) == "ok" && p.name != "yad" && p.name.find("message") == std::string::npos;
            StandIns s;
            p.setup(s, p.script);
            // The scripts compare labels exactly, so "Ok" would press nothing in a zenity --info
            // box, whose button is "OK", and the expected 1 would fail.
            std::string const label = ownOk ? "OK" : press.button;
            EXPECT_EQ(runBox(s, {{"PRESS", label}}, "Title", "Body", press.type), std::to_string(press.expected))
                << p.name << " " << press.type << ", pressing " << label;
            EXPECT_FALSE(s.callsOf(p.name).empty()) << p.name;
        }

    // python's tkinter boxes answer True, False or None.
    std::string const python = "/usr/bin/python3";
    ASSERT_EQ(::access(python.c_str(), X_OK), 0) << "no system python3";
    for (Press const &press : presses) {
        StandIns s;
        // The real interpreter runs the library's own python code, while PYTHONPATH puts the fake
        // tkinter in front of it. FAKE_TK_PRESS then names the button to press.
        ASSERT_EQ(::symlink(python.c_str(), (s.root() + "/bin/python3").c_str()), 0);
        std::string const record = s.file("record");
        EXPECT_EQ(runBox(s, {{"PYTHONPATH", testkit::fakePythonPath()}, {"FAKE_TK_LOG", record}, {"FAKE_TK_PRESS", press.button}},
                         "Title", "Body", press.type),
                  std::to_string(press.expected))
            << "python3 " << press.type << ", pressing " << press.button;
        // A record that is not empty shows that the fake module was reached; a result of 0 alone
        // could also come from a box that never opened.
        EXPECT_NE(testkit::readFile(record), "") << press.type;
    }
}

// A long message reaches the scrolling view of each program that has one
// on its standard input, written there by the library: the command line,
// which the shell would parse and print it from, does not carry it.
TEST(MessageOrder, LongMessageReachesItsViewOnStandardInput) {
    std::string message;
    // Each line holds an ampersand, a tag, a backslash followed by n, and a percent sign, so
    // markup escaping, escape expansion or format handling would each change the text. The loop
    // stops with the first line that brings the size to 100000 or more.
    for (int i = 0; message.size() < 100000; ++i) message += "line " + std::to_string(i) + ": a & <b> \\n 100%\n";
    for (char const *program : {"zenity", "matedialog", "qarma", "yad"}) {
        StandIns s;
        int const ok = std::string(program) == "yad" ? 101 : 0;  // yad's Ok button
        // cat stores whatever arrives on standard input, to be compared byte for byte with the
        // message, and the program then exits as if Ok had been pressed.
        s.add(program, {{"3.44.0\n", 0, "", "--version"}, {"", ok, "", "", "cat > '" + s.file("stdin") + "'"}});
        auto const out = runScenario({envOf(s, {})}, [&] {
            // Verbose mode makes the library print its command after "lDialogString: ", which the
            // length check below relies on.
            gulvex_verbose = 1;
            return std::to_string(gulvex_messageBox("T", message.c_str(), "okcancel", "info", 1));
        });
        EXPECT_EQ(out.value, "1") << program;
        EXPECT_EQ(testkit::readFile(s.file("stdin")), message) << program;
        std::size_t const traced = out.output.find("lDialogString: ");
        ASSERT_NE(traced, std::string::npos) << program;
        // Everything from the trace to the end of the output must stay under 1000 characters,
        // which a command carrying the message of 100000 or more could not do.
        EXPECT_LT(out.output.size() - traced, 1000u) << program;
    }
}
