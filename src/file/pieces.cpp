#include "file/pieces.hpp"

#include "core/interpreters.hpp"
#include "core/quoting.hpp"
#include "file/paths.hpp"
#include "probe/probes.hpp"

namespace gvx {
namespace {

// Python literal text inside the double-quoted "-c" script.
}  // namespace

std::string kdialogDefaultPath(FileTexts const &t) {
    if (t.defaultPath.empty()) return "\"$PWD/\"";
    return std::string("\"") + (t.defaultPath[0] == '/' ? "" : "$PWD/") + shellDq(t.defaultPath) + "\"";
}

std::string kdialogFilter(FileTexts const &t) {
    if (t.patterns.empty()) return "";
    std::string patterns = shellDq(t.patterns[0]);
    for (std::size_t i = 1; i < t.patterns.size(); ++i) patterns += " " + shellDq(t.patterns[i]);
    std::string const name = t.description.empty() ? patterns : shellDq(t.description);
    return " \"" + name + " (" + patterns + ")\"";
}

bool kdialogFilterLooksLikeOption(FileTexts const &t) {
    if (t.patterns.empty()) return false;
    std::string const &first = t.description.empty() ? t.patterns[0] : t.description;
    return !first.empty() && first[0] == '-';
}

std::string zenityDefaultPath(FileTexts const &t) {
    if (t.defaultPath.empty()) return "";
    return " --filename=\"" + shellDq(t.defaultPath) + "\"";
}

std::string zenityFilter(FileTexts const &t) {
    if (t.patterns.empty()) return "";
    std::string out = " --file-filter='";
    if (!t.description.empty()) out += shellSq(t.description) + " |";
    for (std::string const &pattern : t.patterns) out += " " + shellSq(pattern);
    return out + "' --file-filter='All files | *'";
}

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

// AppleScript names types by extension: *.png gives png.  A pattern too
// short to hold "*." and an extension names no type and is left out; with
// none left the chooser is not restricted at all.
std::string appleTypeList(FileTexts const &t) {
    std::string types;
    for (std::string const &pattern : t.patterns) {
        if (pattern.size() <= 2) continue;
        types += (types.empty() ? "\"" : ",\"") + appleArg(pattern.substr(2).c_str()) + "\"";
    }
    return types.empty() ? "" : "of type {" + types + "} ";
}

std::string silencing(bool silent) { return silent ? " 2>/dev/null " : ""; }

std::string kdialogHead(KdialogProbes const &p) { return "kdialog" + (p.attach ? attachOption(false) : ""); }

std::string zenityHead(ZenityProbes const &p) {
    return p.program + (p.attach ? attachOption(p.delayedAttach) : "");
}

std::string python3Head(PythonProbes const &p) {
    return kPythonUtf8 + p.interpreter +
           " -S -c \"" + std::string(kPythonPathGuard) + "import tkinter;from tkinter import filedialog;root=tkinter.Tk();root.withdraw();";
}

std::string python2Head(PythonProbes const &p) {
    std::string out = "export PYTHONIOENCODING=utf-8;" + p.interpreter;
    if (p.interactive) out += " -i";
    out += " -S -c \"" + std::string(kPythonPathGuard) + "import Tkinter,tkFileDialog;root=Tkinter.Tk();root.withdraw();";
    // Brings the python window in front of the others on macOS.
    if (p.darwin)
        out += "import os;os.system('''/usr/bin/osascript -e 'tell app \\\"Finder\\\" to set frontmost of process "
               "\\\"Python\\\" to true' ''');";
    return out;
}

std::string appleClause(char const *clause, std::string const &text) {
    return std::string(clause) + " \"" + appleArg(text.c_str()) + "\" ";
}

std::string appleFrame(FileKind kind, AppleProbes const &p, std::string const &script) {
    std::string out = "osascript ";
    if (!p.osx109)
        out += kind == FileKind::Save ? " -e 'tell application \"Finder\"' -e 'Activate'"
                                      : " -e 'tell application \"System Events\"' -e 'Activate'";
    out += script;
    out += "-e 'on error number -128' -e 'end try'";
    if (!p.osx109) out += " -e 'end tell'";
    return out;
}

namespace {

// The start path of the selection.  A relative path that begins with "-"
// gets "./" so that dialog does not read it as an option.
std::string cursesStartPath(FileKind kind, FileTexts const &t, CursesProbes const &p) {
    std::string const &path = t.defaultPath;
    if (path.empty()) {
        if (p.variant != CursesVariant::DialogNewWindow) return "./";
        // The new window starts in this process's working directory, so
        // "./" is the choice when HOME is unknown.
        if (p.home.empty()) return "./";
        return p.home.back() == '/' ? p.home : p.home + "/";
    }
    std::string const dotSlash = path[0] == '-' || (kind != FileKind::Folder && path.find('/') == std::string::npos)
                                     ? "./"
                                     : "";
    if (kind == FileKind::Folder) return dotSlash + path + (path.back() == '/' ? "" : "/");
    return dotSlash + path;
}

}  // namespace

std::string cursesBlock(FileKind kind, FileTexts const &t, CursesProbes const &p) {
    bool const newWindow = p.variant == CursesVariant::DialogNewWindow;
    // In a new window the inner line sits inside the single quotes of the
    // terminal's script, so caller texts are quoted twice.
    auto dq = [&](std::string const &text) { return newWindow ? shellSq(shellDq(text)) : shellDq(text); };
    std::string out;
    switch (p.variant) {
    case CursesVariant::Xdialog: out = "(Xdialog "; break;
    case CursesVariant::DialogHere: out = "(" + p.dialogName + " "; break;
    case CursesVariant::DialogNewWindow: out = p.terminalPrefix + "'(" + p.dialogName + " "; break;
    }
    if (!t.title.empty()) out += "--title \"" + dq(t.title) + "\" ";
    if (p.helpLine)
        out += "--backtitle \"tab: focus | /: populate | spacebar: fill text field | ok: TEXT FIELD ONLY\" ";
    out += kind == FileKind::Folder ? "--dselect \"" : "--fselect \"";
    out += dq(cursesStartPath(kind, t, p));
    switch (p.variant) {
    case CursesVariant::Xdialog: out += "\" 0 60 ) 2>&1 "; break;
    case CursesVariant::DialogHere: out += "\" 0 60  >/dev/tty) 2>&1 ; clear >/dev/tty"; break;
    case CursesVariant::DialogNewWindow:
        out += "\" 0 60  >/dev/tty) 2>" + p.answerFile + "';cat " + p.answerFile + ";rm " + p.answerFile;
        break;
    }
    return out;
}

}  // namespace gvx
