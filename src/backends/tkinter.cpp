#include "backends/tkinter.hpp"

#include "core/interpreters.hpp"
#include "core/quoting.hpp"
#include "core/text.hpp"
#include "file/paths.hpp"
#include "gulvex.h"
#include "probe/answers.hpp"
#include "probe/probes.hpp"

namespace gvx {

Python2Facts python2Facts() { return {python2Interpreter(), gvx_isDarwin() != 0, isTerminalRunning() != 0}; }

std::string python3Head(std::string const &interpreter, char const *imports) {
    return kPythonUtf8 + interpreter + " -S -c \"" + kPythonPathGuard + imports;
}

std::string python2Head(Python2Facts const &facts, char const *imports) {
    std::string out = "export PYTHONIOENCODING=utf-8;" + facts.interpreter;
    if (!facts.terminal && facts.darwin) out += " -i";
    out += " -S -c \"";
    out += kPythonPathGuard;
    out += imports;
    if (facts.darwin)
        out += "import os;os.system('''/usr/bin/osascript -e 'tell app \\\"Finder\\\" to set frontmost of process "
               "\\\"Python\\\" to true' ''');";
    return out;
}

// ---- message box ----

namespace {

std::string tkIcon(std::string const &icon) {
    if (icon == "question" || icon == "error" || icon == "warning") return icon;
    return "info";
}

// Tk's "ok" box invokes its only button for Escape and for the window's
// close button too, so that showinfo answers "ok" however it ended.  Once
// the box is up (Tk's timers run while it waits for the answer) these two
// endings are made to answer "closed" instead, which prints 0.
constexpr char kTkOkOnlyByItsButton[] =
    "root.tk.eval('proc gvxOkOnly {} {if {[winfo exists .__tk__messagebox]} {"
    "bind .__tk__messagebox <Escape> {set ::tk::Priv(button) closed};"
    "wm protocol .__tk__messagebox WM_DELETE_WINDOW {set ::tk::Priv(button) closed}"
    "} else {after 10 gvxOkOnly}};after 10 gvxOkOnly');";

// The call of a tkinter message box and the lines that print its answer;
// `module` is "messagebox" (python 3) or "tkMessageBox" (python 2).
std::string tkCall(Box const &box, std::string const &module, bool python3) {
    std::string c = "res=" + module + ".";
    std::string const d = "default=" + module + ".";
    switch (box.kind) {
    case BoxKind::OkCancel: c += "askokcancel(" + d + (box.defaultButton ? "OK," : "CANCEL,"); break;
    case BoxKind::YesNo: c += "askyesno(" + d + (box.defaultButton ? "YES," : "NO,"); break;
    case BoxKind::YesNoCancel: {
        static char const *const kDefault[] = {"CANCEL,", "YES,", "NO,"};
        c += "askyesnocancel(";
        if (box.defaultButton >= 0 && box.defaultButton <= 2) c += d + kDefault[box.defaultButton];
        break;
    }
    default: c = kTkOkOnlyByItsButton + c + "showinfo(";
    }
    c += "icon='" + tkIcon(box.icon) + "',";
    if (!box.title.empty()) c += "title='" + pyArg(box.title.c_str()) + "',";
    if (!box.message.empty()) c += "message='" + pyArg(box.message.c_str()) + "'";
    if (box.kind == BoxKind::Ok)
        c += python3 ? ");\nif res == 'ok' :\n\tprint(1)\nelse :\n\tprint(0)\n\""
                     : ");\nif res == 'ok' :\n\tprint 1\nelse :\n\tprint 0\n\"";
    else if (box.kind == BoxKind::YesNoCancel)
        c += python3 ? ");\nif res is None :\n\tprint(0)\nelif res is False :\n\tprint(2)\nelse :\n\tprint (1)\n\""
                     : ");\nif res is None :\n\tprint 0\nelif res is False :\n\tprint 2\nelse :\n\tprint 1\n\"";
    else
        c += python3 ? ");\nif res is False :\n\tprint(0)\nelse :\n\tprint(1)\n\""
                     : ");\nif res is False :\n\tprint 0\nelse :\n\tprint 1\n\"";
    return c;
}

}  // namespace

std::string python3Box(Box const &box, std::string const &interpreter) {
    return python3Head(interpreter, "import tkinter;from tkinter import messagebox;root=tkinter.Tk();root.withdraw();") +
           tkCall(box, "messagebox", true);
}

std::string python2Box(Box const &box, Python2Facts const &facts) {
    return python2Head(facts, "import Tkinter,tkMessageBox;root=Tkinter.Tk();root.withdraw();") +
           tkCall(box, "tkMessageBox", false);
}

// ---- input box ----

namespace {

// The keyword arguments of askstring.  title and prompt are always given
// (askstring requires both), empty when the caller has none.
std::string askstringArguments(input::Texts const &t) {
    std::string a = "title='" + pyArg(t.title) + "',prompt='" + pyArg(t.message) + "',";
    if (t.password()) a += "show='*'";
    else if (!isEmpty(t.defaultInput)) a += "initialvalue='" + pyArg(t.defaultInput) + "',";
    return a;
}

}  // namespace

std::string python3Input(input::Texts const &t, std::string const &interpreter) {
    return python3Head(interpreter,
                       "import tkinter; from tkinter import simpledialog;root=tkinter.Tk();root.withdraw();") +
           "res=simpledialog.askstring(" + askstringArguments(t) +
           ");\nif res is None :\n\tprint(0)\nelse :\n\tprint('1'+res)\n\"";
}

std::string python2Input(input::Texts const &t, Python2Facts const &facts) {
    return python2Head(facts, "import Tkinter,tkSimpleDialog;root=Tkinter.Tk();root.withdraw();") +
           "res=tkSimpleDialog.askstring(" + askstringArguments(t) +
           ");\nif res is None :\n\tprint 0\nelse :\n\tprint '1'+res\n\"";
}

// ---- colour chooser ----

namespace {

// askcolor's arguments; the script's lines are real line feeds and tabs
// inside the double-quoted shell argument.
std::string askcolorArguments(ColorCall const &c) {
    std::string s = "color='" + pyArg(c.start.text.c_str()) + "'";
    if (!c.title.empty()) s += ",title='" + pyArg(c.title.c_str()) + "'";
    return s;
}

}  // namespace

std::string python3Color(ColorCall const &c, std::string const &interpreter) {
    return python3Head(interpreter,
                       "import tkinter;from tkinter import colorchooser;root=tkinter.Tk();root.withdraw();") +
           "res=colorchooser.askcolor(" + askcolorArguments(c) + ");\nif res[1] is not None:\n\tprint(res[1])\"";
}

std::string python2Color(ColorCall const &c, Python2Facts const &facts) {
    return python2Head(facts, "import Tkinter,tkColorChooser;root=Tkinter.Tk();root.withdraw();") +
           "res=tkColorChooser.askcolor(" + askcolorArguments(c) + ");\nif res[1] is not None:\n\tprint res[1]\"";
}

// ---- file dialogs ----

std::string pythonDefaultPath(FileTexts const &t) {
    if (t.defaultPath.empty()) return "";
    std::string out = pythonInitialDir(t);
    std::string const name = lastNameOfPath(t.defaultPath);
    if (!name.empty()) out += "initialfile='" + pyArg(name) + "',";
    return out;
}

std::string pythonInitialDir(FileTexts const &t) {
    std::string const dir = directoryOfPath(t.defaultPath);
    return dir.empty() ? "" : "initialdir='" + pyArg(dir) + "',";
}

// A lone pattern that matches everything (*, *.*) or is empty filters
// nothing, so it gets no filetypes argument.
std::string pythonFiletypes(FileTexts const &t) {
    if (t.patterns.empty()) return "";
    if (t.patterns.size() == 1 && (t.patterns[0].empty() || t.patterns[0].back() == '*')) return "";
    std::string out = "filetypes=(('" + pyArg(t.description) + "',(";
    for (std::string const &pattern : t.patterns) out += "'" + pyArg(pattern) + "',";
    return out + ")),('All files','*'))";
}

namespace {

constexpr char kFileImports3[] = "import tkinter;from tkinter import filedialog;root=tkinter.Tk();root.withdraw();";
constexpr char kFileImports2[] = "import Tkinter,tkFileDialog;root=Tkinter.Tk();root.withdraw();";

// The save and open dialogs' arguments.  Tk's dialog adds its initial file
// to whatever is chosen when several files may be chosen, so then it is
// only started in the directory.
std::string fileArguments(FileTexts const &t) {
    std::string out = t.multiple ? "multiple=1," : "";
    if (!t.title.empty()) out += "title='" + pyArg(t.title) + "',";
    return out + (t.multiple ? pythonInitialDir(t) : pythonDefaultPath(t)) + pythonFiletypes(t);
}

// The select-folder dialog's: the default path is used whole, it names the
// directory to start in.
std::string folderArguments(FileTexts const &t) {
    std::string out;
    if (!t.title.empty()) out += "title='" + pyArg(t.title) + "',";
    if (!t.defaultPath.empty()) out += "initialdir='" + pyArg(t.defaultPath) + "'";
    return out;
}

constexpr char kPrintChoice3[] = ");\nif not isinstance(res, tuple):\n\tprint(res)\n\"";

// Several chosen files are printed one per line.
constexpr char kPrintJoined3[] =
    ");\nif not isinstance(lFiles, tuple):\n\tprint(lFiles)\nelse:\n\tlFilesString=''\n\tfor lFile in lFiles:\n"
    "\t\tlFilesString+=str(lFile)+chr(10)\n\tprint(lFilesString[:-1])\n\"";
constexpr char kPrintJoined2[] =
    ");\nif not isinstance(lFiles, tuple):\n\tprint lFiles\nelse:\n\tlFilesString=''\n\tfor lFile in lFiles:\n"
    "\t\tlFilesString+=str(lFile)+chr(10)\n\tprint lFilesString[:-1]\n\"";

}  // namespace

std::string python3Save(FileTexts const &t, std::string const &interpreter) {
    return python3Head(interpreter, kFileImports3) + "res=filedialog.asksaveasfilename(" + fileArguments(t) +
           kPrintChoice3;
}

std::string python2Save(FileTexts const &t, Python2Facts const &facts) {
    return python2Head(facts, kFileImports2) + "res=tkFileDialog.asksaveasfilename(" + fileArguments(t) +
           ");\nif not isinstance(res, tuple):\n\tprint res \n\"";
}

std::string python3Open(FileTexts const &t, std::string const &interpreter) {
    return python3Head(interpreter, kFileImports3) + "lFiles=filedialog.askopenfilename(" + fileArguments(t) +
           kPrintJoined3;
}

std::string python2Open(FileTexts const &t, Python2Facts const &facts) {
    return python2Head(facts, kFileImports2) + "lFiles=tkFileDialog.askopenfilename(" + fileArguments(t) +
           kPrintJoined2;
}

std::string python3Folder(FileTexts const &t, std::string const &interpreter) {
    return python3Head(interpreter, kFileImports3) + "res=filedialog.askdirectory(" + folderArguments(t) +
           kPrintChoice3;
}

std::string python2Folder(FileTexts const &t, Python2Facts const &facts) {
    return python2Head(facts, kFileImports2) + "print tkFileDialog.askdirectory(" + folderArguments(t) + ")\"";
}

}  // namespace gvx
