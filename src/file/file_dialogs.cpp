#include "file/file_dialogs.hpp"

#include "backends/applescript.hpp"
#include "backends/curses.hpp"
#include "backends/kdialog.hpp"
#include "backends/portal.hpp"
#include "backends/tkinter.hpp"
#include "backends/yad.hpp"
#include "backends/zenity.hpp"
#include "core/call.hpp"
#include "core/text.hpp"
#include "file/paths.hpp"
#include "gulvex.h"
#include "probe/answers.hpp"
#include "probe/probes.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace gvx {
namespace {

// The builder of the asking dialog among a program's three.
template <class Builder>
Builder forKind(FileKind kind, Builder save, Builder open, Builder folder) {
    return kind == FileKind::Save ? save : kind == FileKind::Open ? open : folder;
}

// Save and select-folder prefer Xdialog to python.
bool pythonAllowed(FileTexts const &t) { return t.kind == FileKind::Open || xdialogPresent() == 0; }

std::string zenityFamilyFile(FileTexts const &t, ZenityProgram program) {
    return forKind(t.kind, zenitySave, zenityOpen, zenityFolder)(t, zenityFacts(program));
}

std::string cursesFile(FileTexts const &t) { return cursesFileSelection(t.kind, t, cursesSelection()); }

// One choice, printed as one path, whatever the open call allows.
constexpr FileRowDetail kOneFile{true, false};
// A multiple choice comes one path per line.
constexpr FileRowDetail kLinesAreEntries{false, true};

// The portal shows the desktop's own chooser, on the host's display when
// the caller runs in a sandbox; outside one it needs a display of its own
// like every graphic program.  Its version is asked last: the bus is not
// touched while the row's place in the order rules it out.
bool portalUsable(FileTexts const &t) {
    return (insideSandbox() || graphicMode()) && portalServes(t.kind);
}

// The portal's two places: first of all inside a sandbox or when the
// setting asks for it; else after the desktop programs, before the
// terminal rows.
FileRow const kPortalFirst = FileRow::inProcess(
    "portal", [](FileTexts const &t) { return portalFirst() && portalUsable(t); }, portalFileDialog);
FileRow const kPortalAfterPrograms = FileRow::inProcess(
    "portal", [](FileTexts const &t) { return !portalFirst() && portalUsable(t); }, portalFileDialog);

// gvx_shellementaryPresent belongs to the zenity family but never answers
// yes; it goes with qarma.
FileRow const kOrder[] = {
    kPortalFirst,
    FileRow::command("applescript", [](FileTexts const &) { return osascriptPresent() == 1; },
                     [](FileTexts const &t) {
                         return forKind(t.kind, appleSave, appleOpen, appleFolder)(t, isOsxVersionBetter109() == 1);
                     })
        .cancelling(kOsascriptCancels),
    FileRow::command("kdialog", FileRow::when<gvx_kdialogPresent>,
                     [](FileTexts const &t) {
                         return onKdialogsDisplay(forKind(t.kind, kdialogSave, kdialogOpen, kdialogFolder)(t, kdialogCanAttach()));
                     })
        .with(kLinesAreEntries)
        .cancelling(kKdialogCancels),
    FileRow::command("zenity", FileRow::when<gvx_zenityPresent>,
                     [](FileTexts const &t) { return zenityFamilyFile(t, ZenityProgram::Zenity); })
        .with(kLinesAreEntries)
        .cancelling(kZenityCancels),
    FileRow::command("matedialog", FileRow::when<gvx_matedialogPresent>,
                     [](FileTexts const &t) { return zenityFamilyFile(t, ZenityProgram::Matedialog); })
        .with(kLinesAreEntries)
        .cancelling(kZenityCancels),
    FileRow::command("qarma", [](FileTexts const &) { return gvx_shellementaryPresent() || gvx_qarmaPresent(); },
                     [](FileTexts const &t) { return zenityFamilyFile(t, ZenityProgram::Qarma); })
        .with(kLinesAreEntries)
        .cancelling(kZenityCancels),
    FileRow::command("yad", FileRow::when<gvx_yadPresent>,
                     [](FileTexts const &t) { return forKind(t.kind, yadSave, yadOpen, yadFolder)(t, gulvex_silent != 0); })
        .with(kLinesAreEntries)
        .cancelling(kYadCancels),
    FileRow::command("python3-tkinter", [](FileTexts const &t) { return pythonAllowed(t) && tkinter3Present() == 1; },
                     [](FileTexts const &t) {
                         return forKind(t.kind, python3Save, python3Open, python3Folder)(t, python3Interpreter());
                     })
        .with(kLinesAreEntries)
        .cancelling(kTkinterCancels),
    FileRow::command("python2-tkinter", [](FileTexts const &t) { return pythonAllowed(t) && tkinter2Present() == 1; },
                     [](FileTexts const &t) {
                         return forKind(t.kind, python2Save, python2Open, python2Folder)(t, python2Facts());
                     })
        .with(kLinesAreEntries)
        .cancelling(kTkinterCancels),
    FileRow::command("xdialog", [](FileTexts const &) { return xdialogPresent() == 1; }, cursesFile)
        .viaAnswerFiles()
        .with(kOneFile)
        .cancelling(kCursesCancels),
    kPortalAfterPrograms,
    FileRow::command("dialog",
                     [](FileTexts const &) {
                         return dialogCommand() != nullptr && (isTerminalRunning() == 1 || terminalCommand() != nullptr);
                     },
                     cursesFile)
        .viaAnswerFiles()
        .inTerminal()
        .with(kOneFile)
        .cancelling(kCursesCancels),
};

// The working directory however long it is; "." when it cannot be had (it
// was removed, or a part of it may not be read).
std::string workingDirectory() {
    std::vector<char> buffer(1024);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

char const *orNull(std::string const &text) { return text.empty() ? nullptr : text.c_str(); }

// The size of the input box's answer buffer (gulvex_inputBox).
constexpr std::size_t kInputResultSize = 1024;

}  // namespace

FileRow const *fileBackend(FileTexts const &t) { return firstUsable(kOrder, t); }

std::optional<InProcessAnswer> showInProcess(FileRow const *&row, FileTexts const &t) {
    while (row && row->runs == Runs::InProcess) {
        InProcessAnswer shown = row->show(t);
        if (shown.status != InProcessAnswer::Status::Failed) return shown;
        row = nextUsable(kOrder, row, t);
    }
    return std::nullopt;
}

FileTexts guardFileTexts(FileKind kind, char const *title, char const *defaultPath, int patternCount,
                         char const *const *patterns, char const *description) {
    guard(title, kInvalidTitle);
    guard(defaultPath, kInvalidDefaultPath);
    guard(description, kInvalidFilterDescription);
    if (!patterns) patternCount = 0;
    FileTexts t;
    t.kind = kind;
    for (int i = 0; i < patternCount; ++i) {
        if (refusedText(patterns[i])) {
            recordRefused(kInvalidFilterPattern);
            title = kInvalidFilterPattern;
            description = nullptr;
            t.patterns.clear();
            break;
        }
        t.patterns.push_back(str(patterns[i]));
    }
    t.title = str(title);
    t.defaultPath = str(defaultPath);
    // A default path naming an existing folder opens that folder, in every
    // dialog: the programs that split the path into folder and file name
    // (zenity, and yad's folder dialog, Tk's save and open) would open its
    // parent with the folder's name as the file name or the one chosen.
    if (!t.defaultPath.empty() && t.defaultPath.back() != '/' && isExistingDirectory(t.defaultPath))
        t.defaultPath += '/';
    t.description = str(description);
    return t;
}

char *fallbackQuery(std::string const &title) { return gulvex_inputBox(orNull(title), nullptr, nullptr); }

std::string askThroughInputBox(std::string const &title, char const *promptText, std::string const &defaultPath) {
    // The folder of the default path (all of it when it ends in a slash)
    // is where the user is asked from; a relative answer is taken there.
    std::string folder = defaultPath.substr(0, defaultPath.rfind('/') + 1);
    if (!folder.empty() && folder[0] != '/') folder = workingDirectory() + "/" + folder;
    std::string const prompt = promptText + (folder.empty() ? workingDirectory() : folder);
    // The input box's own answer buffer; what it holds now is the caller's
    // earlier answer, which this call must not lose.
    char *const inputBuffer = gulvex_inputBox(nullptr, nullptr, nullptr);
    std::string saved;
    if (inputBuffer) saved.assign(inputBuffer, ::strnlen(inputBuffer, kInputResultSize - 1));
    char const *typed = gulvex_inputBox(orNull(title), prompt.c_str(), "");
    std::string answer = str(typed);
    if (!answer.empty() && answer[0] != '/' && !folder.empty()) answer = folder + answer;
    if (inputBuffer) copyCut(inputBuffer, kInputResultSize, saved);
    return answer;
}

}  // namespace gvx
