// The terminal dialog programs' builders (dialog, whiptail, gdialog,
// Xdialog, the shell prompt in a new terminal window), checked through the
// arguments each program receives from the shell (a stand-in records them)
// and the answer the whole command prints.  A terminal window is a stand-in
// that runs its script with bash, the keys typed read from a file.
#include "backends/curses.hpp"
#include "gulvex.h"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace gvx;
using testkit::argvOf;
using testkit::Reply;
using testkit::StandIns;
using Args = std::vector<std::string>;

namespace {

constexpr char const *kTerminal = "xterm -e bash -c ";

Box box(char const *type, int defaultButton, char const *title, char const *message) {
    return Box::from(title, message, type, "question", defaultButton);
}

CursesPlace place(CursesProgram program, StandIns const &s, std::string terminalPrefix = "") {
    CursesPlace p;
    p.program = program;
    p.terminalPrefix = std::move(terminalPrefix);
    p.answerFile = s.file("gulvex.txt");
    p.answerFile0 = s.file("gulvex0.txt");
    p.statusFile = s.file("gulvex-status.txt");
    return p;
}

FileTexts texts(std::string path, std::string title = "") {
    FileTexts t;
    t.title = std::move(title);
    t.defaultPath = std::move(path);
    return t;
}

// An xterm whose script runs at once with bash: what it shows goes to the
// file "screen", what it reads comes from `keys`.
void addTerminal(StandIns &s, std::string const &keys = "") {
    testkit::writeFile(s.file("keys"), keys);
    s.real("bash");
    s.add("xterm", {{"", 0, "", "", "shift; exec \"$@\" < '" + s.file("keys") + "' > '" + s.file("screen") + "'"}});
}

// What every line that runs dialog (or Xdialog) starts with.
std::string const kDialogUnset =
    "unset DIALOG_OK DIALOG_CANCEL DIALOG_ESC DIALOG_EXTRA DIALOG_HELP DIALOG_ITEM_HELP DIALOG_ERROR DIALOG_TIMEOUT "
    "DIALOGOPTS DIALOG_TTY;";

std::string const kPasswordHelp = "tab: move focus (sometimes nothing, no blink nor star, is shown in text field)";

}  // namespace

// The exact lines are the point here: they document the shell-level parts
// of the commands, the redirection to the terminal, the answer files of a
// new window and the quoting of a script inside single quotes.
TEST(CursesBuilders, GoldenLines) {
    CursesPlace here;
    EXPECT_EQ(cursesBox(box("yesno", 0, "Copy", "Go on?"), here),
              kDialogUnset + "(dialog --title \"Copy\" --backtitle \"tab: move focus\" --defaultno --no-collapse --yesno \"Go on?\" 10 60 "
              ">/dev/tty) 2>&1;x=$?;if [ $x = 0 ];then echo 1;else echo 0;fi;clear >/dev/tty;exit $x");
    CursesPlace window;
    window.terminalPrefix = kTerminal;
    window.answerFile = "/d/a.txt";
    window.answerFile0 = "/d/a0.txt";
    window.statusFile = "/d/s.txt";
    EXPECT_EQ(cursesBox(box("yesnocancel", 1, "", "M"), window),
              kDialogUnset + "xterm -e bash -c 'set -C;(dialog --backtitle \"tab: move focus\" --no-collapse --menu \"M\" 0 60 0 Yes \"\" No \"\" "
              ">/dev/tty ) 2>/d/a.txt;\t\t\t\tx=$?;if [ $x = 0 ];then gulvexBool=1;else gulvexBool=0;fi;\t\t\t\t"
              "gulvexRes=$(cat /d/a.txt);echo $gulvexBool$gulvexRes >/d/a0.txt;echo $x >/d/s.txt';"
              "t=$?;cat /d/a0.txt 2>/dev/null;exit $t");
    CursesSelection files;
    files.variant = CursesVariant::DialogNewWindow;
    files.terminalPrefix = kTerminal;
    files.home = "/home/u";
    files.helpLine = false;
    files.answerFile = "/tmp/p/gulvex.txt";
    files.statusFile = "/tmp/p/gulvex-status.txt";
    EXPECT_EQ(cursesFileSelection(FileKind::Open, texts("", "a$1"), files),
              kDialogUnset + "xterm -e bash -c 'set -C;(dialog --title \"a\\$1\" --fselect \"/home/u/\" 0 60  >/dev/tty) "
              "2>/tmp/p/gulvex.txt;x=$?;echo $x >/tmp/p/gulvex-status.txt';"
              "t=$?;cat /tmp/p/gulvex.txt 2>/dev/null;rm -f /tmp/p/gulvex.txt;exit $t");
}

// whiptail reads an argument starting with "-" as an option wherever it
// stands (the real program then refuses the box, which reads as Cancel), so
// its options are ended before such a text; dialog takes the argument after
// the box option as the text whatever it starts with.
TEST(CursesBuilders, MessageBoxArgv) {
    struct Case {
        CursesProgram program;
        Box b;
        Args argv;
    } const cases[] = {
        {CursesProgram::Dialog, box("yesno", 0, "Copy", "Go on?"),
         {"--title", "Copy", "--backtitle", "tab: move focus", "--defaultno", "--no-collapse", "--yesno", "Go on?", "10", "60"}},
        {CursesProgram::Dialog, box("okcancel", 1, "T", "M"),
         {"--title", "T", "--backtitle", "tab: move focus", "--no-collapse", "--yes-label", "Ok", "--no-label", "Cancel",
          "--yesno", "M", "10", "60"}},
        {CursesProgram::Whiptail, box("okcancel", 1, "T", "M"),
         {"--title", "T", "--backtitle", "tab: move focus", "--yes-button", "Ok", "--no-button", "Cancel", "--yesno", "M",
          "10", "60"}},
        {CursesProgram::Xdialog, box("okcancel", 1, "T", "M"),
         {"--title", "T", "--yes-label", "Ok", "--no-label", "Cancel", "--yesno", "M", "10", "60"}},
        {CursesProgram::Gdialog, box("ok", 1, "", "M"), {"--msgbox", "M", "10", "60"}},
        {CursesProgram::Whiptail, box("ok", 1, "T", "-5 degrees"), {"--title", "T", "--msgbox", "--", "-5 degrees", "10", "60"}},
        {CursesProgram::Whiptail, box("yesno", 1, "T", "-5 degrees"),
         {"--title", "T", "--backtitle", "tab: move focus", "--yesno", "--", "-5 degrees", "10", "60"}},
        {CursesProgram::Whiptail, box("yesnocancel", 1, "T", "-5 degrees"),
         {"--title", "T", "--backtitle", "tab: move focus", "--menu", "--", "-5 degrees", "0", "60", "0", "Yes", "", "No", ""}},
        {CursesProgram::Dialog, box("ok", 1, "T", "-5 degrees"), {"--title", "T", "--no-collapse", "--msgbox", "-5 degrees", "10", "60"}},
        // dialog acts on --help and --version wherever they stand.
        {CursesProgram::Dialog, box("ok", 1, "--version", "--help"),
         {"--title", " --version", "--no-collapse", "--msgbox", " --help", "10", "60"}},
    };
    char const *const names[] = {"gdialog", "Xdialog", "dialog", "whiptail"};
    for (Case const &c : cases) {
        StandIns s;
        char const *name = names[static_cast<int>(c.program)];
        s.add(name);
        EXPECT_EQ(argvOf(s, cursesBox(c.b, place(c.program, s)), name), c.argv) << name << " " << c.b.message;
    }
}

// What the whole command prints for each ending of the program, here and in
// a new terminal window (whose answer comes back through the answer files).
TEST(CursesBuilders, MessageBoxAnswers) {
    struct Case {
        CursesProgram program;
        char const *type;
        bool window;
        Reply reply;
        char const *printed;
    } const cases[] = {
        {CursesProgram::Dialog, "yesno", false, {"", 0}, "1\n"},
        {CursesProgram::Dialog, "yesno", false, {"", 1}, "0\n"},
        {CursesProgram::Dialog, "okcancel", true, {"", 0}, "1\n"},
        {CursesProgram::Dialog, "okcancel", true, {"", 1}, "0\n"},
        {CursesProgram::Whiptail, "yesnocancel", false, {"", 0, "No"}, "1No\n"},
        {CursesProgram::Dialog, "yesnocancel", true, {"", 0, "Yes"}, "1Yes\n"},
        {CursesProgram::Dialog, "yesnocancel", true, {"", 1}, "0\n"},
        {CursesProgram::Xdialog, "okcancel", false, {"", 0}, "1\n"},
        {CursesProgram::Xdialog, "okcancel", false, {"", 1}, "0\n"},
        {CursesProgram::Gdialog, "yesnocancel", false, {"", 0, "No"}, "1No\n"},
    };
    char const *const names[] = {"gdialog", "Xdialog", "dialog", "whiptail"};
    for (Case const &c : cases) {
        char const *name = names[static_cast<int>(c.program)];
        SCOPED_TRACE(std::string(name) + " " + c.type + (c.window ? " in a window" : ""));
        StandIns s;
        s.add(name, {c.reply});
        if (c.window) addTerminal(s);
        std::string const command = cursesBox(box(c.type, 1, "T", "M"), place(c.program, s, c.window ? kTerminal : ""));
        EXPECT_EQ(s.runShell(command).out, c.printed);
        if (c.window) {
            EXPECT_EQ(s.callsOf("xterm").size(), 1u);
        }
    }
}

// The prompt in a new terminal window takes one accepted key; the end of
// input answers 0.
TEST(CursesBuilders, TerminalWindowPromptAnswers) {
    struct Case {
        char const *type;
        char const *keys;
        char const *printed;
    } const cases[] = {
        {"yesnocancel", "y", "1\n"}, {"yesnocancel", "xN", "2\n"}, {"yesnocancel", "c", "0\n"},
        {"yesnocancel", "", "0\n"},  {"yesno", "Y", "1\n"},        {"yesno", "n", "0\n"},
        {"okcancel", "o", "1\n"},    {"okcancel", "c", "0\n"},     {"ok", "\n", "1\n"},
        {"ok", "", "0\n"},
    };
    for (Case const &c : cases) {
        StandIns s;
        addTerminal(s, c.keys);
        std::string const command = terminalWindowBox(box(c.type, 1, "Copy", "-n Go on?"), kTerminal, s.file("gulvex.txt"),
                                                       s.file("gulvex-status.txt"));
        EXPECT_EQ(s.runShell(command).out, c.printed) << c.type << " " << c.keys;
        // The texts are printed as they are, a leading "-n" included.
        EXPECT_EQ(testkit::readFile(s.file("screen")).rfind("Copy\n\n-n Go on?\n", 0), 0u) << c.type;
        EXPECT_FALSE(testkit::fileExists(s.file("gulvex.txt")));
    }
}

// Only a null default asks for a password: an empty one is an ordinary,
// empty entry.  Texts beginning with "-" must not be taken for options.
TEST(CursesBuilders, InputArgv) {
    struct Case {
        CursesProgram program;
        bool insecure;
        input::Texts t;
        Args argv;
    } const cases[] = {
        {CursesProgram::Dialog, true, {"T", "M", nullptr},
         {"--title", "T", "--backtitle", kPasswordHelp, "--no-collapse", "--insecure", "--passwordbox", "M", "10", "60"}},
        {CursesProgram::Dialog, false, {"T", "M", nullptr},
         {"--title", "T", "--backtitle", kPasswordHelp, "--no-collapse", "--passwordbox", "M", "10", "60"}},
        {CursesProgram::Whiptail, true, {"T", "M", nullptr},
         {"--title", "T", "--backtitle", kPasswordHelp, "--passwordbox", "M", "10", "60"}},
        {CursesProgram::Gdialog, false, {"T", "M", nullptr}, {"--title", "T", "--inputbox", "M", "10", "60"}},
        {CursesProgram::Xdialog, false, {"", "M", "D"}, {"--inputbox", "M", "10", "60", "D"}},
        {CursesProgram::Dialog, false, {"T", "M", ""},
         {"--title", "T", "--backtitle", "tab: move focus", "--no-collapse", "--inputbox", "M", "10", "60"}},
        {CursesProgram::Whiptail, false, {"T", "M", ""},
         {"--title", "T", "--backtitle", "tab: move focus", "--inputbox", "M", "10", "60"}},
        // dialog reads a text spelt like one of its options in every
        // argument, after "--" too: it gets a leading blank.
        {CursesProgram::Dialog, false, {"T", "--clear", "-d"},
         {"--title", "T", "--backtitle", "tab: move focus", "--no-collapse", "--inputbox", "--", " --clear", "10", "60",
          "--", "-d"}},
        {CursesProgram::Whiptail, false, {"T", "M", "-d"},
         {"--title", "T", "--backtitle", "tab: move focus", "--inputbox", "--", "M", "10", "60", "-d"}},
    };
    char const *const names[] = {"gdialog", "Xdialog", "dialog", "whiptail"};
    for (Case const &c : cases) {
        StandIns s;
        char const *name = names[static_cast<int>(c.program)];
        s.add(name);
        CursesPlace p = place(c.program, s);
        p.insecure = c.insecure;
        EXPECT_EQ(argvOf(s, cursesInput(c.t, p), name), c.argv) << name << " " << c.t.message;
    }
}

// The typed text comes back flagged, here and from a new window, where
// dialog is called by the name the probe found.
TEST(CursesBuilders, InputAnswers) {
    for (bool window : {false, true}) {
        SCOPED_TRACE(window ? "in a window" : "here");
        StandIns s;
        s.add("mydialog", {{"", 0, "it's * \\n"}});
        if (window) addTerminal(s);
        CursesPlace p = place(CursesProgram::Dialog, s, window ? kTerminal : "");
        p.dialogName = s.file("bin/mydialog");
        s.add("dialog", {{"", 0, "it's * \\n"}});
        std::string const command = cursesInput({"T", "M", "D"}, p);
        EXPECT_EQ(s.runShell(command).out, "1it's * \\n\n");
        // In this terminal dialog is called by its plain name.
        EXPECT_EQ(s.callsOf(window ? "mydialog" : "dialog").size(), 1u);
        EXPECT_EQ(s.callsOf(window ? "dialog" : "mydialog").size(), 0u);
    }
    StandIns s;
    s.add("gdialog", {{"", 1, "typed"}});
    EXPECT_EQ(s.runShell(cursesInput({"T", "M", "D"}, place(CursesProgram::Gdialog, s))).out, "0typed\n");
}

// (-s in password mode only; the title line unless the console is forced.)
// Every byte typed comes back, blanks at both ends included; an exported
// TMOUT (bash's read gives up after it) does not cancel a slow answer.
TEST(CursesBuilders, TerminalWindowInput) {
    struct Case {
        input::Texts t;
        bool showTitle;
        char const *keys;
        char const *printed;
        char const *screen;
        bool slowWithTmout = false;  // the keys come after 2 s, TMOUT=1 exported
    } const cases[] = {
        {{"T", "M", nullptr}, true, "secret\n", "1secret\n", "T\n\nM\n"},
        {{"T", "-n M", "D"}, false, "a \\b\n", "1a \\b\n", "-n M\n"},
        {{"T", "M", "D"}, true, "", "", "T\n\nM\n"},  // the end of input: nothing written
        {{"T", "M", nullptr}, true, "  hunter2 \t \n", "1  hunter2 \t \n", "T\n\nM\n"},
        {{"T", "M", "D"}, true, " \n", "1 \n", "T\n\nM\n"},
        {{"T", "M", nullptr}, true, " late \n", "1 late \n", "T\n\nM\n", true},
    };
    for (Case const &c : cases) {
        StandIns s;
        addTerminal(s, c.keys);
        if (c.slowWithTmout) {
            s.add("xterm", {{"", 0, "", "",
                             "shift; export TMOUT=1; (sleep 2; cat '" + s.file("keys") + "') | \"$@\" > '" +
                                 s.file("screen") + "'"}});
        }
        std::string const command = terminalWindowInput(c.t, kTerminal, c.showTitle, s.file("gulvex.txt"),
                                                         s.file("gulvex-status.txt"));
        EXPECT_EQ(s.runShell(command).out, c.printed) << c.keys;
        EXPECT_EQ(testkit::readFile(s.file("screen")), c.screen) << c.keys;
        Args const argv = s.callsOf("xterm").at(0).args;
        ASSERT_EQ(argv.size(), 4u);
        EXPECT_EQ(argv.at(3).find("read -r -s ") != std::string::npos, c.t.password()) << argv.at(3);
    }
}

TEST(CursesBuilders, FileSelectionArgv) {
    struct Case {
        char const *name;
        FileKind kind;
        FileTexts t;
        bool helpLine;
        Args argv;
    } const cases[] = {
        {"save with help", FileKind::Save, texts("report.txt", "T"), true,
         {"--title", "T", "--backtitle", "tab: focus | /: populate | spacebar: fill text field | ok: TEXT FIELD ONLY",
          "--fselect", "./report.txt", "0", "60"}},
        {"open", FileKind::Open, texts(""), false, {"--fselect", "./", "0", "60"}},
        {"folder", FileKind::Folder, texts("/tmp"), false, {"--dselect", "/tmp/", "0", "60"}},
        {"folder with slash", FileKind::Folder, texts("/tmp/"), false, {"--dselect", "/tmp/", "0", "60"}},
        // A path dialog would take for an option is made relative explicitly.
        {"dash path", FileKind::Save, texts("--x/y"), false, {"--fselect", "./--x/y", "0", "60"}},
        {"dialog's words", FileKind::Save, texts("/a", "--help"), false, {"--title", " --help", "--fselect", "/a", "0", "60"}},
    };
    for (Case const &c : cases) {
        CursesSelection here;
        here.helpLine = c.helpLine;
        EXPECT_EQ(argvOf(cursesFileSelection(c.kind, c.t, here), "dialog"), c.argv) << c.name;
    }
    CursesSelection x;
    x.variant = CursesVariant::Xdialog;
    x.helpLine = false;
    EXPECT_EQ(argvOf(cursesFileSelection(FileKind::Save, texts("", "T"), x), "Xdialog"),
              (Args{"--title", "T", "--fselect", "./", "0", "60"}));
    StandIns s;
    s.add("Xdialog", {{"", 0, "/tmp/chosen"}});  // Xdialog writes the choice on its error output
    EXPECT_EQ(s.runShell(cursesFileSelection(FileKind::Open, texts(""), x)).out, "/tmp/chosen");
}

// A new window starts in HOME without a default path, in this working
// directory when HOME is unknown; its choice comes back through the answer
// file, which is removed.
TEST(CursesBuilders, FileSelectionInANewWindow) {
    for (std::string home : {"/home/u", ""}) {
        StandIns s;
        s.add("dialog", {{"", 0, "/home/u/f.txt"}});
        addTerminal(s);
        CursesSelection window;
        window.variant = CursesVariant::DialogNewWindow;
        window.terminalPrefix = kTerminal;
        window.home = home;
        window.helpLine = false;
        window.answerFile = s.file("gulvex.txt");
        window.statusFile = s.file("gulvex-status.txt");
        EXPECT_EQ(s.runShell(cursesFileSelection(FileKind::Open, texts("", "a$1 'q'"), window)).out, "/home/u/f.txt");
        EXPECT_EQ(s.callsOf("dialog").at(0).args,
                  (Args{"--title", "a$1 'q'", "--fselect", home.empty() ? "./" : "/home/u/", "0", "60"}));
        EXPECT_FALSE(testkit::fileExists(window.answerFile));
    }
}

TEST(CursesBuilders, XdialogColourArgv) {
    ColorCall colour;
    colour.title = "Pick";
    colour.start.text = "#f5ca20";
    colour.start.rgb[0] = 245;
    colour.start.rgb[1] = 202;
    colour.start.rgb[2] = 32;
    EXPECT_EQ(argvOf(xdialogColor(colour), "Xdialog"), (Args{"--colorsel", "Pick", "0", "60", "245", "202", "32"}));
    StandIns s;
    s.add("Xdialog", {{"", 0, "255 128 0\n"}});
    EXPECT_EQ(s.runShell(xdialogColor(colour)).out, "255 128 0\n");
}

// gdialog's three-way box: the menu's text reaches zenity as the argument
// after --column, where GTK 3 reads its own options (--display, --class,
// --gtk-module, "--") before zenity does.  A text starting with "-" gets a
// leading blank there; every other text reaches gdialog as written.
TEST(GdialogMenu, TextsSpeltLikeGtkOptionsGetABlank) {
    struct Case {
        char const *message;
        char const *shown;  // the argument after --menu
    } const cases[] = {
        {"--class=x", " --class=x"},
        {"--gtk-module=x", " --gtk-module=x"},
        {"--", " --"},
        {"-5 degrees", " -5 degrees"},
        {"Save it?", "Save it?"},
        {"a --class=x", "a --class=x"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.message);
        StandIns s;
        s.add("gdialog");
        testkit::runScenario({{{"PATH", s.path()}, {"DISPLAY", ":99"}, {"SSH_TTY", std::nullopt},
                               {"XDG_SESSION_DESKTOP", std::nullopt}}},
                             [&] { return std::to_string(gulvex_messageBox("T", c.message, "yesnocancel", "info", 1)); });
        auto const calls = s.callsOf("gdialog");
        ASSERT_FALSE(calls.empty());
        std::vector<std::string> const &a = calls.back().args;
        auto menu = std::find(a.begin(), a.end(), "--menu");
        ASSERT_TRUE(menu != a.end() && menu + 1 != a.end());
        EXPECT_EQ(*(menu + 1), c.shown);
    }
}

// dialog takes the exit code of each ending from DIALOG_OK ... DIALOG_TIMEOUT
// and options for every box from DIALOGOPTS.  The stand-in honours them as
// the real one does (the person presses the key of the case; a button the
// box does not offer is no key, the person presses No instead); whatever
// the caller exported, each ending answers what it means, here and in a
// new terminal window, for the message box and the input box.
TEST(CursesBuilders, DialogsOwnVariablesChangeNoAnswer) {
    struct Case {
        char const *exported;  // the caller's environment
        char const *key;
        bool confirmed;
    } const cases[] = {
        {"", "ok", true},
        {"", "no", false},
        {"DIALOG_OK=1", "ok", true},
        {"DIALOG_CANCEL=0", "no", false},
        {"DIALOG_ESC=0", "esc", false},
        {"DIALOG_ERROR=0", "error", false},
        {"DIALOGOPTS='--timeout 1' DIALOG_TIMEOUT=0", "no", false},
        {"DIALOGOPTS=--help-button DIALOG_HELP=0", "help", false},
        {"DIALOGOPTS='--help-button --item-help' DIALOG_ITEM_HELP=0", "help", false},
        {"DIALOGOPTS=--extra-button DIALOG_EXTRA=0", "extra", false},
        {"DIALOGOPTS=--stdout", "ok", true},
    };
    std::string const standIn =
        "opts=\" $* $DIALOGOPTS \"; key=$(cat \"$KEYFILE\"); has() { case \"$opts\" in *\" $1 \"*) return 0;; esac; "
        "return 1; }; has --timeout && exit ${DIALOG_TIMEOUT-5}; "
        "case $key in help) has --help-button || key=no;; extra) has --extra-button || key=no;; esac; "
        "case $key in ok) if ! has --inputbox; then :; elif has --stdout; then printf typed; else printf typed >&2; fi; "
        "exit ${DIALOG_OK-0};; "
        "no) exit ${DIALOG_CANCEL-1};; esc) exit ${DIALOG_ESC-255};; error) exit ${DIALOG_ERROR-255};; "
        "help) has --item-help && exit ${DIALOG_ITEM_HELP-2}; exit ${DIALOG_HELP-2};; "
        "extra) exit ${DIALOG_EXTRA-3};; esac";
    for (Case const &c : cases) {
        for (bool window : {false, true}) {
            SCOPED_TRACE(std::string(c.exported) + " " + c.key + (window ? " in a window" : ""));
            StandIns s;
            testkit::writeFile(s.file("key"), c.key);
            s.add("dialog", {{"", 0, "", "", standIn}});
            if (window) addTerminal(s);
            CursesPlace p = place(CursesProgram::Dialog, s, window ? kTerminal : "");
            p.dialogName = "dialog";
            std::string const caller = std::string("export KEYFILE='") + s.file("key") + "' " + c.exported + ";";
            EXPECT_EQ(s.runShell(caller + cursesBox(box("yesno", 1, "T", "M"), p)).out, c.confirmed ? "1\n" : "0\n");
            EXPECT_EQ(s.runShell(caller + cursesInput({"T", "M", "D"}, p)).out, c.confirmed ? "1typed\n" : "0\n");
        }
    }
}
