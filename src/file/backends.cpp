/*
 * Chooses a file dialog's backend and gathers what its command builder has to know. The same
 * probes decide whether a row applies, which word answers a query and what the builder is given,
 * so a change in one of these places usually needs its match in the others. guardFileTexts turns
 * the caller's pointers into strings before a builder sees them. When no row applies the input box
 * is left, and askThroughInputBox borrows its buffer for one question.
 */
#include "file/backends.hpp"

#include "core/frame.hpp"
#include "core/tempfiles.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace gvx {
namespace {

bool isSet(char const *variable) { return std::getenv(variable) != nullptr; }

char const *zenityFamilyProgram() {
    if (gvx_zenityPresent()) return "zenity";
    if (gvx_matedialogPresent()) return "matedialog";
    return "qarma";
}

// The order matters: Xdialog wins even inside a terminal, and a new window is opened only when
// neither Xdialog nor a running terminal is there.
CursesVariant cursesVariant() {
    if (xdialogPresent() == 1) return CursesVariant::Xdialog;
    if (isTerminalRunning() == 1) return CursesVariant::DialogHere;
    return CursesVariant::DialogNewWindow;
}

// The working directory however long it is; "." when it cannot be had (it
// was removed, or a part of it may not be read).
std::string workingDirectory() {
    std::vector<char> buffer(1024);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only ERANGE means that the buffer was too small. It doubles from 1024 bytes, the last
        // try is made with 2 MiB, and a path too long even for that gives ".".
        if (errno != ERANGE || buffer.size() > (1u << 20)) return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// The pointer belongs to `text` and is good only while that string lives unchanged.
char const *orNull(std::string const &text) { return text.empty() ? nullptr : text.c_str(); }

// The size of the input box's answer buffer (gulvex_inputBox).
constexpr std::size_t kInputResultSize = 1024;

}  // namespace

bool appleScriptApplies() { return osascriptPresent() == 1; }
bool kdialogApplies() { return gvx_kdialogPresent() != 0; }
bool zenityFamilyApplies() {
    return gvx_zenityPresent() || gvx_matedialogPresent() || gvx_shellementaryPresent() || gvx_qarmaPresent();
}
bool yadApplies() { return gvx_yadPresent() != 0; }
bool python3Applies() { return tkinter3Present() == 1; }
bool python2Applies() { return tkinter2Present() == 1; }
bool python3UnlessXdialog() { return xdialogPresent() == 0 && tkinter3Present() == 1; }
bool python2UnlessXdialog() { return xdialogPresent() == 0 && tkinter2Present() == 1; }
// Without Xdialog two things are needed: a dialog program, and a terminal to show it in, either
// the running one or one that can be opened.
bool cursesApplies() {
    if (xdialogPresent() == 1) return true;
    return dialogCommand() != nullptr && (isTerminalRunning() == 1 || terminalCommand() != nullptr);
}

FileBackend chooseBackend(std::initializer_list<BackendRow> rows) {
    // The loop stops at the first yes, so the probes of later rows are not run and the order of
    // the rows is the order of preference.
    for (BackendRow const &row : rows)
        if (row.applies()) return row.backend;
    return FileBackend::InputBox;
}

char *answerQuery(FileBackend backend) {
    switch (backend) {
    case FileBackend::AppleScript: setResponse("applescript"); break;
    case FileBackend::Kdialog: setResponse("kdialog"); break;
    case FileBackend::ZenityFamily: setResponse(zenityFamilyProgram()); break;
    case FileBackend::Yad: setResponse("yad"); break;
    case FileBackend::Python3: setResponse("python3-tkinter"); break;
    case FileBackend::Python2: setResponse("python2-tkinter"); break;
    case FileBackend::Curses:
        if (cursesVariant() == CursesVariant::Xdialog) {
            setResponse("xdialog");
            break;
        }
        // The word is stored although null is returned, so the response text still tells this case
        // from a backend that was not found.
        setResponse("dialog");
        return nullptr;
    case FileBackend::InputBox: return nullptr;  // answered by the input box itself
    }
    return GULVEX_QUERY_MARKER;
}

AppleProbes appleProbes() { return AppleProbes{isOsxVersionBetter109() == 1}; }

KdialogProbes kdialogProbes() { return KdialogProbes{gvx_kdialogPresent() == 2 && gvx_xpropPresent() == 1}; }

ZenityProbes zenityProbes() {
    ZenityProbes p;
    p.program = zenityFamilyProgram();
    p.silent = gulvex_silent != 0;
    if (p.program == "zenity") {
        // zenity 4 ignores the attach option and --confirm-overwrite, with
        // a warning; its chooser asks before replacing a file by itself.
        bool const four = zenity4();
        p.attach = gvx_zenity3Present() > 3 && !four && !isSet("SSH_TTY") && gvx_xpropPresent() == 1;
        p.delayedAttach = true;
        p.confirmOverwrite = !four;
    } else if (p.program == "qarma") {
        // matedialog passes both branches and keeps the defaults of ZenityProbes.
        p.attach = !isSet("SSH_TTY") && gvx_xpropPresent() == 1;
    }
    return p;
}

PythonProbes python3Probes() { return PythonProbes{gPython3Name, false, false}; }

PythonProbes python2Probes() {
    bool const darwin = gvx_isDarwin() == 1;
    return PythonProbes{gPython2Name, darwin && isTerminalRunning() == 0, darwin};
}

CursesProbes cursesProbes() {
    CursesProbes p;
    p.variant = cursesVariant();
    p.helpLine = xdialogPresent() != 1 && gdialogPresent() != 1;
    if (p.variant == CursesVariant::Xdialog) return p;
    if (char const *name = dialogCommand()) p.dialogName = name;
    // Asked for only here because answerFile() makes the private folder and its watchdog; the
    // other variants should not cost that.
    if (p.variant == CursesVariant::DialogNewWindow) {
        p.terminalPrefix = str(terminalCommand());
        p.home = str(std::getenv("HOME"));
        p.answerFile = answerFile();
    }
    return p;
}

FileTexts guardFileTexts(char const *title, char const *defaultPath, int patternCount,
                         char const *const *patterns, char const *description) {
    guard(title, kInvalidTitle);
    guard(defaultPath, kInvalidDefaultPath);
    guard(description, kInvalidFilterDescription);
    // A null array counts as no patterns, whatever count came with it, so the loop never reads
    // through it.
    if (!patterns) patternCount = 0;
    FileTexts t;
    for (int i = 0; i < patternCount; ++i) {
        if (gvx_quoteDetected(patterns[i])) {
            title = kInvalidFilterPattern;
            description = nullptr;
            // Patterns stored before the rejected one go too: if the second of three is rejected,
            // the first is dropped and the third is never looked at.
            t.patterns.clear();
            break;
        }
        t.patterns.push_back(str(patterns[i]));
    }
    t.title = str(title);
    t.defaultPath = str(defaultPath);
    t.description = str(description);
    return t;
}

char *fallbackQuery(std::string const &title) { return gulvex_inputBox(orNull(title), nullptr, nullptr); }

std::string askThroughInputBox(std::string const &title, char const *promptText) {
    std::string const prompt = promptText + workingDirectory();
    // The input box's own answer buffer; what it holds now is the caller's
    // earlier answer, which this call must not lose.
    char *const inputBuffer = gulvex_inputBox(nullptr, nullptr, nullptr);
    std::string saved;
    // The length is capped at 1023, so the read stays inside the buffer even if no terminator is
    // found.
    if (inputBuffer) saved.assign(inputBuffer, ::strnlen(inputBuffer, kInputResultSize - 1));
    char const *typed = gulvex_inputBox(orNull(title), prompt.c_str(), "");
    // Copied before the buffer is restored: the typed text may lie in that same buffer, and the
    // next line would overwrite it.
    std::string answer = str(typed);
    if (inputBuffer) copyCut(inputBuffer, kInputResultSize, saved);
    return answer;
}

}  // namespace gvx
