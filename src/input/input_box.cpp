// gulvex_inputBox: the backend order and the reading of the flagged line
// every command prints.
#include "input/input_box.hpp"

#include "backends/applescript.hpp"
#include "backends/curses.hpp"
#include "backends/kdialog.hpp"
#include "backends/tkinter.hpp"
#include "backends/xmessage.hpp"
#include "backends/yad.hpp"
#include "backends/zenity.hpp"
#include "core/call.hpp"
#include "core/errors.hpp"
#include "core/outcome.hpp"
#include "core/console.hpp"
#include "core/dispatch.hpp"
#include "core/tempfiles.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "probe/answers.hpp"
#include "probe/probes.hpp"

#include <cstring>

namespace gvx::input {

thread_local char resultBuffer[kResultSize];

void showConsoleWarning() {
    ConsoleWarning const warning = consoleWarning();
    gulvex_messageBox(warning.title.c_str(), warning.text.c_str(), "ok", "warning", 0);
}

namespace {

// What only the input box's rows differ in.
struct InputRowDetail {
    bool escapeCancels = false;  // a terminal window: an escape typed in it cancels
    bool consoleWarning = false;  // a console backend: the console warning comes first (once)
};

using Row = Backend<Texts, InputRowDetail>;

std::string cursesInputIn(Texts const &t, CursesProgram program) {
    CursesPlace place = cursesPlace(program);
    if (program == CursesProgram::Dialog) place.insecure = isDialogVersionBetter09b() != 0;
    return cursesInput(t, place);
}

// The backend order, first usable row wins; no usable row: the console
// warning, and null.
Row const kOrder[] = {
    Row::command("applescript", Row::when<osascriptPresent>,
                 [](Texts const &t) { return appleInput(t, isOsxVersionBetter109() != 0); })
        .cancelling(kOsascriptCancels),
    Row::command("kdialog", Row::when<gvx_kdialogPresent>,
                 [](Texts const &t) { return onKdialogsDisplay(kdialogInput(t, kdialogCanAttach())); })
        .cancelling(kKdialogCancels),
    Row::command("zenity", Row::when<gvx_zenityPresent>,
                 [](Texts const &t) { return zenityEntry(t, zenityFacts(ZenityProgram::Zenity)); })
        .cancelling(kZenityCancels),
    Row::command("matedialog", Row::when<gvx_matedialogPresent>,
                 [](Texts const &t) { return zenityEntry(t, zenityFacts(ZenityProgram::Matedialog)); })
        .cancelling(kZenityCancels),
    Row::command("qarma", [](Texts const &) { return gvx_shellementaryPresent() || gvx_qarmaPresent(); },
                 [](Texts const &t) { return zenityEntry(t, zenityFacts(ZenityProgram::Qarma)); })
        .cancelling(kZenityCancels),
    Row::command("yad", Row::when<gvx_yadPresent>, [](Texts const &t) { return yadInput(t, gulvex_silent != 0); })
        .cancelling(kYadCancels),
    Row::command("gxmessage", Row::when<gxmessagePresent>,
                 [](Texts const &t) { return xmessageInput(t, "gxmessage"); })
        .cancelling(kXmessageInputCancels),
    Row::command("gmessage", Row::when<gmessagePresent>, [](Texts const &t) { return xmessageInput(t, "gmessage"); })
        .cancelling(kXmessageInputCancels),
    Row::command("gdialog", Row::when<gdialogPresent>,
                 [](Texts const &t) { return cursesInputIn(t, CursesProgram::Gdialog); })
        .viaAnswerFiles()
        .cancelling(kCursesCancels),
    Row::command("xdialog", Row::when<xdialogPresent>,
                 [](Texts const &t) { return cursesInputIn(t, CursesProgram::Xdialog); })
        .viaAnswerFiles()
        .cancelling(kCursesCancels),
    Row::command("python3-tkinter", Row::when<tkinter3Present>,
                 [](Texts const &t) { return python3Input(t, python3Interpreter()); })
        .cancelling(kTkinterCancels),
    Row::command("python2-tkinter", Row::when<tkinter2Present>,
                 [](Texts const &t) { return python2Input(t, python2Facts()); })
        .cancelling(kTkinterCancels),
    Row::command("dialog", [](Texts const &) { return dialogCommand() != nullptr && terminalAtHand(); },
                 [](Texts const &t) { return cursesInputIn(t, CursesProgram::Dialog); })
        .viaAnswerFiles()
        .cancelling(kCursesCancels)
        .inTerminal(),
    Row::command("whiptail", [](Texts const &) { return whiptailPresent() && terminalAtHand(); },
                 [](Texts const &t) { return cursesInputIn(t, CursesProgram::Whiptail); })
        .viaAnswerFiles()
        .cancelling(kCursesCancels)
        .inTerminal(),
    Row::command("basicinput", [](Texts const &) { return !isTerminalRunning() && terminalCommand() != nullptr; },
                 [](Texts const &t) {
                     return terminalWindowInput(t, terminalCommand(), !gulvex_forceConsole, answerFile(), statusFile());
                 })
        .viaAnswerFiles()
        .cancelling(kPromptInputCancels)
        .inTerminal()
        .with({true, true}),
    // The prompt needs a terminal to ask on.
    Row::ownTerminal("basicinput", [](Texts const &) { return consoleAtHand(); })
        .inTerminal()
        .with({false, true}),
};

// Runs the row's command and leaves its flagged last line in the result
// buffer; true when the command could be started.  A line that does not
// fit whole is refused: the buffer stays empty.  So is a last line that
// follows others: every row prints its flag and the answer as one line, so
// earlier lines mean an answer holding a line break, whose last line is
// not what was typed (and may even start with a flag of its own).
bool runInto(Row const &row, Texts const &t) {
    // One byte more than the buffer, so that a line filling the buffer
    // exactly is read in one piece and a longer one is recognised.
    LastLine const line = runRow(row, t, kResultSize + 1);
    if (!line.started) return false;
    if (line.cut || line.afterLines || !copyWhole(resultBuffer, kResultSize, line.text)) resultBuffer[0] = '\0';
    return true;
}

char *flaggedAnswer() { return resultBuffer[0] == '1' ? resultBuffer + 1 : nullptr; }

char *inputBox(Texts t) {
    resultBuffer[0] = '\0';
    guard(t.title, kInvalidTitle);
    guard(t.message, kInvalidMessage);
    guard(t.defaultInput, kInvalidDefaultInput);
    bool const query = isQuery(t.title);

    Row const *row = firstUsable(kOrder, t);
    if (!row) {
        // A query shows nothing, not even the warning, and never waits.
        recordNoBackend();
        if (query) {
            setResponse("no_solution");
            return nullptr;
        }
        if (takeConsoleWarningEvenIfForced()) showConsoleWarning();
        return nullptr;
    }
    if (query) return answerQuery(*row) ? GULVEX_QUERY_MARKER : nullptr;
    if (row->detail.consoleWarning && takeConsoleWarning()) showConsoleWarning();
    if (row->runs == Runs::OwnTerminal) return ownTerminalPrompt(t);
    if (!runInto(*row, t)) return nullptr;
    if (row->detail.escapeCancels && std::strchr(resultBuffer, '\x1b')) return nullptr;
    return flaggedAnswer();
}

}  // namespace
}  // namespace gvx::input

static char *inputBoxCall(char const *aTitle, char const *aMessage, char const *aDefaultInput) {
    using namespace gvx::input;
    if (!aTitle && !aMessage && !aDefaultInput) return resultBuffer;
    return inputBox({aTitle, aMessage, aDefaultInput});
}

extern "C" char *gulvex_inputBox(char const *aTitle, char const *aMessage, char const *aDefaultInput) {
    gvx::OneCallAtATime const oneCall;
    gvx::DialogCall const record;
    char *const answer = inputBoxCall(aTitle, aMessage, aDefaultInput);
    if (!answer && !gvx::isQuery(aTitle)) gvx::recordCancelled();
    return answer;
}
