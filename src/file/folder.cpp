// The select folder dialog: asks for an existing directory.
#include "core/frame.hpp"
#include "core/quoting.hpp"
#include "core/runner.hpp"
#include "core/tempfiles.hpp"
#include "core/text.hpp"
#include "file/backends.hpp"
#include "file/builders.hpp"
#include "file/paths.hpp"
#include "gulvex.h"

namespace gvx {
namespace {

char folderResult[1024];

// The default path is used whole: it names the directory to start in.
std::string pythonArguments(FileTexts const &t) {
    std::string out;
    if (!t.title.empty()) out += "title='" + pyArg(t.title) + "',";
    if (!t.defaultPath.empty()) out += "initialdir='" + pyArg(t.defaultPath) + "'";
    return out;
}

std::string build(FileBackend backend, FileTexts const &t) {
    switch (backend) {
    case FileBackend::AppleScript: return folderAppleScript(t, appleProbes());
    case FileBackend::Kdialog: return folderKdialog(t, kdialogProbes());
    case FileBackend::ZenityFamily: return folderZenity(t, zenityProbes());
    case FileBackend::Yad: return folderYad(t, gulvex_silent != 0);
    case FileBackend::Python3: return folderPython3(t, python3Probes());
    case FileBackend::Python2: return folderPython2(t, python2Probes());
    case FileBackend::Curses: return cursesBlock(FileKind::Folder, t, cursesProbes());
    case FileBackend::InputBox: break;
    }
    return "";
}

}  // namespace

// osascript  -e 'try' -e 'POSIX path of ( choose folder with prompt "T" default location "/Users/u" )'
//   -e 'on error number -128' -e 'end try'
std::string folderAppleScript(FileTexts const &t, AppleProbes const &p) {
    std::string script = " -e 'try' -e 'POSIX path of ( choose folder ";
    if (!t.title.empty()) script += appleClause("with prompt", t.title);
    if (!t.defaultPath.empty()) script += appleClause("default location", t.defaultPath);
    return appleFrame(FileKind::Folder, p, script + ")' ");
}

// kdialog --getexistingdirectory "/srv" --title "T"
std::string folderKdialog(FileTexts const &t, KdialogProbes const &p) {
    std::string out = kdialogHead(p) + " --getexistingdirectory " + kdialogDefaultPath(t);
    if (!t.title.empty()) out += " --title \"" + shellDq(t.title) + "\"";
    return out;
}

// zenity --file-selection --directory --title="T" --filename="/srv" 2>/dev/null
std::string folderZenity(FileTexts const &t, ZenityProbes const &p) {
    return zenityHead(p) + " --file-selection --directory --title=\"" + shellDq(t.title) + "\"" +
           zenityDefaultPath(t) + silencing(p.silent);
}

// yad --file --directory --title="T" --filename="/srv" 2>/dev/null
std::string folderYad(FileTexts const &t, bool silent) {
    std::string out = "yad --file --directory";
    if (!t.title.empty()) out += " --title=\"" + shellDq(t.title) + "\"";
    return out + zenityDefaultPath(t) + silencing(silent);
}

// python3 -S -c "import tkinter;from tkinter import filedialog;root=tkinter.Tk();root.withdraw();
//   res=filedialog.askdirectory(title='T',initialdir='/srv');
//   if not isinstance(res, tuple):
//   	print(res)
//   "
std::string folderPython3(FileTexts const &t, PythonProbes const &p) {
    return python3Head(p) + "res=filedialog.askdirectory(" + pythonArguments(t) +
           ");\nif not isinstance(res, tuple):\n\tprint(res)\n\"";
}

// export PYTHONIOENCODING=utf-8;python2 -S -c "import Tkinter,tkFileDialog;root=Tkinter.Tk();root.withdraw();
//   print tkFileDialog.askdirectory(title='T',initialdir='/srv')"
std::string folderPython2(FileTexts const &t, PythonProbes const &p) {
    return python2Head(p) + "print tkFileDialog.askdirectory(" + pythonArguments(t) + ")\"";
}

}  // namespace gvx

extern "C" char *gulvex_selectFolderDialog(char const *aTitle, char const *aDefaultPath) {
    using namespace gvx;
    folderResult[0] = '\0';
    guard(aTitle, kInvalidTitle);
    guard(aDefaultPath, kInvalidDefaultPath);
    FileTexts t;
    t.title = str(aTitle);
    t.defaultPath = str(aDefaultPath);
    bool const query = isQuery(aTitle);

    FileBackend const backend = chooseBackend({
        {FileBackend::AppleScript, appleScriptApplies},
        {FileBackend::Kdialog, kdialogApplies},
        {FileBackend::ZenityFamily, zenityFamilyApplies},
        {FileBackend::Yad, yadApplies},
        {FileBackend::Python3, python3UnlessXdialog},
        {FileBackend::Python2, python2UnlessXdialog},
        {FileBackend::Curses, cursesApplies},
    });

    std::string answer;
    if (backend == FileBackend::InputBox) {
        if (query) return fallbackQuery(t.title);
        answer = askThroughInputBox(t.title, "Select folder from ");
    } else {
        if (query) return answerQuery(backend);
        // The curses selection in a new window passes its answer through
        // the answer file: whatever stands there (a link included) goes first.
        if (backend == FileBackend::Curses) wipeAnswerFiles();
        LastLine const line = runForLastLine(build(backend, t), sizeof folderResult);
        // A line longer than one read is only its tail: never a path to return.
        if (!line.started || line.cut) return nullptr;
        answer = line.text;
    }
    // The answer is returned as printed: a final slash stays.
    if (answer.empty() || !isExistingDirectory(answer)) return nullptr;
    if (!copyWhole(folderResult, sizeof folderResult, answer)) return nullptr;
    return folderResult;
}
