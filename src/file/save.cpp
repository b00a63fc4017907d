// The save file dialog: asks for the name of a file to save to.  The file
// need not exist; its directory must.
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

char saveResult[1024];

std::string pythonArguments(FileTexts const &t) {
    std::string out;
    if (!t.title.empty()) out += "title='" + pyArg(t.title) + "',";
    return out + pythonDefaultPath(t) + pythonFiletypes(t);
}

std::string build(FileBackend backend, FileTexts const &t) {
    switch (backend) {
    case FileBackend::AppleScript: return saveAppleScript(t, appleProbes());
    case FileBackend::Kdialog: return saveKdialog(t, kdialogProbes());
    case FileBackend::ZenityFamily: return saveZenity(t, zenityProbes());
    case FileBackend::Yad: return saveYad(t, gulvex_silent != 0);
    case FileBackend::Python3: return savePython3(t, python3Probes());
    case FileBackend::Python2: return savePython2(t, python2Probes());
    case FileBackend::Curses: return cursesBlock(FileKind::Save, t, cursesProbes());
    case FileBackend::InputBox: break;
    }
    return "";
}

}  // namespace

// osascript  -e 'try' -e 'POSIX path of ( choose file name with prompt "T" default location "/Users/u"
//   default name "a.txt" )' -e 'on error number -128' -e 'end try'
std::string saveAppleScript(FileTexts const &t, AppleProbes const &p) {
    std::string script = " -e 'try' -e 'POSIX path of ( choose file name ";
    if (!t.title.empty()) script += appleClause("with prompt", t.title);
    std::string const dir = directoryOfPath(t.defaultPath);
    if (!dir.empty()) script += appleClause("default location", dir);
    std::string const name = lastNameOfPath(t.defaultPath);
    if (!name.empty()) script += appleClause("default name", name);
    return appleFrame(FileKind::Save, p, script + ")' ");
}

// kdialog --getsavefilename "/home/u/a.txt" "Notes (*.txt *.md)" --title "T"
std::string saveKdialog(FileTexts const &t, KdialogProbes const &p) {
    bool const filterLast = kdialogFilterLooksLikeOption(t);
    std::string out = kdialogHead(p) + " --getsavefilename " + kdialogDefaultPath(t);
    if (!filterLast) out += kdialogFilter(t);
    if (!t.title.empty()) out += " --title \"" + shellDq(t.title) + "\"";
    if (filterLast) out += " --" + kdialogFilter(t);
    return out;
}

// zenity --file-selection --save --confirm-overwrite --title="T" --filename="/home/u/a.txt"
//   --file-filter='Notes | *.txt *.md' --file-filter='All files | *' 2>/dev/null
// (zenity 4 without --confirm-overwrite: its chooser always asks)
std::string saveZenity(FileTexts const &t, ZenityProbes const &p) {
    return zenityHead(p) + " --file-selection --save" + (p.confirmOverwrite ? " --confirm-overwrite" : "") +
           " --title=\"" + shellDq(t.title) + "\"" + zenityDefaultPath(t) + zenityFilter(t) + silencing(p.silent);
}

// yad --file --save --confirm-overwrite --title="T" --filename="/home/u/a.txt"
//   --file-filter='Notes | *.txt *.md' --file-filter='All files | *' 2>/dev/null
std::string saveYad(FileTexts const &t, bool silent) {
    std::string out = "yad --file --save --confirm-overwrite";
    if (!t.title.empty()) out += " --title=\"" + shellDq(t.title) + "\"";
    return out + zenityDefaultPath(t) + zenityFilter(t) + silencing(silent);
}

// python3 -S -c "import tkinter;from tkinter import filedialog;root=tkinter.Tk();root.withdraw();
//   res=filedialog.asksaveasfilename(title='T',initialdir='/home/u',initialfile='a.txt',
//   filetypes=(('Notes',('*.txt','*.md',)),('All files','*')));
//   if not isinstance(res, tuple):
//   	print(res)
//   "
std::string savePython3(FileTexts const &t, PythonProbes const &p) {
    return python3Head(p) + "res=filedialog.asksaveasfilename(" + pythonArguments(t) +
           ");\nif not isinstance(res, tuple):\n\tprint(res)\n\"";
}

// export PYTHONIOENCODING=utf-8;python2 -S -c "import Tkinter,tkFileDialog;root=Tkinter.Tk();root.withdraw();
//   res=tkFileDialog.asksaveasfilename(title='T',initialdir='/home/u',initialfile='a.txt',);
//   if not isinstance(res, tuple):
//   	print res
//   "
std::string savePython2(FileTexts const &t, PythonProbes const &p) {
    return python2Head(p) + "res=tkFileDialog.asksaveasfilename(" + pythonArguments(t) +
           ");\nif not isinstance(res, tuple):\n\tprint res \n\"";
}

bool saveAnswerAccepted(std::string const &answer) {
    if (answer.empty()) return false;
    std::string const dir = directoryOfPath(answer);
    if (!dir.empty() && !isExistingDirectory(dir)) return false;
    return isValidFileName(lastNameOfPath(answer));
}

bool saveTypedAccepted(std::string const &answer) {
    if (answer.empty()) return false;
    std::string const dir = directoryOfPath(answer);
    if (!dir.empty() && !isExistingDirectory(dir)) return false;
    return !lastNameOfPath(answer).empty();
}

}  // namespace gvx

extern "C" char *gulvex_saveFileDialog(char const *aTitle, char const *aDefaultPathAndFile, int aNumOfFilterPatterns,
                                       char const *const *aFilterPatterns, char const *aSingleFilterDescription) {
    using namespace gvx;
    saveResult[0] = '\0';
    FileTexts const t =
        guardFileTexts(aTitle, aDefaultPathAndFile, aNumOfFilterPatterns, aFilterPatterns, aSingleFilterDescription);
    bool const query = isQuery(t.title.c_str());

    FileBackend const backend = chooseBackend({
        {FileBackend::AppleScript, appleScriptApplies},
        {FileBackend::Kdialog, kdialogApplies},
        {FileBackend::ZenityFamily, zenityFamilyApplies},
        {FileBackend::Yad, yadApplies},
        {FileBackend::Python3, python3UnlessXdialog},
        {FileBackend::Python2, python2UnlessXdialog},
        {FileBackend::Curses, cursesApplies},
    });

    if (backend == FileBackend::InputBox) {
        if (query) return fallbackQuery(t.title);
        std::string const typed = askThroughInputBox(t.title, "Save file in ");
        if (!saveTypedAccepted(typed) || !copyWhole(saveResult, sizeof saveResult, typed)) return nullptr;
        return saveResult;
    }
    if (query) return answerQuery(backend);

    // The curses selection in a new window passes its answer through the
    // answer file: whatever stands there (a link included) goes first.
    if (backend == FileBackend::Curses) wipeAnswerFiles();
    LastLine const line = runForLastLine(build(backend, t), sizeof saveResult);
    // A line longer than one read is only its tail: never a path to return.
    if (!line.started || line.cut || !saveAnswerAccepted(line.text)) return nullptr;
    if (!copyWhole(saveResult, sizeof saveResult, line.text)) return nullptr;
    return saveResult;
}
