// The message box: its texts, the command builders of every backend family
// and the reading of the answer.  The builders are pure: they get the texts
// and the probe answers they need and return the whole command line.
#pragma once

#include <string>

namespace gvx {

enum class BoxKind { Ok, OkCancel, YesNo, YesNoCancel, Other };

// One call's arguments after the quote guard.  Null texts read as empty;
// `kind` is Other for a null or unknown dialog type.
struct Box {
    std::string title;
    std::string message;
    std::string icon;
    BoxKind kind = BoxKind::Other;
    int defaultButton = 0;

    static Box from(char const *title, char const *message, char const *dialogType, char const *iconType,
                    int defaultButton);
    bool asks() const { return kind == BoxKind::OkCancel || kind == BoxKind::YesNo || kind == BoxKind::YesNoCancel; }
};

// Turns the last line a command printed into the result: 1, 2 or 0
// ("1Yes" and "1No" of a yesnocancel menu read as 1 and 2).
int messageBoxAnswer(std::string const &answer, BoxKind kind);

// --- desktop tools (message_desktop.cpp) ---
std::string appleScriptBox(Box const &box, bool osx109OrLater);
std::string kdialogBox(Box const &box, bool attach);

struct ZenityTool {
    char const *program = "zenity";  // "zenity", "matedialog" or "qarma"
    bool attach = false;             // add the window-attach option
    bool iconName = false;           // add --icon-name (--icon on zenity 4)
    bool zenity4 = false;            // zenity 4 or later
    bool silent = true;              // gulvex_silent
};
std::string zenityBox(Box const &box, ZenityTool const &tool);
std::string yadBox(Box const &box, bool silent);
std::string python3Box(Box const &box, std::string const &interpreter);

struct Python2Context {
    std::string interpreter;
    bool darwin = false;
    bool terminal = false;  // standard output is a terminal
};
std::string python2Box(Box const &box, Python2Context const &context);
std::string xmessageBox(Box const &box, char const *program);

// --- terminal, console and notification backends (message_terminal.cpp) ---
enum class CursesTool { Gdialog, Xdialog, Dialog, Whiptail };
struct CursesContext {
    CursesTool tool = CursesTool::Dialog;
    std::string program;         // dialog's name ("dialog", "/opt/local/bin/dialog")
    std::string terminalPrefix;  // empty: the current terminal
    std::string answerFile;
    std::string answerFile0;
};
std::string cursesBox(Box const &box, CursesContext const &context);

struct BasicInputContext {
    std::string terminalPrefix;
    bool showWarning = false;  // the console warning opens the script
    std::string answerFile;
};
std::string basicInputBox(Box const &box, BasicInputContext const &context);

std::string pythonDbusBox(Box const &box, std::string const &interpreter);
std::string perlDbusBox(Box const &box);
std::string notifySendBox(Box const &box);

// Row 13: the prompt on the process's own terminal.  Prints the console
// warning first when `showWarning`; the end of input answers 0.
int consoleBox(Box const &box, bool showWarning);

}  // namespace gvx
