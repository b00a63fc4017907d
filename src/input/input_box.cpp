// gulvex_inputBox: the backend order and the one runner that traces, runs,
// reads, wipes the answer files and turns the flagged line into the answer.
#include "input/input_box.hpp"

#include "core/console.hpp"
#include "core/frame.hpp"
#include "core/runner.hpp"
#include "core/tempfiles.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"

#include <cstdlib>
#include <cstring>

namespace gvx::input {

char resultBuffer[kResultSize];

void showConsoleWarning() { gulvex_messageBox(kConsoleWarningTitle, gulvex_needs, "ok", "warning", 0); }

namespace {

bool sshSession() { return std::getenv("SSH_TTY") != nullptr; }

AnswerFiles answerFiles() { return {answerFile(), answerFile0()}; }

// What a row does once chosen.
enum class Kind {
    Command,         // run the built command, read its flagged last line
    TerminalWindow,  // the same, and an escape typed in the window cancels
    OwnTerminal,     // no command: the prompt on the process's terminal
    NothingUsable,   // no command: the warning, then null
};

struct Row {
    char const *word;  // the query word
    bool marker;       // a query answers the marker (else null)
    Kind kind;
    bool (*usable)();
    std::string (*build)(Texts const &);  // Command and TerminalWindow rows
};

BoxPlace cursesPlace(BoxTool tool) {
    BoxPlace place;
    place.tool = tool;
    if (tool == BoxTool::Gdialog || tool == BoxTool::Xdialog) return place;
    if (!isTerminalRunning()) place.terminalPrefix = str(terminalCommand());
    if (tool == BoxTool::Dialog) {
        place.dialogName = str(dialogCommand());
        place.insecure = isDialogVersionBetter09b() != 0;
    }
    return place;
}

// The backend order, first usable row wins.
Row const kOrder[] = {
    {"applescript", true, Kind::Command, [] { return osascriptPresent() != 0; },
     [](Texts const &t) { return appleScriptCommand(t, isOsxVersionBetter109() != 0); }},
    {"kdialog", true, Kind::Command, [] { return gvx_kdialogPresent() != 0; },
     [](Texts const &t) { return kdialogCommand(t, gvx_kdialogPresent() == 2 && gvx_xpropPresent()); }},
    {"zenity", true, Kind::Command, [] { return gvx_zenityPresent() != 0; },
     [](Texts const &t) {
         bool const attach = gvx_zenity3Present() >= 4 && !sshSession() && gvx_xpropPresent();
         return zenityFamilyCommand(t, ZenityTool::Zenity, attach, gulvex_silent != 0);
     }},
    {"matedialog", true, Kind::Command, [] { return gvx_matedialogPresent() != 0; },
     [](Texts const &t) { return zenityFamilyCommand(t, ZenityTool::Matedialog, false, gulvex_silent != 0); }},
    {"qarma", true, Kind::Command, [] { return gvx_shellementaryPresent() || gvx_qarmaPresent(); },
     [](Texts const &t) {
         bool const attach = !sshSession() && gvx_xpropPresent();
         return zenityFamilyCommand(t, ZenityTool::Qarma, attach, gulvex_silent != 0);
     }},
    {"yad", true, Kind::Command, [] { return gvx_yadPresent() != 0; },
     [](Texts const &t) { return yadCommand(t, gulvex_silent != 0); }},
    {"gxmessage", true, Kind::Command, [] { return gxmessagePresent() != 0; },
     [](Texts const &t) { return xmessageFamilyCommand(t, "gxmessage"); }},
    {"gmessage", true, Kind::Command, [] { return gmessagePresent() != 0; },
     [](Texts const &t) { return xmessageFamilyCommand(t, "gmessage"); }},
    {"gdialog", true, Kind::Command, [] { return gdialogPresent() != 0; },
     [](Texts const &t) { return boxCommand(t, cursesPlace(BoxTool::Gdialog), answerFiles()); }},
    {"xdialog", true, Kind::Command, [] { return xdialogPresent() != 0; },
     [](Texts const &t) { return boxCommand(t, cursesPlace(BoxTool::Xdialog), answerFiles()); }},
    {"python3-tkinter", true, Kind::Command, [] { return tkinter3Present() != 0; },
     [](Texts const &t) { return python3Command(t, gPython3Name); }},
    {"python2-tkinter", true, Kind::Command, [] { return tkinter2Present() != 0; },
     [](Texts const &t) {
         return python2Command(t, {gPython2Name, gvx_isDarwin() != 0, isTerminalRunning() != 0});
     }},
    {"dialog", false, Kind::Command, [] { return dialogCommand() != nullptr && terminalAtHand(); },
     [](Texts const &t) { return boxCommand(t, cursesPlace(BoxTool::Dialog), answerFiles()); }},
    {"whiptail", false, Kind::Command, [] { return whiptailPresent() && terminalAtHand(); },
     [](Texts const &t) { return boxCommand(t, cursesPlace(BoxTool::Whiptail), answerFiles()); }},
    {"basicinput", false, Kind::TerminalWindow, [] { return !isTerminalRunning() && terminalCommand() != nullptr; },
     [](Texts const &t) {
         if (!consoleWarningShown && !gulvex_forceConsole) {
             consoleWarningShown = 1;
             showConsoleWarning();
         }
         return terminalWindowCommand(t, terminalCommand(), !gulvex_forceConsole, answerFiles());
     }},
    // The prompt needs a terminal to ask on.
    {"basicinput", false, Kind::OwnTerminal, [] { return consoleAtHand(); },
     nullptr},
    {"no_solution", false, Kind::NothingUsable, [] { return true; }, nullptr},
};

// Runs a command and leaves its flagged last line in the result buffer.
// A line that does not fit whole is refused: the buffer stays empty.
bool runInto(std::string const &command) {
    // One byte more than the buffer, so that a line filling the buffer
    // exactly is read in one piece and a longer one is recognised.
    // Wiped before as well: whatever stands at the answer paths (a link
    // included) is removed, so the command creates its own files.
    wipeAnswerFiles();
    LastLine const line = runForLastLine(command, kResultSize + 1);
    wipeAnswerFiles();
    if (!line.started) return false;
    if (line.cut || !copyWhole(resultBuffer, kResultSize, line.text)) resultBuffer[0] = '\0';
    return true;
}

char *flaggedAnswer() { return resultBuffer[0] == '1' ? resultBuffer + 1 : nullptr; }

char *inputBox(Texts t) {
    resultBuffer[0] = '\0';
    guard(t.title, kInvalidTitle);
    guard(t.message, kInvalidMessage);
    guard(t.defaultInput, kInvalidDefaultInput);
    bool const query = isQuery(t.title);

    for (Row const &row : kOrder) {
        if (!row.usable()) continue;
        if (row.kind == Kind::NothingUsable) {
            if (!consoleWarningShown) {
                consoleWarningShown = 1;
                showConsoleWarning();
            }
            if (query) setResponse(row.word);
            return nullptr;
        }
        if (query) {
            setResponse(row.word);
            return row.marker ? GULVEX_QUERY_MARKER : nullptr;
        }
        if (row.kind == Kind::OwnTerminal) return ownTerminalPrompt(t);
        if (!runInto(row.build(t))) return nullptr;
        if (row.kind == Kind::TerminalWindow && std::strchr(resultBuffer, '\x1b')) return nullptr;
        return flaggedAnswer();
    }
    return nullptr;
}

}  // namespace
}  // namespace gvx::input

extern "C" char *gulvex_inputBox(char const *aTitle, char const *aMessage, char const *aDefaultInput) {
    using namespace gvx::input;
    if (!aTitle && !aMessage && !aDefaultInput) return resultBuffer;
    return inputBox({aTitle, aMessage, aDefaultInput});
}
