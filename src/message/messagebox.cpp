// gulvex_messageBox: the backend order and the runner.  Each row names the
// probe answer that selects it, its query word and value, and the builder
// of its command line; the first usable row serves the call.
#include "message/messagebox.hpp"

#include "core/frame.hpp"
#include "core/runner.hpp"
#include "core/tempfiles.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"

#include <cstdlib>

namespace gvx {

Box Box::from(char const *title, char const *message, char const *dialogType, char const *iconType,
              int defaultButton) {
    Box box;
    box.title = str(title);
    box.message = str(message);
    box.icon = str(iconType);
    box.defaultButton = defaultButton;
    if (equals(dialogType, "ok")) box.kind = BoxKind::Ok;
    else if (equals(dialogType, "okcancel")) box.kind = BoxKind::OkCancel;
    else if (equals(dialogType, "yesno")) box.kind = BoxKind::YesNo;
    else if (equals(dialogType, "yesnocancel")) box.kind = BoxKind::YesNoCancel;
    return box;
}

int messageBoxAnswer(std::string const &answer, BoxKind kind) {
    std::string a = answer;
    if (kind == BoxKind::YesNoCancel) {
        if (a == "1Yes") a = "1";
        else if (a == "1No") a = "2";
    }
    if (a == "1") return 1;
    if (a == "2") return 2;
    return 0;
}

namespace {

bool sshSession() { return std::getenv("SSH_TTY") != nullptr; }

// The consoles show the warning once, the first time one of them is used.
bool takeConsoleWarning() {
    if (consoleWarningShown || gulvex_forceConsole) return false;
    consoleWarningShown = 1;
    return true;
}

bool noXmessageRelative() {
    return !gxmessagePresent() && !gmessagePresent() && !gdialogPresent() && !xdialogPresent();
}

std::string zenityFamily(Box const &box, char const *program) {
    ZenityTool tool;
    tool.program = program;
    std::string const name = program;
    // zenity 4 ignores the attach option, with a warning.
    if (name == "zenity") {
        tool.zenity4 = zenity4();
        tool.attach = gvx_zenity3Present() >= 4 && !tool.zenity4 && !sshSession() && gvx_xpropPresent();
    }
    else if (name == "qarma") tool.attach = !sshSession() && gvx_xpropPresent();
    tool.iconName = gvx_zenity3Present() >= 3 || (!gvx_zenityPresent() && gvx_qarmaPresent());
    tool.silent = gulvex_silent != 0;
    return zenityBox(box, tool);
}

std::string curses(Box const &box, CursesTool tool) {
    CursesContext context;
    context.tool = tool;
    if (tool == CursesTool::Dialog) context.program = dialogCommand();
    if ((tool == CursesTool::Dialog || tool == CursesTool::Whiptail) && !isTerminalRunning())
        context.terminalPrefix = terminalCommand();
    context.answerFile = answerFile();
    context.answerFile0 = answerFile0();
    return cursesBox(box, context);
}

struct Row {
    bool (*usable)(Box const &box);
    char const *word;  // left in gulvex_response in query mode
    int queryValue;
    std::string (*build)(Box const &box);  // null: the prompt on our own terminal
    bool answerFiles;                      // the command passes its answer through the answer files
};

// gvx_shellementaryPresent belongs to the zenity family's condition but
// never answers yes, so it has no row of its own.
Row const kRows[] = {
    {[](Box const &) { return osascriptPresent() != 0; }, "applescript", 1,
     [](Box const &b) { return appleScriptBox(b, isOsxVersionBetter109() != 0); }, false},
    {[](Box const &) { return gvx_kdialogPresent() != 0; }, "kdialog", 1,
     [](Box const &b) { return kdialogBox(b, gvx_kdialogPresent() == 2 && gvx_xpropPresent()); }, false},
    {[](Box const &) { return gvx_zenityPresent() != 0; }, "zenity", 1,
     [](Box const &b) { return zenityFamily(b, "zenity"); }, false},
    {[](Box const &) { return gvx_matedialogPresent() != 0; }, "matedialog", 1,
     [](Box const &b) { return zenityFamily(b, "matedialog"); }, false},
    {[](Box const &) { return gvx_qarmaPresent() != 0; }, "qarma", 1,
     [](Box const &b) { return zenityFamily(b, "qarma"); }, false},
    {[](Box const &) { return gvx_yadPresent() != 0; }, "yad", 1,
     [](Box const &b) { return yadBox(b, gulvex_silent != 0); }, false},
    {[](Box const &) { return noXmessageRelative() && tkinter3Present(); }, "python3-tkinter", 1,
     [](Box const &b) { return python3Box(b, gPython3Name); }, false},
    {[](Box const &) { return noXmessageRelative() && tkinter2Present(); }, "python2-tkinter", 1,
     [](Box const &b) {
         return python2Box(b, Python2Context{gPython2Name, gvx_isDarwin() != 0, isTerminalRunning() != 0});
     },
     false},
    {[](Box const &) { return gxmessagePresent() != 0; }, "gxmessage", 1,
     [](Box const &b) { return xmessageBox(b, "gxmessage"); }, false},
    {[](Box const &) { return gmessagePresent() != 0; }, "gmessage", 1,
     [](Box const &b) { return xmessageBox(b, "gmessage"); }, false},
    {[](Box const &) { return !gdialogPresent() && !xdialogPresent() && xmessagePresent(); }, "xmessage", 1,
     [](Box const &b) { return xmessageBox(b, "xmessage"); }, false},
    {[](Box const &) { return gdialogPresent() != 0; }, "gdialog", 1,
     [](Box const &b) { return curses(b, CursesTool::Gdialog); }, true},
    {[](Box const &) { return xdialogPresent() != 0; }, "xdialog", 1,
     [](Box const &b) { return curses(b, CursesTool::Xdialog); }, true},
    {[](Box const &) { return dialogCommand() && terminalAtHand(); }, "dialog", 0,
     [](Box const &b) { return curses(b, CursesTool::Dialog); }, true},
    {[](Box const &) { return whiptailPresent() && terminalAtHand(); }, "whiptail", 0,
     [](Box const &b) { return curses(b, CursesTool::Whiptail); }, true},
    {[](Box const &) { return !isTerminalRunning() && terminalCommand(); }, "basicinput", 0,
     [](Box const &b) {
         return basicInputBox(b, BasicInputContext{terminalCommand(), takeConsoleWarning(), answerFile()});
     },
     true},
    // A notification stands in for a plain "ok" box only.
    {[](Box const &b) { return b.kind == BoxKind::Ok && !isTerminalRunning() && pythonDbusPresent(); },
     "python-dbus", 1, [](Box const &b) { return pythonDbusBox(b, gPythonName); }, false},
    {[](Box const &b) { return b.kind == BoxKind::Ok && !isTerminalRunning() && perlDbusPresent() >= 2; },
     "perl-dbus", 1, [](Box const &b) { return perlDbusBox(b); }, false},
    {[](Box const &b) { return b.kind == BoxKind::Ok && !isTerminalRunning() && notifysendPresent(); },
     "notifysend", 1, [](Box const &b) { return notifySendBox(b); }, false},
    {[](Box const &) { return true; }, "basicinput", 0, nullptr, false},
};

}  // namespace

}  // namespace gvx

extern "C" int gulvex_messageBox(char const *aTitle, char const *aMessage, char const *aDialogType,
                                 char const *aIconType, int aDefaultButton) {
    using namespace gvx;
    guard(aTitle, kInvalidTitle);
    guard(aMessage, kInvalidMessage);
    Box const box = Box::from(aTitle, aMessage, aDialogType, aIconType, aDefaultButton);
    bool const query = isQuery(aTitle);

    for (Row const &row : kRows) {
        if (!row.usable(box)) continue;
        if (query) {
            setResponse(row.word);
            return row.queryValue;
        }
        if (!row.build) return consoleBox(box, takeConsoleWarning());
        // Whatever stands at the answer paths (a link included) is removed
        // first, so that the command creates its own files; once the answer
        // has been read, nothing of it stays behind.
        if (row.answerFiles) wipeAnswerFiles();
        LastLine const out = runForLastLine(row.build(box), 1024);
        if (row.answerFiles) wipeAnswerFiles();
        if (!out.started) return 0;
        return messageBoxAnswer(out.text, box.kind);
    }
    return 0;
}
