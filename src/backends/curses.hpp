// The dialog programs of the terminal and their graphic twins: gdialog,
// Xdialog, the curses programs dialog and whiptail (in this process's
// terminal or in a new terminal window), and the plain shell prompt in a new
// terminal window.  A script run in a new window is single-quoted as a whole
// (shellSq) with the caller texts double-quoted inside it (shellDq), and its
// answer comes back through the answer files.
#pragma once

#include "file/texts.hpp"
#include "input/color.hpp"
#include "input/input_box.hpp"
#include "core/outcome.hpp"
#include "message/messagebox.hpp"

#include <string>

namespace gvx {

// dialog, whiptail, Xdialog and gdialog exit with 1 for Cancel (and No)
// and with 255 for Escape or a closed window.  Their lines in this
// process's terminal or in a graphic window end with the program's status;
// in a new terminal window the line writes it into the status file.
inline constexpr CancelStatuses kCursesCancels{1, 255};
// The prompts in a new terminal window write the status of their prompt
// into the status file too: the input prompt's read ends with 1 at the end
// of input (Cancel); the box prompt has no status of its own for Cancel
// (its Cancel is an answer, "0"), so every status but 0 is a failure.
inline constexpr CancelStatuses kPromptInputCancels{1};
inline constexpr CancelStatuses kPromptBoxCancels{0};

enum class CursesProgram { Gdialog, Xdialog, Dialog, Whiptail };

// Where and how a box runs.
struct CursesPlace {
    CursesProgram program = CursesProgram::Dialog;
    std::string dialogName = "dialog";  // dialog's name ("dialog", "/opt/local/bin/dialog")
    // Empty: the process's own terminal; else the prefix that runs a quoted
    // script in a new terminal window (dialog and whiptail only).
    std::string terminalPrefix;
    bool insecure = false;  // dialog newer than 0.9b shows stars in its password box
    std::string answerFile;
    std::string answerFile0;
    std::string statusFile;  // a new window's line writes its program's status there
};
// The place from the probes; `insecure` is left false (only the input box
// asks dialog's version).
CursesPlace cursesPlace(CursesProgram program);

// ---- message box ----
// Every dialog, Xdialog and gdialog line starts with "unset" of the
// program's own exit-code and option variables (left out below).
// (dialog --title "Copy" --backtitle "tab: move focus" --defaultno --no-collapse --yesno "Go on?" 10 60 >/dev/tty) 2>&1;
//   x=$?;if [ $x = 0 ];then echo 1;else echo 0;fi;clear >/dev/tty;exit $x
std::string cursesBox(Box const &box, CursesPlace const &place);

// ---- input box ----
// (dialog --title "T" --backtitle "tab: move focus" --inputbox "Name?" 10 60 "Ann" >/dev/tty ) 2>DIR/gulvex.txt;
//   		x=$?;if [ $x = 0 ];then gulvexBool=1;else gulvexBool=0;fi;		gulvexRes=$(cat DIR/gulvex.txt);
//   printf "%s%s\n" "$gulvexBool" "$gulvexRes"; clear >/dev/tty;exit $x
std::string cursesInput(input::Texts const &t, CursesPlace const &place);

// ---- colour chooser (Xdialog) ----
// Xdialog --colorsel "Pick" 0 60 245 202 32 2>&1
std::string xdialogColor(ColorCall const &c);

// ---- file dialogs (Xdialog, or dialog here or in a new window) ----
enum class CursesVariant { Xdialog, DialogHere, DialogNewWindow };
struct CursesSelection {
    CursesVariant variant = CursesVariant::DialogHere;
    std::string terminalPrefix;  // new window only
    std::string dialogName = "dialog";
    bool helpLine = true;        // neither Xdialog nor gdialog usable
    std::string home;            // HOME, for a new window without default path
    std::string answerFile;      // carries the choice out of the new window
    std::string statusFile;      // and dialog's status
};
CursesSelection cursesSelection();
// (dialog --title "T" --backtitle "tab: focus | ..." --fselect "./a.txt" 0 60  >/dev/tty) 2>&1 ;x=$?; clear >/dev/tty;exit $x
std::string cursesFileSelection(FileKind kind, FileTexts const &t, CursesSelection const &s);

// ---- the shell prompt in a new terminal window ----
// xterm ... -e bash -c 'set -C;(printf "%s\n" "Copy";echo;printf "%s\n" "Go on?"; echo -n "y/n: "; stty sane -echo;
//   answer=$(...one accepted letter...);if echo "$answer" | grep -iq "^y";then<lf><tab>echo 1<lf>else<lf>
//   <tab>echo 0<lf>fi >DIR/gulvex.txt);x=$?;echo $x >DIR/gulvex-status.txt';t=$?;cat DIR/gulvex.txt 2>/dev/null;
//   rm -f DIR/gulvex.txt;exit $t
// (the console warning first when the box says so)
std::string terminalWindowBox(Box const &box, std::string const &terminalPrefix, std::string const &answerFile,
                              std::string const &statusFile);
// xterm ... -e bash -c 'set -C;(unset TMOUT;printf "%s\n" "T";echo;printf "%s\n" "Name?";
//   IFS= read -r -s -p "(esc+enter to cancel): " ANSWER && printf "1%s\n" "$ANSWER" >DIR/gulvex.txt);x=$?;
//   echo $x >DIR/gulvex-status.txt';t=$?;cat DIR/gulvex.txt 2>/dev/null;exit $t
std::string terminalWindowInput(input::Texts const &t, std::string const &terminalPrefix, bool showTitle,
                                std::string const &answerFile, std::string const &statusFile);

}  // namespace gvx
