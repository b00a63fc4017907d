// The input box: its backend order, the pure builders of each backend
// family's command line, and the prompt on the process's own terminal.
#pragma once

#include <cstddef>
#include <string>

namespace gvx::input {

// The 1024-byte input result buffer, process-wide.
inline constexpr std::size_t kResultSize = 1024;
extern char resultBuffer[kResultSize];

// The caller's three texts after the quote guard.  A null default input asks
// for a password.
struct Texts {
    char const *title = nullptr;
    char const *message = nullptr;
    char const *defaultInput = nullptr;
    bool password() const { return defaultInput == nullptr; }
};

// Where the terminal and curses commands leave their answers.
struct AnswerFiles {
    std::string file;   // the error stream of the box, or the prompt's flagged line
    std::string file0;  // the flagged line of a curses box in a terminal window
};

// ---- desktop tools (desktop_builders.cpp) ----

std::string appleScriptCommand(Texts const &t, bool osx109);
std::string kdialogCommand(Texts const &t, bool attach);

enum class ZenityTool { Zenity, Matedialog, Qarma };
// `attach` is the probe answer for the tool (zenity: version class 4 or
// more; qarma: any), already combined with SSH_TTY and xprop.
std::string zenityFamilyCommand(Texts const &t, ZenityTool tool, bool attach, bool silent);
std::string yadCommand(Texts const &t, bool silent);
// `tool` is "gxmessage" or "gmessage".
std::string xmessageFamilyCommand(Texts const &t, char const *tool);

struct Python2Probes {
    std::string interpreter;
    bool darwin = false;
    bool terminalRunning = false;
};
std::string python3Command(Texts const &t, std::string const &interpreter);
std::string python2Command(Texts const &t, Python2Probes const &p);

// ---- dialog programs and terminals (terminal_builders.cpp) ----

enum class BoxTool { Gdialog, Xdialog, Dialog, Whiptail };
struct BoxPlace {
    BoxTool tool = BoxTool::Dialog;
    // Empty: the process's own terminal; else the prefix that runs a quoted
    // script in a new terminal window.
    std::string terminalPrefix;
    std::string dialogName = "dialog";  // dialog's name in a terminal window
    bool insecure = false;              // dialog newer than 0.9b
};
std::string boxCommand(Texts const &t, BoxPlace const &place, AnswerFiles const &files);

// The basic prompt in a new terminal window.
std::string terminalWindowCommand(Texts const &t, std::string const &terminalPrefix, bool showTitle,
                                  AnswerFiles const &files);

// ---- the prompt on the process's own terminal (own_terminal.cpp) ----

// Prints the prompt, reads one line from standard input into the result
// buffer and returns it, or null.
char *ownTerminalPrompt(Texts const &t);

// ---- the order (input_box.cpp) ----

// Shows the console warning through the message box (once per process is
// the callers' business).
void showConsoleWarning();

}  // namespace gvx::input
