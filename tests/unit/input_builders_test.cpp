// The input box's command builders, checked as text (no program runs).
#include "backends/applescript.hpp"
#include "backends/curses.hpp"
#include "backends/tkinter.hpp"

#include <gtest/gtest.h>

using namespace gvx;

namespace {

bool has(std::string const &text, std::string const &part) { return text.find(part) != std::string::npos; }

CursesPlace place(CursesProgram program, std::string terminalPrefix = "", std::string dialogName = "dialog",
                  bool insecure = false) {
    CursesPlace p;
    p.program = program;
    p.terminalPrefix = std::move(terminalPrefix);
    p.dialogName = std::move(dialogName);
    p.insecure = insecure;
    p.answerFile = "/P/gulvex.txt";
    p.answerFile0 = "/P/gulvex0.txt";
    return p;
}

}  // namespace

TEST(InputBuilders, PasswordModeOfEveryDesktopBackend) {
    struct Case {
        char const *name;
        std::string text, password;
        char const *textPart, *passwordPart;
    } const cases[] = {
        {"applescript", appleInput({"T", "M", "D"}, true), appleInput({"T", "M", nullptr}, true),
         "default answer \"D\" with title", "default answer \"\" hidden answer true with title"},
        {"python3", python3Input({"T", "M", "D"}, "python3"), python3Input({"T", "M", nullptr}, "python3"),
         "askstring(title='T',prompt='M',initialvalue='D',);", "askstring(title='T',prompt='M',show='*');"},
        {"python2", python2Input({"T", "M", "D"}, {"python2"}), python2Input({"T", "M", nullptr}, {"python2"}),
         "tkSimpleDialog.askstring(title='T',prompt='M',initialvalue='D',);\nif res is None :\n\tprint 0",
         "askstring(title='T',prompt='M',show='*');"},
    };
    for (Case const &c : cases) {
        EXPECT_TRUE(has(c.text, c.textPart)) << c.name << ": " << c.text;
        EXPECT_TRUE(has(c.password, c.passwordPart)) << c.name << ": " << c.password;
    }
    // Before 10.9 the dialog runs inside a tell block.
    EXPECT_EQ(appleInput({"", "", ""}, false),
              "osascript  -e 'tell application \"System Events\"' -e 'Activate' -e 'try' -e 'display dialog \"\" "
              "default answer \"\" with icon note' -e '\"1\" & text returned of result' -e 'on error number -128' -e '0' "
              "-e 'end try' -e 'end tell'");
    EXPECT_TRUE(has(python2Input({"T", "M", ""}, {"python2", true, false}),
                    "python2 -i -S -c \"import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import Tkinter,tkSimpleDialog;root=Tkinter.Tk();root.withdraw();import os;"
                    "os.system('''/usr/bin/osascript -e 'tell app \\\"Finder\\\" to set frontmost of process \\\"Python\\\" to true' ''');"));
}

// Only a null default asks for a password: an empty one is an ordinary,
// empty entry whose typing shows.
TEST(InputBuilders, EmptyDefaultIsNoPassword) {
    struct Case {
        char const *name;
        std::string command;
        char const *entry, *hiding;
    } const cases[] = {
        {"applescript", appleInput({"T", "M", ""}, true), "default answer \"\" with title", "hidden answer"},
        {"python3", python3Input({"T", "M", ""}, "python3"), "askstring(", "show="},
        {"dialog", cursesInput({"T", "M", ""}, place(CursesProgram::Dialog)), "--inputbox", "passwordbox"},
        {"whiptail", cursesInput({"T", "M", ""}, place(CursesProgram::Whiptail)), "--inputbox", "passwordbox"},
        {"terminal", terminalWindowInput({"T", "M", ""}, "xterm -e bash -c ", true, "/P/gulvex.txt"), "read -r -p",
         "-s "},
    };
    for (Case const &c : cases) {
        EXPECT_TRUE(has(c.command, c.entry)) << c.name << ": " << c.command;
        EXPECT_FALSE(has(c.command, c.hiding)) << c.name << ": " << c.command;
    }
}

TEST(InputBuilders, CursesBoxes) {
    CursesPlace const dialog = place(CursesProgram::Dialog, "", "dialog", true);
    EXPECT_EQ(cursesInput({"T", "M", nullptr}, dialog),
              "(dialog --title \"T\" --backtitle \"tab: move focus (sometimes nothing, no blink nor star, is shown in text "
              "field)\" --no-collapse --insecure --passwordbox \"M\" 10 60 >/dev/tty ) 2>/P/gulvex.txt;\t\tif [ $? = 0 ];then "
              "gulvexBool=1;else gulvexBool=0;fi;\t\tgulvexRes=$(cat /P/gulvex.txt);printf \"%s%s\\n\" \"$gulvexBool\" "
              "\"$gulvexRes\"; clear >/dev/tty");
    std::string const whiptail = cursesInput({"T", "M", nullptr}, place(CursesProgram::Whiptail, "", "", true));
    EXPECT_TRUE(has(whiptail, "(whiptail --title \"T\" --backtitle \"tab: move focus (sometimes")) << whiptail;
    EXPECT_TRUE(has(whiptail, "field)\" --passwordbox \"M\" 10 60 >/dev/tty"));
    std::string const gdialog = cursesInput({"T", "M", nullptr}, place(CursesProgram::Gdialog));
    EXPECT_EQ(gdialog.substr(0, gdialog.find(';')), "(gdialog --title \"T\" --inputbox \"M\" 10 60 ) 2>/P/gulvex.txt");
    EXPECT_TRUE(has(cursesInput({"", "M", "D"}, place(CursesProgram::Xdialog)), "(Xdialog --inputbox \"M\" 10 60 \"D\" ) 2>"));
    // In a terminal window the script is single-quoted after the prefix and
    // its flagged line comes back through the second file.
    std::string const window = cursesInput({"T", "M", "D"}, place(CursesProgram::Dialog, "xterm -e bash -c ", "/opt/local/bin/dialog"));
    EXPECT_EQ(window.substr(0, 46), "xterm -e bash -c '(/opt/local/bin/dialog --tit");
    EXPECT_TRUE(has(window, "--inputbox \"M\" 10 60 \"D\" >/dev/tty ) 2>/P/gulvex.txt;"));
    EXPECT_TRUE(has(window, "\"$gulvexRes\" >/P/gulvex0.txt';cat /P/gulvex0.txt")) << window;
}

// Texts beginning with "-" must not be taken for options.
TEST(InputBuilders, LeadingDashTextsStayTexts) {
    // dialog reads a text spelt like one of its options in every argument,
    // after "--" too: it gets a leading blank.
    EXPECT_TRUE(has(cursesInput({"T", "--clear", "-d"}, place(CursesProgram::Dialog)), "--inputbox -- \" --clear\" 10 60 -- \"-d\" >"));
    EXPECT_TRUE(has(cursesInput({"T", "M", "-d"}, place(CursesProgram::Whiptail)), "--inputbox -- \"M\" 10 60 \"-d\" >"));
}

TEST(InputBuilders, TerminalWindowPrompt) {
    EXPECT_EQ(terminalWindowInput({"T", "M", nullptr}, "xterm -e bash -c ", true, "/P/gulvex.txt"),
              "xterm -e bash -c 'printf \"%s\\n\" \"T\";echo;printf \"%s\\n\" \"M\";read -r -s -p \"(esc+enter to "
              "cancel): \" ANSWER && printf \"1%s\\n\" \"$ANSWER\" >/P/gulvex.txt';cat /P/gulvex.txt 2>/dev/null");
    std::string const text = terminalWindowInput({"T", "M", "D"}, "xterm -e bash -c ", false, "/P/gulvex.txt");
    EXPECT_FALSE(has(text, "\"T\""));
    EXPECT_FALSE(has(text, "-s "));
    EXPECT_FALSE(has(text, "D"));
}
