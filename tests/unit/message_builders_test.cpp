// Message-box command builders and answer reading, tested without running
// anything.
#include "backends/applescript.hpp"
#include "backends/tkinter.hpp"
#include "message/messagebox.hpp"

#include <gtest/gtest.h>

using gvx::Box;
using gvx::BoxKind;

namespace {

// Puts the type and default button first, since these vary most between the tests. The type may be
// null, which the button clauses below show as a lone OK button.
Box box(char const *type, int defaultButton, char const *title = "Copy", char const *message = "Go on?",
        char const *icon = "question") {
    return Box::from(title, message, type, icon, defaultButton);
}

}  // namespace

// The box kind decides along with the text: "1No" is 2 for YesNoCancel and 0 for Other. An empty
// answer gives 0.
TEST(MessageAnswer, ReadsTheLastLine) {
    struct Case {
        char const *answer;
        BoxKind kind;
        int result;
    } const cases[] = {
        {"1", BoxKind::YesNo, 1},        {"2", BoxKind::YesNoCancel, 2}, {"0", BoxKind::Ok, 0},
        {"", BoxKind::Ok, 0},            {"1Yes", BoxKind::YesNoCancel, 1}, {"1No", BoxKind::YesNoCancel, 2},
        {"1Yes", BoxKind::YesNo, 0},     {"1No", BoxKind::Other, 0},     {"11", BoxKind::Ok, 0},
        {"252", BoxKind::OkCancel, 0},   {"1 ", BoxKind::Ok, 0},
    };
    for (Case const &c : cases) EXPECT_EQ(gvx::messageBoxAnswer(c.answer, c.kind), c.result) << c.answer;
}

// Default button 0 makes "No" both default and cancel button. AppleScript raises error -128 for a
// cancel button, so "No" ends in the error branch with 0.
TEST(AppleScriptBox, YesNoOn109AndOn108) {
    std::string const body =
        " -e 'try' -e 'set {vButton} to {button returned} of ( display dialog \"Go on?\" with title \"Copy\" "
        "with icon note buttons {\"No\", \"Yes\"} default button \"No\" cancel button \"No\")' "
        "-e 'if vButton is \"Yes\" then' -e 'return 1' -e 'else if vButton is \"OK\" then' -e 'return 1' "
        "-e 'else if vButton is \"No\" then' -e 'return 2' -e 'else' -e 'return 0' -e 'end if' "
        "-e 'on error number -128' -e '0' -e 'end try'";
    EXPECT_EQ(gvx::appleScriptBox(box("yesno", 0), true), "osascript " + body);
    // Without the flag the same body is wrapped in a tell block, which must be closed after the
    // body's own end try.
    EXPECT_EQ(gvx::appleScriptBox(box("yesno", 0), false),
              "osascript  -e 'tell application \"System Events\"' -e 'Activate'" + body + " -e 'end tell'");
}

// Each fragment runs up to the closing parenthesis where an absent clause matters: okcancel with 1
// names no default button, with 0 it names "Cancel". An empty title leaves out "with title"
// altogether.
TEST(AppleScriptBox, ButtonClauses) {
    struct Case {
        Box b;
        char const *clause;
    } const cases[] = {
        {box("okcancel", 1, "", "", "error"), "display dialog \"\" with icon stop )'"},
        {box("okcancel", 0, "", "", "warning"), "with icon caution default button \"Cancel\" )'"},
        {box("yesnocancel", 7), "buttons {\"No\", \"Yes\", \"Cancel\"} cancel button \"Cancel\")'"},
        {box("yesnocancel", 2), "buttons {\"No\", \"Yes\", \"Cancel\"} default button \"No\" cancel button"},
        {box(nullptr, 1), "with icon note buttons {\"OK\"} default button \"OK\" )'"},
    };
    for (Case const &c : cases) EXPECT_NE(gvx::appleScriptBox(c.b, true).find(c.clause), std::string::npos) << c.clause;
}

// The newline in the message must survive two readers: the command holds two backslashes and an n,
// the shell's double quotes reduce them to one, and Python turns that into a line break. None,
// False and True map to 0, 2 and 1.
TEST(DesktopBoxes, PythonScripts) {
    EXPECT_EQ(gvx::python3Box(box("yesnocancel", 0, "T", "one\ntwo", "question"), "python3"),
              "PYTHONUTF8=1 python3 -S -c \"import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import tkinter;from tkinter import messagebox;root=tkinter.Tk();root.withdraw();"
              "res=messagebox.askyesnocancel(default=messagebox.CANCEL,icon='question',title='T',"
              "message='one\\\\ntwo');\nif res is None :\n\tprint(0)\nelif res is False :\n\tprint(2)\nelse :\n"
              "\tprint (1)\n\"");
    // Empty title and message are left out of the call, leaving a trailing comma that Python
    // accepts.
    std::string const mac = gvx::python2Box(box("okcancel", 1, "", ""), {"python2", true, false});
    EXPECT_EQ(mac, "export PYTHONIOENCODING=utf-8;python2 -i -S -c \"import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import Tkinter,tkMessageBox;root=Tkinter.Tk();"
                   "root.withdraw();import os;os.system('''/usr/bin/osascript -e 'tell app \\\"Finder\\\" to set "
                   "frontmost of process \\\"Python\\\" to true' ''');res=tkMessageBox.askokcancel("
                   "default=tkMessageBox.OK,icon='question',);\nif res is False :\n\tprint 0\nelse :\n\tprint 1\n\"");
    // Only the last field differs from the interpreter above, and it alone must remove -i.
    EXPECT_EQ(gvx::python2Box(box("ok", 1), {"python2", true, true}).find(" -i"), std::string::npos);
}
