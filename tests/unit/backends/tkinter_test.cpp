// The tkinter builders of python 3 and python 2, checked through the
// arguments and the environment the interpreter receives from /bin/sh (a
// stand-in records them): the script is the argument after -c.
#include "backends/tkinter.hpp"
#include "support/fakes.hpp"
#include "texts.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace gvx;
using testkit::CallReceived;
using testkit::StandIns;
using Args = std::vector<std::string>;

namespace {

std::string const kGuard = "import sys;sys.path=[p for p in sys.path if p[:1]=='/'];";
std::string const kFrontmost =
    "import os;os.system('''/usr/bin/osascript -e 'tell app \"Finder\" to set frontmost of process \"Python\" to "
    "true' ''');";
std::string const kFiles3 = kGuard + "import tkinter;from tkinter import filedialog;root=tkinter.Tk();root.withdraw();";
std::string const kFiles2 = kGuard + "import Tkinter,tkFileDialog;root=Tkinter.Tk();root.withdraw();";

Box box(char const *type, int defaultButton, char const *title, char const *message) {
    return Box::from(title, message, type, "question", defaultButton);
}

FileTexts texts(std::string path, std::vector<std::string> patterns = {}, std::string description = "",
                std::string title = "") {
    return backendtest::texts(std::move(path), std::move(patterns), std::move(description), std::move(title));
}

// What the interpreter received: its arguments, and its encoding variables
// as "PYTHONUTF8|PYTHONIOENCODING" (in `seen`).
CallReceived receivedBy(std::string const &command, std::string const &interpreter) {
    return testkit::receivedBy(command, interpreter, "echo \"$PYTHONUTF8|$PYTHONIOENCODING\"");
}

Args python3(std::string const &script) { return {"-S", "-c", script}; }

}  // namespace

// The exact line is the point here: it documents the python 3 command, its
// environment and the script's quoting inside the shell's double quotes.
TEST(TkinterBuilders, GoldenLineOfTheMessageBox) {
    EXPECT_EQ(python3Box(box("yesnocancel", 0, "T", "one\ntwo"), "python3"),
              "PYTHONUTF8=1 python3 -S -c \"" + kGuard +
                  "import tkinter;from tkinter import messagebox;root=tkinter.Tk();root.withdraw();"
                  "res=messagebox.askyesnocancel(default=messagebox.CANCEL,icon='question',title='T',"
                  "message='one\\\\ntwo');\nif res is None :\n\tprint(0)\nelif res is False :\n\tprint(2)\nelse :\n"
                  "\tprint (1)\n\"");
}

// Python 2 runs interactively on macOS outside a terminal and brings its
// window to the front there.
TEST(TkinterBuilders, MessageBoxArgv) {
    CallReceived const three = receivedBy(python3Box(box("yesnocancel", 0, "T", "one\ntwo"), "python3"), "python3");
    EXPECT_EQ(three.argv, python3(kGuard +
                                  "import tkinter;from tkinter import messagebox;root=tkinter.Tk();root.withdraw();"
                                  "res=messagebox.askyesnocancel(default=messagebox.CANCEL,icon='question',title='T',"
                                  "message='one\\ntwo');\nif res is None :\n\tprint(0)\nelif res is False :\n"
                                  "\tprint(2)\nelse :\n\tprint (1)\n"));
    EXPECT_EQ(three.seen, "1|\n");
    std::string const box2 = kGuard + "import Tkinter,tkMessageBox;root=Tkinter.Tk();root.withdraw();";
    std::string const okCancel2 = "res=tkMessageBox.askokcancel(default=tkMessageBox.OK,icon='question',);\n"
                                  "if res is False :\n\tprint 0\nelse :\n\tprint 1\n";
    struct Case {
        Python2Facts facts;
        Args argv;
    } const cases[] = {
        {{"python2", true, false}, {"-i", "-S", "-c", box2 + kFrontmost + okCancel2}},
        {{"python2", true, true}, {"-S", "-c", box2 + kFrontmost + okCancel2}},
        {{"python2", false, false}, {"-S", "-c", box2 + okCancel2}},
    };
    for (Case const &c : cases) {
        CallReceived const two = receivedBy(python2Box(box("okcancel", 1, "", ""), c.facts), "python2");
        EXPECT_EQ(two.argv, c.argv) << c.facts.darwin << c.facts.terminal;
        EXPECT_EQ(two.seen, "|utf-8\n");
    }
}

// Only a null default asks for a password: an empty one is an ordinary,
// empty entry whose typing shows.
TEST(TkinterBuilders, InputArgv) {
    std::string const head3 =
        kGuard + "import tkinter; from tkinter import simpledialog;root=tkinter.Tk();root.withdraw();";
    std::string const tail3 = ");\nif res is None :\n\tprint(0)\nelse :\n\tprint('1'+res)\n";
    struct Case {
        input::Texts t;
        std::string arguments;
    } const cases[] = {
        {{"T", "M", "D"}, "title='T',prompt='M',initialvalue='D',"},
        {{"T", "M", nullptr}, "title='T',prompt='M',show='*'"},
        {{"T", "M", ""}, "title='T',prompt='M',"},
        {{nullptr, "it's", nullptr}, "title='',prompt='it\\'s',show='*'"},
    };
    for (Case const &c : cases)
        EXPECT_EQ(receivedBy(python3Input(c.t, "python3"), "python3").argv,
                  python3(head3 + "res=simpledialog.askstring(" + c.arguments + tail3))
            << c.arguments;
    std::string const head2 = kGuard + "import Tkinter,tkSimpleDialog;root=Tkinter.Tk();root.withdraw();";
    std::string const ask2 = "res=tkSimpleDialog.askstring(title='T',prompt='M',initialvalue='D',);\n"
                             "if res is None :\n\tprint 0\nelse :\n\tprint '1'+res\n";
    EXPECT_EQ(receivedBy(python2Input({"T", "M", "D"}, {"python2"}), "python2").argv, python3(head2 + ask2));
    EXPECT_EQ(receivedBy(python2Input({"T", "M", "D"}, {"python2", true, false}), "python2").argv,
              (Args{"-i", "-S", "-c", head2 + kFrontmost + ask2}));
}

TEST(TkinterBuilders, ColourArgv) {
    ColorCall colour;
    colour.title = "Pick";
    colour.start.text = "#f5ca20";
    EXPECT_EQ(receivedBy(python3Color(colour, "python3"), "python3").argv,
              python3(kGuard + "import tkinter;from tkinter import colorchooser;root=tkinter.Tk();root.withdraw();"
                               "res=colorchooser.askcolor(color='#f5ca20',title='Pick');\nif res[1] is not None:\n"
                               "\tprint(res[1])"));
}

// The start path splits into the directory and the initial file; a lone
// pattern that matches everything (or is empty) filters nothing.
TEST(TkinterBuilders, SaveDialogArguments) {
    struct Case {
        FileTexts t;
        std::string arguments;
    } const cases[] = {
        {texts("/home/u/a.txt", {}, "", "T"), "title='T',initialdir='/home/u',initialfile='a.txt',"},
        {texts("docs/"), "initialdir='docs',"},
        {texts("a.txt"), "initialfile='a.txt',"},
        {texts("", {"*.png", "*.jpg"}, "Images"), "filetypes=(('Images',('*.png','*.jpg',)),('All files','*'))"},
        {texts("", {"*.txt"}), "filetypes=(('',('*.txt',)),('All files','*'))"},
        {texts("", {"*"}), ""},
        {texts("", {"*.*"}), ""},
        {texts("", {""}), ""},
        {texts("", {"*", "*.*"}), "filetypes=(('',('*','*.*',)),('All files','*'))"},
    };
    std::string const print = ");\nif not isinstance(res, tuple):\n\tprint(res)\n";
    for (Case const &c : cases)
        EXPECT_EQ(receivedBy(python3Save(c.t, "python3"), "python3").argv,
                  python3(kFiles3 + "res=filedialog.asksaveasfilename(" + c.arguments + print))
            << c.arguments;
}

// Tk adds the initial file to every choice of a multiple selection, so the
// open dialog then starts in the directory without one.
TEST(TkinterBuilders, OpenNamesNoInitialFileForSeveralFiles) {
    FileTexts t = texts("/home/u/a.txt", {}, "", "T");
    for (bool multiple : {false, true}) {
        t.multiple = multiple;
        std::string const arguments = std::string(multiple ? "multiple=1," : "") + "title='T',initialdir='/home/u'," +
                                      (multiple ? "" : "initialfile='a.txt',");
        EXPECT_EQ(receivedBy(python3Open(t, "python3"), "python3").argv,
                  python3(kFiles3 + "lFiles=filedialog.askopenfilename(" + arguments +
                          ");\nif not isinstance(lFiles, tuple):\n\tprint(lFiles)\nelse:\n\tlFilesString=''\n"
                          "\tfor lFile in lFiles:\n\t\tlFilesString+=str(lFile)+chr(10)\n\tprint(lFilesString[:-1])\n"))
            << multiple;
        EXPECT_EQ(receivedBy(python2Open(t, {"python2", false, false}), "python2").argv,
                  python3(kFiles2 + "lFiles=tkFileDialog.askopenfilename(" + arguments +
                          ");\nif not isinstance(lFiles, tuple):\n\tprint lFiles\nelse:\n\tlFilesString=''\n"
                          "\tfor lFile in lFiles:\n\t\tlFilesString+=str(lFile)+chr(10)\n\tprint lFilesString[:-1]\n"))
            << multiple;
    }
}

// The folder's default path names the directory to start in, whole.
TEST(TkinterBuilders, FolderArgv) {
    EXPECT_EQ(receivedBy(python3Folder(texts("/srv/a.txt", {}, "", "T"), "python3"), "python3").argv,
              python3(kFiles3 + "res=filedialog.askdirectory(title='T',initialdir='/srv/a.txt');\n"
                                "if not isinstance(res, tuple):\n\tprint(res)\n"));
    CallReceived const two = receivedBy(python2Folder(texts("dir"), {"python2", false, false}), "python2");
    EXPECT_EQ(two.argv, python3(kFiles2 + "print tkFileDialog.askdirectory(initialdir='dir')"));
    EXPECT_EQ(two.seen, "|utf-8\n");
}

// The scripts for long texts, run by python 3 with the fake tkinter
// (tests/support/faketk) in place of Tk: what the window shows and what
// each of its buttons answers.

using testkit::FakeRecord;

namespace {

// A text of many lines with what python and the shell would read: a
// backslash sequence, a dollar, a tab.
std::string manyLines() {
    std::string out;
    for (int i = 0; i < 60; ++i) out += "line \\n $HOME\t" + std::to_string(i) + "\n";
    return out;
}

struct ScriptRun {
    std::string printed;
    std::optional<FakeRecord> shown;  // the last record of the fake
};

// Runs a script with the fake tkinter, pressing `press` (nullptr: the
// first button) and answering an input box with `answer`.
ScriptRun runScript(std::string const &command, char const *press, char const *answer = nullptr) {
    StandIns s;
    s.real("python3");
    std::string const log = s.file("tk.log");
    ::setenv("PYTHONPATH", testkit::fakePythonPath().c_str(), 1);
    ::setenv("FAKE_TK_LOG", log.c_str(), 1);
    press ? ::setenv("FAKE_TK_PRESS", press, 1) : ::unsetenv("FAKE_TK_PRESS");
    answer ? ::setenv("FAKE_TK_ANSWER", answer, 1) : ::unsetenv("FAKE_TK_ANSWER");
    ScriptRun r;
    r.printed = s.runShell(command).out;
    for (char const *name : {"PYTHONPATH", "FAKE_TK_LOG", "FAKE_TK_PRESS", "FAKE_TK_ANSWER"}) ::unsetenv(name);
    auto const records = testkit::fakeRecords(log);
    if (!records.empty()) r.shown = records.back();
    return r;
}

}  // namespace

// A long message gets the script's own scrolling window: it shows the text
// as written, and every button answers as Tk's box would.
TEST(TkinterBuilders, LongMessageWindowAnswers) {
    struct Case {
        char const *type;
        int defaultButton;
        char const *press;
        char const *printed;
    } const cases[] = {
        {"yesnocancel", 1, "Yes", "1\n"}, {"yesnocancel", 1, "No", "2\n"},  {"yesnocancel", 1, "Cancel", "0\n"},
        {"okcancel", 1, "Ok", "1\n"},     {"okcancel", 0, "Cancel", "0\n"}, {"yesno", 1, "No", "0\n"},
        {"ok", 1, nullptr, "1\n"},
    };
    std::string const text = manyLines();
    for (Case const &c : cases) {
        Box const box = Box::from("T", text.c_str(), c.type, "info", c.defaultButton);
        ScriptRun const r = runScript(python3Box(box, "python3"), c.press);
        EXPECT_EQ(r.printed, c.printed) << c.type << " " << (c.press ? c.press : "");
        ASSERT_TRUE(r.shown) << c.type;
        EXPECT_EQ(r.shown->at("_call"), "longwindow");
        EXPECT_EQ(r.shown->at("message"), text);
        EXPECT_EQ(r.shown->at("title"), "T");
    }
    // Tk's own box for a message its column still holds.
    ScriptRun const fits = runScript(python3Box(Box::from("T", "Go on?", "yesno", "info", 1), "python3"), "Yes");
    ASSERT_TRUE(fits.shown);
    EXPECT_EQ(fits.shown->at("_call"), "askyesno");
}

// A long prompt: the window with an entry below the text; OK answers the
// entry's text, Cancel null, and a password entry hides its typing.
TEST(TkinterBuilders, LongPromptWindowAnswers) {
    std::string const prompt = std::string(400, 'p');
    struct Case {
        char const *defaultInput;
        char const *answer;
        char const *printed;
    } const cases[] = {{"Ann", "Bob", "1Bob\n"}, {"Ann", nullptr, "0\n"}, {nullptr, "secret", "1secret\n"}};
    for (Case const &c : cases) {
        ScriptRun const r = runScript(python3Input({"T", prompt.c_str(), c.defaultInput}, "python3"), nullptr, c.answer);
        EXPECT_EQ(r.printed, c.printed);
        ASSERT_TRUE(r.shown);
        EXPECT_EQ(r.shown->at("prompt"), prompt);
        EXPECT_EQ(r.shown->count("initialvalue") ? r.shown->at("initialvalue") : "(none)",
                  c.defaultInput ? c.defaultInput : "(none)");
        EXPECT_EQ(r.shown->count("show") ? r.shown->at("show") : "", c.defaultInput ? "" : "*");
    }
}
