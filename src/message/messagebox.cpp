// gulvex_messageBox: the backend order, first usable row wins.
#include "message/messagebox.hpp"

#include "backends/applescript.hpp"
#include "backends/curses.hpp"
#include "backends/kdialog.hpp"
#include "backends/notifiers.hpp"
#include "backends/tkinter.hpp"
#include "backends/xmessage.hpp"
#include "backends/yad.hpp"
#include "backends/zenity.hpp"
#include "core/call.hpp"
#include "core/console.hpp"
#include "core/errors.hpp"
#include "core/outcome.hpp"
#include "core/dispatch.hpp"
#include "core/tempfiles.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "probe/answers.hpp"
#include "probe/probes.hpp"

namespace gvx {

// Shows a message box through the first backend that applies and returns its answer as a number.
// The caller's C strings are gathered into a Box, which is matched against an ordered table of
// rows, each pairing a condition with the builder of a shell command. The chosen command prints
// its answer as text, which is then mapped to 0, 1 or 2; the last row has no command and prompts
// on the process's own terminal instead. A query title stops after the choice of row, so no box is
// shown.
Box Box::from(char const *title, char const *message, char const *dialogType, char const *iconType,
              int defaultButton) {
    Box box;
    box.title = str(title);
    box.message = str(message);
    box.icon = str(iconType);
    box.defaultButton = defaultButton;
    // The four names are compared in turn; a type that matches none of them leaves kind at the
    // value a new Box starts with.
    if (equals(dialogType, "ok")) box.kind = BoxKind::Ok;
    else if (equals(dialogType, "okcancel")) box.kind = BoxKind::OkCancel;
    else if (equals(dialogType, "yesno")) box.kind = BoxKind::YesNo;
    else if (equals(dialogType, "yesnocancel")) box.kind = BoxKind::YesNoCancel;
    return box;
}

// Turns the text a backend printed into the call's result: 1 for Yes or Ok, 2 for the No of a
// yesnocancel box, 0 for the rest. The comparison is exact, so an empty answer or unexpected text
// also gives 0.
int messageBoxAnswer(std::string const &answer, BoxKind kind) {
    std::string a = answer;
    // The curses menus print a success digit followed by the chosen entry, and both entries
    // succeed, so the digit alone can't tell them apart: "1No" becomes "2" and returns 2, "1Yes"
    // becomes "1" and returns 1. A cancelled menu starts with "0", matches neither and returns 0.
    if (kind == BoxKind::YesNoCancel) {
        if (a == "1Yes") a = "1";
        else if (a == "1No") a = "2";
    }
    if (a == "1") return 1;
    if (a == "2") return 2;
    return 0;
}

namespace {

// The tkinter rows stand above these four tools in kOrder, so their conditions ask this first to
// give way: with both gmessage and tkinter installed, the tkinter row declines and the gmessage
// row is reached. Plain xmessage is not in the test, so tkinter goes before it.
bool noXmessageRelative() {
    return !gxmessagePresent() && !gmessagePresent() && !gdialogPresent() && !xdialogPresent();
}

// Shared by the zenity, matedialog and qarma rows, which differ here only in the program they
// pass.
std::string zenityFamilyBox(Box const &box, ZenityProgram program) {
    ZenityFacts facts = zenityFacts(program);
    // Must be set before zenityBox runs, which adds --icon-name only when this is true.
    facts.iconName = zenityShowsIconName();
    return zenityBox(box, facts);
}

// A plain "ok" box shown as a notification: the notification's texts.
NotifyTexts asNotification(Box const &box) { return {box.title, box.message, box.icon}; }
// A notification brings back no choice, so a box that asks something can't use it. While a
// terminal is running the notification rows decline too, which leaves a plain box to the prompt of
// the last row.
bool plainOkOutsideTerminal(Box const &box) { return box.kind == BoxKind::Ok && !isTerminalRunning(); }

// What only the message box's rows differ in.
struct BoxRowDetail {
    // Stays false unless a row sets it using with({true}), as both basicinput rows do.
    bool consoleWarning = false;  // a console backend: the console warning comes first (once)
};

using Row = Backend<Box, BoxRowDetail>;

// gvx_shellementaryPresent belongs to the zenity family's condition but
// never answers yes, so it has no row of its own.
Row const kOrder[] = {
    Row::command("applescript", Row::when<osascriptPresent>,
                 [](Box const &b) { return appleScriptBox(b, isOsxVersionBetter109() != 0); })
        .cancelling(kOsascriptCancels),
    Row::command("kdialog", Row::when<gvx_kdialogPresent>,
                 [](Box const &b) { return onKdialogsDisplay(kdialogBox(b, kdialogCanAttach())); })
        .cancelling(kKdialogCancels),
    Row::command("zenity", Row::when<gvx_zenityPresent>,
                 [](Box const &b) { return zenityFamilyBox(b, ZenityProgram::Zenity); })
        .withInput(zenityBoxInput)
        .cancelling(kZenityCancels),
    Row::command("matedialog", Row::when<gvx_matedialogPresent>,
                 [](Box const &b) { return zenityFamilyBox(b, ZenityProgram::Matedialog); })
        .withInput(zenityBoxInput)
        .cancelling(kZenityCancels),
    Row::command("qarma", Row::when<gvx_qarmaPresent>,
                 [](Box const &b) { return zenityFamilyBox(b, ZenityProgram::Qarma); })
        .withInput(zenityBoxInput)
        .cancelling(kZenityCancels),
    Row::command("yad", Row::when<gvx_yadPresent>, [](Box const &b) { return yadBox(b, gulvex_silent != 0); })
        .withInput(yadBoxInput)
        .cancelling(kYadBoxCancels),
    Row::command("python3-tkinter", [](Box const &) { return noXmessageRelative() && tkinter3Present(); },
                 [](Box const &b) { return python3Box(b, python3Interpreter()); })
        .cancelling(kTkinterCancels),
    Row::command("python2-tkinter", [](Box const &) { return noXmessageRelative() && tkinter2Present(); },
                 [](Box const &b) { return python2Box(b, python2Facts()); })
        .cancelling(kTkinterCancels),
    Row::command("gxmessage", Row::when<gxmessagePresent>, [](Box const &b) { return xmessageBox(b, "gxmessage"); })
        .cancelling(kXmessageBoxCancels),
    Row::command("gmessage", Row::when<gmessagePresent>, [](Box const &b) { return xmessageBox(b, "gmessage"); })
        .cancelling(kXmessageBoxCancels),
    Row::command("xmessage", [](Box const &) { return !gdialogPresent() && !xdialogPresent() && xmessagePresent(); },
                 [](Box const &b) { return xmessageBox(b, "xmessage"); })
        .cancelling(kXmessageBoxCancels),
    Row::command("gdialog", Row::when<gdialogPresent>,
                 [](Box const &b) { return cursesBox(b, cursesPlace(CursesProgram::Gdialog)); })
        .viaAnswerFiles()
        .cancelling(kCursesCancels),
    Row::command("xdialog", Row::when<xdialogPresent>,
                 [](Box const &b) { return cursesBox(b, cursesPlace(CursesProgram::Xdialog)); })
        .viaAnswerFiles()
        .cancelling(kCursesCancels),
    Row::command("dialog", [](Box const &) { return dialogCommand() && terminalAtHand(); },
                 [](Box const &b) { return cursesBox(b, cursesPlace(CursesProgram::Dialog)); })
        .viaAnswerFiles()
        .cancelling(kCursesCancels)
        .inTerminal(),
    Row::command("whiptail", [](Box const &) { return whiptailPresent() && terminalAtHand(); },
                 [](Box const &b) { return cursesBox(b, cursesPlace(CursesProgram::Whiptail)); })
        .viaAnswerFiles()
        .cancelling(kCursesCancels)
        .inTerminal(),
    Row::command("basicinput", [](Box const &) { return !isTerminalRunning() && terminalCommand(); },
                 [](Box const &b) { return terminalWindowBox(b, terminalCommand(), answerFile(), statusFile()); })
        .viaAnswerFiles()
        .cancelling(kPromptBoxCancels)
        .inTerminal()
        .with({true}),
    // A notification stands in for a plain "ok" box only.
    Row::command("python-dbus", [](Box const &b) { return plainOkOutsideTerminal(b) && pythonDbusPresent(); },
                 [](Box const &b) { return pythonDbusNotify(asNotification(b), dbusPythonInterpreter()); }),
    Row::command("perl-dbus",
                 [](Box const &b) { return plainOkOutsideTerminal(b) && perlDbus() == PerlDbus::Works; },
                 [](Box const &b) { return perlDbusNotify(asNotification(b)); }),
    Row::command("notifysend", [](Box const &b) { return plainOkOutsideTerminal(b) && notifysendPresent(); },
                 [](Box const &b) { return notifySend(asNotification(b)); }),
    Row::ownTerminal("basicinput", [](Box const &) { return true; }).inTerminal().with({true}),
};

}  // namespace

}  // namespace gvx

// Returns the box's answer, or for a query title 1 or 0 from answerQuery.
static int messageBoxCall(char const *aTitle, char const *aMessage, char const *aDialogType,
                                 char const *aIconType, int aDefaultButton) {
    using namespace gvx;
    guard(aTitle, kInvalidTitle);
    guard(aMessage, kInvalidMessage);
    Box box = Box::from(aTitle, aMessage, aDialogType, aIconType, aDefaultButton);

    Row const &row = *firstUsable(kOrder, box);  // the last row is always usable
    // Tested after the row is chosen, because the query reports on that row, and before the
    // console warning is taken, so a query doesn't use it up.
    if (isQuery(aTitle)) return answerQuery(row) ? 1 : 0;
    // The && order matters: the warning is taken only when the chosen row can show it. The flag
    // has to be in the box before consoleBox or the row's command builder reads it.
    box.consoleWarning = row.detail.consoleWarning && takeConsoleWarning();
    if (row.runs == Runs::OwnTerminal) {
        // There is no early return here: without a console, consoleBox prints nothing and returns
        // 0, so the error is recorded first and the result is still "no answer".
        if (!consoleAtHand()) recordNoBackend();
        return consoleBox(box);
    }
    LastLine const out = runRow(row, box, 1024);
    // A command that never started has no answer to interpret.
    if (!out.started) return 0;
    return messageBoxAnswer(out.text, box.kind);
}

extern "C" int gulvex_messageBox(char const *aTitle, char const *aMessage, char const *aDialogType,
                                 char const *aIconType, int aDefaultButton) {
    // Declared before the record, so it is destroyed after it: the call's record is closed while
    // other calls are still held off.
    gvx::OneCallAtATime const oneCall;
    gvx::DialogCall const record;
    // Kept in a variable because the cancel check below needs it while the record is still open.
    int const answer = messageBoxCall(aTitle, aMessage, aDialogType, aIconType, aDefaultButton);
    // The No of a yes/no box is an answer; every other 0 is no answer.
    if (answer == 0 && !gvx::isQuery(aTitle) && !gvx::equals(aDialogType, "yesno")) gvx::recordCancelled();
    return answer;
}
