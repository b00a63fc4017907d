// The open file dialog: asks for one existing file or, when the caller
// allows it, several, joined by "|".  The answer lives in a heap block
// owned by the library and released at the start of the next call.
#include "core/frame.hpp"
#include "core/quoting.hpp"
#include "core/runner.hpp"
#include "core/tempfiles.hpp"
#include "core/text.hpp"
#include "file/backends.hpp"
#include "file/builders.hpp"
#include "file/paths.hpp"
#include "gulvex.h"

#include <cstdlib>
#include <cstring>

namespace gvx {
namespace {

char *openResult = nullptr;

constexpr std::size_t kMultipleBlock = 1024 * 1024 + 1;
constexpr std::size_t kMultipleBlockWhenShort = 32 * 1024 + 1;
constexpr std::size_t kSingleBlock = 1024 + 1;

void releaseResult() {
    std::free(openResult);
    openResult = nullptr;
}

// The block the output is read into; null when there is no memory.
char *takeBlock(bool multiple, std::size_t &size) {
    size = multiple ? kMultipleBlock : kSingleBlock;
    char *block = static_cast<char *>(std::malloc(size));
    if (!block && multiple) {
        size = kMultipleBlockWhenShort;
        block = static_cast<char *>(std::malloc(size));
    }
    if (block) block[0] = '\0';
    return block;
}

// Runs the command and reads all it prints into the block.  False when it
// could not be started or printed more than the block holds: a cut list of
// paths could end in a different, existing path.
bool readWholeOutput(std::string const &command, char *block, std::size_t size, std::size_t &length) {
    traceCommand(command);
    std::fflush(nullptr);
    Pipe pipe(command);
    if (!pipe.started()) return false;
    length = 0;
    std::size_t n;
    while (length < size - 1 && (n = std::fread(block + length, 1, size - 1 - length, pipe.file())) > 0) length += n;
    char extra;
    bool const overflow = length == size - 1 && std::fread(&extra, 1, 1, pipe.file()) == 1;
    pipe.close();  // closing makes a writer that still has more stop
    block[length] = '\0';
    return !overflow;
}

// The answer in a block of its own size, so that a long-lived result does
// not hold the large reading block.
char *keep(std::string const &answer) {
    char *small = static_cast<char *>(std::malloc(answer.size() + 1));
    if (small) std::memcpy(small, answer.c_str(), answer.size() + 1);
    return small;
}

// Tk's dialog adds its initial file to whatever is chosen when several
// files may be chosen, so then it is only started in the directory.
std::string pythonArguments(FileTexts const &t) {
    std::string out = t.multiple ? "multiple=1," : "";
    if (!t.title.empty()) out += "title='" + pyArg(t.title) + "',";
    return out + (t.multiple ? pythonInitialDir(t) : pythonDefaultPath(t)) + pythonFiletypes(t);
}

std::string build(FileBackend backend, FileTexts const &t) {
    switch (backend) {
    case FileBackend::AppleScript: return openAppleScript(t, appleProbes());
    case FileBackend::Kdialog: return openKdialog(t, kdialogProbes());
    case FileBackend::ZenityFamily: return openZenity(t, zenityProbes());
    case FileBackend::Yad: return openYad(t, gulvex_silent != 0);
    case FileBackend::Python3: return openPython3(t, python3Probes());
    case FileBackend::Python2: return openPython2(t, python2Probes());
    case FileBackend::Curses: return cursesBlock(FileKind::Open, t, cursesProbes());
    case FileBackend::InputBox: break;
    }
    return "";
}

constexpr char kPythonJoin3[] =
    ");\nif not isinstance(lFiles, tuple):\n\tprint(lFiles)\nelse:\n\tlFilesString=''\n\tfor lFile in lFiles:\n"
    "\t\tlFilesString+=str(lFile)+'|'\n\tprint(lFilesString[:-1])\n\"";
constexpr char kPythonJoin2[] =
    ");\nif not isinstance(lFiles, tuple):\n\tprint lFiles\nelse:\n\tlFilesString=''\n\tfor lFile in lFiles:\n"
    "\t\tlFilesString+=str(lFile)+'|'\n\tprint lFilesString[:-1]\n\"";

}  // namespace

// osascript  -e 'try' -e 'POSIX path of ( choose file with prompt "T" default location "/Users/u"
//   of type {"png","jpg"} )' -e 'on error number -128' -e 'end try'
// With multiple selection the script collects the chosen list:
//   -e 'set mylist to choose file ... multiple selections allowed true '
//   -e 'set mystring to POSIX path of item 1 of mylist' -e 'repeat with  i from 2 to the count of mylist'
//   -e 'set mystring to mystring & "|"' -e 'set mystring to mystring & POSIX path of item i of mylist'
//   -e 'end repeat' -e 'mystring' -e 'on error number -128' -e 'end try'
std::string openAppleScript(FileTexts const &t, AppleProbes const &p) {
    std::string script = " -e 'try' -e '";
    script += t.multiple ? "set mylist to " : "POSIX path of ( ";
    script += "choose file ";
    if (!t.title.empty()) script += appleClause("with prompt", t.title);
    std::string const dir = directoryOfPath(t.defaultPath);
    if (!dir.empty()) script += appleClause("default location", dir);
    script += appleTypeList(t);
    if (!t.multiple) {
        script += ")' ";
    } else {
        script += "multiple selections allowed true ' "
                  "-e 'set mystring to POSIX path of item 1 of mylist' "
                  "-e 'repeat with  i from 2 to the count of mylist' "
                  "-e 'set mystring to mystring & \"|\"' "
                  "-e 'set mystring to mystring & POSIX path of item i of mylist' "
                  "-e 'end repeat' "
                  "-e 'mystring' ";
    }
    return appleFrame(FileKind::Open, p, script);
}

// kdialog --getopenfilename "/home/u/" "Images (*.png *.jpg)" --multiple --separate-output --title "T"
std::string openKdialog(FileTexts const &t, KdialogProbes const &p) {
    bool const filterLast = kdialogFilterLooksLikeOption(t);
    std::string out = kdialogHead(p) + " --getopenfilename " + kdialogDefaultPath(t);
    if (!filterLast) out += kdialogFilter(t);
    if (t.multiple) out += " --multiple --separate-output";
    if (!t.title.empty()) out += " --title \"" + shellDq(t.title) + "\"";
    if (filterLast) out += " --" + kdialogFilter(t);
    return out;
}

// zenity --file-selection --multiple --title="T" --filename="/home/u/"
//   --file-filter='Images | *.png *.jpg' --file-filter='All files | *' 2>/dev/null
std::string openZenity(FileTexts const &t, ZenityProbes const &p) {
    std::string out = zenityHead(p) + " --file-selection";
    if (t.multiple) out += " --multiple";
    return out + " --title=\"" + shellDq(t.title) + "\"" + zenityDefaultPath(t) + zenityFilter(t) +
           silencing(p.silent);
}

// yad --file --multiple --title="T" --filename="/home/u/"
//   --file-filter='Images | *.png *.jpg' --file-filter='All files | *' 2>/dev/null
std::string openYad(FileTexts const &t, bool silent) {
    std::string out = "yad --file";
    if (t.multiple) out += " --multiple";
    if (!t.title.empty()) out += " --title=\"" + shellDq(t.title) + "\"";
    return out + zenityDefaultPath(t) + zenityFilter(t) + silencing(silent);
}

// python3 -S -c "import tkinter;from tkinter import filedialog;root=tkinter.Tk();root.withdraw();
//   lFiles=filedialog.askopenfilename(multiple=1,title='T',initialdir='/home/u',
//   filetypes=(('Images',('*.png',)),('All files','*')));
//   if not isinstance(lFiles, tuple):
//   	print(lFiles)
//   else:
//   	lFilesString=''
//   	for lFile in lFiles:
//   		lFilesString+=str(lFile)+'|'
//   	print(lFilesString[:-1])
//   "
std::string openPython3(FileTexts const &t, PythonProbes const &p) {
    return python3Head(p) + "lFiles=filedialog.askopenfilename(" + pythonArguments(t) + kPythonJoin3;
}

// The same script for python 2, with tkFileDialog and print statements.
std::string openPython2(FileTexts const &t, PythonProbes const &p) {
    return python2Head(p) + "lFiles=tkFileDialog.askopenfilename(" + pythonArguments(t) + kPythonJoin2;
}

std::optional<std::string> openAnswer(std::string output, bool multiple, bool linesAreEntries) {
    chompOne(output);
    if (linesAreEntries) output = replaceAll(output, "\n", "|");
    if (output.empty()) return std::nullopt;
    if (!multiple || output.find('|') == std::string::npos) {
        if (!isReadableFile(output)) return std::nullopt;
        return output;
    }
    std::string kept;
    std::size_t start = 0;
    while (start <= output.size()) {
        std::size_t end = output.find('|', start);
        if (end == std::string::npos) end = output.size();
        std::string const entry = output.substr(start, end - start);
        if (!entry.empty() && isReadableFile(entry)) kept += (kept.empty() ? "" : "|") + entry;
        start = end + 1;
    }
    if (kept.empty()) return std::nullopt;
    return kept;
}

}  // namespace gvx

extern "C" char *gulvex_openFileDialog(char const *aTitle, char const *aDefaultPathAndFile, int aNumOfFilterPatterns,
                                       char const *const *aFilterPatterns, char const *aSingleFilterDescription,
                                       int aAllowMultipleSelects) {
    using namespace gvx;
    FileTexts t =
        guardFileTexts(aTitle, aDefaultPathAndFile, aNumOfFilterPatterns, aFilterPatterns, aSingleFilterDescription);
    t.multiple = aAllowMultipleSelects != 0;
    releaseResult();
    bool const query = isQuery(t.title.c_str());

    std::size_t size = 0;
    char *block = nullptr;
    if (!query && !(block = takeBlock(t.multiple, size))) return nullptr;

    FileBackend const backend = chooseBackend({
        {FileBackend::AppleScript, appleScriptApplies},
        {FileBackend::Kdialog, kdialogApplies},
        {FileBackend::ZenityFamily, zenityFamilyApplies},
        {FileBackend::Yad, yadApplies},
        {FileBackend::Python3, python3Applies},
        {FileBackend::Python2, python2Applies},
        {FileBackend::Curses, cursesApplies},
    });

    if (query) return backend == FileBackend::InputBox ? fallbackQuery(t.title) : answerQuery(backend);

    std::optional<std::string> answer;
    if (backend == FileBackend::InputBox) {
        std::string const typed = askThroughInputBox(t.title, "Open file from ");
        if (!typed.empty() && typed.size() < size && isReadableFile(typed)) answer = typed;
    } else {
        std::size_t length = 0;
        // The curses selection in a new window passes its answer through
        // the answer file: whatever stands there (a link included) goes first.
        if (backend == FileBackend::Curses) wipeAnswerFiles();
        if (readWholeOutput(build(backend, t), block, size, length))
            // dialog chooses one file whatever the flag says.
            answer = openAnswer(std::string(block, length), t.multiple && backend != FileBackend::Curses,
                                backend == FileBackend::Kdialog && t.multiple);
    }
    std::free(block);
    if (answer) openResult = keep(*answer);
    return openResult;
}
