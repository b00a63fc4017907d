#include "backends/tkinter.hpp"

#include "backends/long_text.hpp"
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

// A long text in a window of the script's own: Tk's message box wraps its
// message into a narrow column that no option bounds (a text of many lines
// puts its buttons below the screen) and askstring's prompt does not wrap
// at all (a window wider than X allows is never made).  The text is shown
// in a scrolling, read-only view of 80 columns and 20 lines, centred on
// the screen; below it the entry of an input box, then the buttons.
// Return presses the default button; Escape and the window's close button
// answer as a closed window.  `tk` is the module, tkinter or Tkinter;
// `name` the variable the text is given in (message, prompt).  The script
// sets `res` and leaves the printing to its caller.
std::string tkLongWindow(std::string const &tk, std::string const &title, char const *name, std::string const &text) {
    return "tk=" + tk + ";title='" + pyArg(title) + "';" + name + "='" + pyArg(text) +
           "';root.title(title);f=tk.Frame(root);f.pack(side='top',fill='both',expand=1,padx=8,pady=8);"
           "s=tk.Scrollbar(f);s.pack(side='right',fill='y');"
           "t=tk.Text(f,wrap='word',width=80,height=20,yscrollcommand=s.set);t.insert('end'," +
           name +
           ");t.config(state='disabled');t.pack(side='left',fill='both',expand=1);s.config(command=t.yview);"
           "b=tk.Frame(root);b.pack(side='bottom',pady=8);";
}

// Shows the window built so far, centred, and waits for it to close.
constexpr char kTkShowLongWindow[] =
    "root.update_idletasks();root.geometry('+%d+%d'%(max(0,(root.winfo_screenwidth()-root.winfo_reqwidth())//2),"
    "max(0,(root.winfo_screenheight()-root.winfo_reqheight())//2)));root.deiconify();root.mainloop();";

// A button of the long window that answers `value`.
std::string tkLongButton(char const *label, int value) {
    return "tk.Button(b,text='" + std::string(label) + "',width=8,command=lambda:k(" + std::to_string(value) +
           ")).pack(side='left',padx=4);";
}

// The message box in the long window: its buttons answer as Tk's would, 1
// for OK and Yes, 2 for the No of yesnocancel, 0 for Cancel and the No of
// yesno.
std::string tkLongBox(Box const &box, std::string const &tk) {
    std::string c = tkLongWindow(tk, box.title, "message", box.message) + "res=[0];k=lambda v:(res.__setitem__(0,v),root.destroy());";
    int defaultValue = 1;
    switch (box.kind) {
    case BoxKind::OkCancel:
        c += tkLongButton("OK", 1) + tkLongButton("Cancel", 0);
        defaultValue = box.defaultButton ? 1 : 0;
        break;
    case BoxKind::YesNo:
        c += tkLongButton("Yes", 1) + tkLongButton("No", 0);
        defaultValue = box.defaultButton ? 1 : 0;
        break;
    case BoxKind::YesNoCancel:
        c += tkLongButton("Yes", 1) + tkLongButton("No", 2) + tkLongButton("Cancel", 0);
        defaultValue = box.defaultButton == 0 ? 0 : box.defaultButton == 2 ? 2 : 1;
        break;
    default: c += tkLongButton("OK", 1);
    }
    c += "root.bind('<Return>',lambda e:k(" + std::to_string(defaultValue) +
         "));root.bind('<Escape>',lambda e:k(0));root.protocol('WM_DELETE_WINDOW',lambda:k(0));";
    return c + kTkShowLongWindow + "print(res[0])\n\"";
}

// Tk's message box wraps its message at three inches, about 45 characters.
bool tkBoxTooLong(Box const &box) { return foldedLineCount(box.message, 45) > kManyLines; }

}  // namespace

std::string python3Box(Box const &box, std::string const &interpreter) {
    std::string const head =
        python3Head(interpreter, "import tkinter;from tkinter import messagebox;root=tkinter.Tk();root.withdraw();");
    return head + (tkBoxTooLong(box) ? tkLongBox(box, "tkinter") : tkCall(box, "messagebox", true));
}

std::string python2Box(Box const &box, Python2Facts const &facts) {
    std::string const head = python2Head(facts, "import Tkinter,tkMessageBox;root=Tkinter.Tk();root.withdraw();");
    return head + (tkBoxTooLong(box) ? tkLongBox(box, "Tkinter") : tkCall(box, "tkMessageBox", false));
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

// The input box in the long window: the entry under the prompt, with the
// default input selected (or hiding the typing); OK answers the entry's
// text.  The script prints as askstring's does.
std::string tkLongInput(input::Texts const &t, std::string const &tk) {
    std::string c = tkLongWindow(tk, str(t.title), "prompt", str(t.message)) +
                    "res=[None];e=tk.Entry(root,width=60" + (t.password() ? ",show='*'" : "") +
                    ");e.pack(side='top',fill='x',padx=8);";
    if (!isEmpty(t.defaultInput))
        c += "initialvalue='" + pyArg(t.defaultInput) + "';e.insert(0,initialvalue);e.select_range(0,'end');";
    c += "e.focus_set();k=lambda v:(res.__setitem__(0,v),root.destroy());"
         "tk.Button(b,text='OK',width=8,command=lambda:k(e.get())).pack(side='left',padx=4);"
         "tk.Button(b,text='Cancel',width=8,command=lambda:k(None)).pack(side='left',padx=4);"
         "root.bind('<Return>',lambda ev:k(e.get()));root.bind('<Escape>',lambda ev:k(None));"
         "root.protocol('WM_DELETE_WINDOW',lambda:k(None));";
    return c + kTkShowLongWindow + "res=res[0];\n";
}

}  // namespace

std::string python3Input(input::Texts const &t, std::string const &interpreter) {
    std::string const head =
        python3Head(interpreter, "import tkinter; from tkinter import simpledialog;root=tkinter.Tk();root.withdraw();");
    std::string const ask = longText(str(t.message)) ? tkLongInput(t, "tkinter")
                                                     : "res=simpledialog.askstring(" + askstringArguments(t) + ");\n";
    return head + ask + "if res is None :\n\tprint(0)\nelse :\n\tprint('1'+res)\n\"";
}

std::string python2Input(input::Texts const &t, Python2Facts const &facts) {
    std::string const head = python2Head(facts, "import Tkinter,tkSimpleDialog;root=Tkinter.Tk();root.withdraw();");
    std::string const ask = longText(str(t.message)) ? tkLongInput(t, "Tkinter")
                                                     : "res=tkSimpleDialog.askstring(" + askstringArguments(t) + ");\n";
    return head + ask + "if res is None :\n\tprint 0\nelse :\n\tprint '1'+res\n\"";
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
