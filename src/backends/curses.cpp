#include "backends/curses.hpp"

#include "backends/zenity.hpp"
#include "core/call.hpp"
#include "core/quoting.hpp"
#include "core/tempfiles.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"

#include <algorithm>
#include <cstdlib>

namespace gvx {
namespace {

// Put before every script that writes an answer file: the shell then
// creates the file exclusively and never writes through whatever stands at
// its path (the library has removed it before the line runs).
constexpr char kExclusive[] = "set -C;";

// A new terminal window keeps the exit status of the line it runs: the
// line writes its program's status ($x) into the status file as its last
// step, and the line that opened the window prints what the window left in
// `answer` (removing it with `remove`) and ends with the terminal's own
// status, which tells a terminal that could not start or open its display.
// The answer's cat and rm stay silent: their complaint about a missing
// file would hide the terminal's last error line.
std::string windowStatusWritten(std::string const &statusFile) { return ";echo $x >" + statusFile; }
std::string afterWindow(std::string const &answer, bool remove) {
    return ";t=$?;cat " + answer + " 2>/dev/null;" + (remove ? "rm -f " + answer + ";" : std::string()) + "exit $t";
}
// A shell prompt's line in a new terminal window: the prompt runs in a
// subshell, whose status (0 once its answer is written) goes into the status
// file.
std::string promptInWindow(std::string const &terminalPrefix, std::string const &prompt, std::string const &answer,
                           std::string const &statusFile, bool removeAnswer) {
    return terminalPrefix + "'" + shellSq(kExclusive + std::string("(") + prompt + ");x=$?" +
                                          windowStatusWritten(statusFile)) +
           "'" + afterWindow(answer, removeAnswer);
}


bool isCurses(CursesProgram program) { return program == CursesProgram::Dialog || program == CursesProgram::Whiptail; }

bool startsWithDash(char const *text) { return text != nullptr && text[0] == '-'; }

// dialog looks for some of its options in every argument before it reads
// any box, "--" or an option's value before it or not: --help and --version
// (it prints and exits with 0, which reads as a confirmed answer), --stdout,
// --stderr, --keep-tite, --input-fd, --output-fd and more; "--" itself as an
// option's value ends the options there.  A text that is spelt like one of
// its options ("--" and letters, digits or "-", up to an "=") gets a leading
// blank, so that it shows as text.
bool spelledLikeDialogsOption(std::string const &text) {
    if (text.compare(0, 2, "--") != 0) return false;
    std::size_t const end = std::min(text.find('='), text.size());
    for (std::size_t i = 2; i < end; ++i) {
        char const c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    return true;
}
std::string notDialogsWord(std::string const &text) { return spelledLikeDialogsOption(text) ? " " + text : text; }

// gdialog hands the menu's text to zenity as the argument after --column,
// where GTK reads its own options (--display, --class, --gtk-module, "--")
// before zenity sees it: a text starting with "-" gets a leading blank
// there.  Its other texts go over joined to their option ("--text=...").
std::string gdialogMenuText(std::string const &text) { return !text.empty() && text[0] == '-' ? " " + text : text; }
// Xdialog is a GTK program: GTK reads its options (--display, --class,
// --gtk-module, --sync and more) wherever they stand, so its texts get the
// same blank.
std::string textFor(CursesProgram program, std::string const &text) {
    return program == CursesProgram::Dialog || program == CursesProgram::Xdialog ? notDialogsWord(text) : text;
}

// dialog takes the exit code of each ending from DIALOG_OK, DIALOG_CANCEL,
// DIALOG_ESC, DIALOG_EXTRA, DIALOG_HELP, DIALOG_ITEM_HELP, DIALOG_ERROR and
// DIALOG_TIMEOUT when they are set (an exported DIALOG_CANCEL=0 turns No
// into Yes), common options for every box from DIALOGOPTS ("--timeout 1"
// with DIALOG_TIMEOUT=0 answers Yes by itself, "--stdout" sends the typed
// text to the screen instead of the answer file), and with DIALOG_TTY=1
// takes a redirected standard output for "--stdout".  Xdialog is made to
// be called as dialog is and gets the same list; gdialog runs zenity, which
// reads zenity's.  They are unset before the line, so that a new terminal
// window inherits the cleared environment too.  DIALOGRC stays: its file
// holds the user's colours and key bindings, no exit codes and no options.
constexpr char kDialogVariables[] =
    "unset DIALOG_OK DIALOG_CANCEL DIALOG_ESC DIALOG_EXTRA DIALOG_HELP DIALOG_ITEM_HELP DIALOG_ERROR DIALOG_TIMEOUT "
    "DIALOGOPTS DIALOG_TTY;";
std::string ownVariablesUnset(CursesProgram program) {
    switch (program) {
    case CursesProgram::Gdialog: return kZenityEndingVariables;
    case CursesProgram::Xdialog:
    case CursesProgram::Dialog: return kDialogVariables;
    case CursesProgram::Whiptail: return "";
    }
    return "";
}

// The program's name at the head of the box.
std::string programName(CursesPlace const &place, std::string const &dialogName) {
    switch (place.program) {
    case CursesProgram::Gdialog: return "gdialog";
    case CursesProgram::Xdialog: return "Xdialog";
    case CursesProgram::Dialog: return dialogName;
    case CursesProgram::Whiptail: return "whiptail";
    }
    return dialogName;
}

}  // namespace

CursesPlace cursesPlace(CursesProgram program) {
    CursesPlace place;
    place.program = program;
    if (program == CursesProgram::Dialog) place.dialogName = str(dialogCommand());
    if (isCurses(program) && !isTerminalRunning()) place.terminalPrefix = str(terminalCommand());
    place.answerFile = answerFile();
    place.answerFile0 = answerFile0();
    place.statusFile = statusFile();
    return place;
}

// ---- message box ----

// In a new terminal window the box runs inside the single-quoted script and
// its answer and its status come back through the answer folder:
// xterm ... -e bash -c '(dialog ... 10 60 >/dev/tty) 2>&1;x=$?;if [ $x = 0 ];then<lf><tab>echo 1<lf>else<lf>
//   <tab>echo 0<lf>fi >DIR/gulvex.txt;echo $x >DIR/gulvex-status.txt';t=$?;cat DIR/gulvex.txt 2>/dev/null;
//   rm -f DIR/gulvex.txt;exit $t
// A yesnocancel box is a menu of "Yes" and "No" whose choice goes to the
// error stream, caught in the answer file and printed after the status:
// "1Yes", "1No" or "0".  An "okcancel" box relabels the yes/no buttons
// (dialog: --yes-label "Ok" --no-label "Cancel"; whiptail: --yes-button
// "Ok" --no-button "Cancel").
std::string cursesBox(Box const &box, CursesPlace const &place) {
    bool const curses = isCurses(place.program);
    bool const window = curses && !place.terminalPrefix.empty();
    std::string const unset = ownVariablesUnset(place.program);
    std::string s = "(" + programName(place, place.dialogName) + " ";
    if (!box.title.empty()) s += "--title \"" + shellDq(textFor(place.program, box.title)) + "\" ";
    if (curses && box.asks()) s += "--backtitle \"tab: move focus\" ";
    if (box.asks() && box.defaultButton == 0) s += "--defaultno ";
    // dialog turns each tab of a text into a single space unless told not to.
    if (place.program == CursesProgram::Dialog) s += "--no-collapse ";
    switch (box.kind) {
    case BoxKind::OkCancel:
        // whiptail refuses dialog's label options and has names of its own.
        if (place.program == CursesProgram::Whiptail) s += "--yes-button \"Ok\" --no-button \"Cancel\" --yesno ";
        else s += "--yes-label \"Ok\" --no-label \"Cancel\" --yesno ";
        break;
    case BoxKind::YesNo: s += "--yesno "; break;
    case BoxKind::YesNoCancel: s += "--menu "; break;
    default: s += "--msgbox ";
    }
    // whiptail takes a text starting with "-" for an option unless the
    // options are ended first.
    if (place.program == CursesProgram::Whiptail && !box.message.empty() && box.message[0] == '-') s += "-- ";
    std::string const message = place.program == CursesProgram::Gdialog && box.kind == BoxKind::YesNoCancel
                                    ? gdialogMenuText(box.message)
                                    : textFor(place.program, box.message);
    s += "\"" + shellDq(message) + "\" ";

    std::string const &file = place.answerFile;
    std::string tail;
    if (!curses) {
        if (box.kind != BoxKind::YesNoCancel)
            return unset + s + "10 60 ) 2>&1;x=$?;if [ $x = 0 ];then echo 1;else echo 0;fi;exit $x";
        return unset + kExclusive + s + "0 60 0 Yes \"\" No \"\") 2>" + file +
               ";x=$?;if [ $x = 0 ];then gulvexBool=1;else gulvexBool=0;fi;gulvexRes=$(cat " + file +
               ");echo $gulvexBool$gulvexRes;exit $x";
    }
    if (box.kind != BoxKind::YesNoCancel) {
        s += "10 60 >/dev/tty) 2>&1;";
        if (!window) return unset + s + "x=$?;if [ $x = 0 ];then echo 1;else echo 0;fi;clear >/dev/tty;exit $x";
        s += "x=$?;if [ $x = 0 ];then\n\techo 1\nelse\n\techo 0\nfi >" + file;
        tail = afterWindow(file, true);
    } else {
        s += "0 60 0 Yes \"\" No \"\" >/dev/tty ) 2>" + file + ";\t\t\t\t";
        if (!window)
            return unset + kExclusive + s + "x=$?;if [ $x = 0 ];then gulvexBool=1;else gulvexBool=0;fi;\t\t\t\tgulvexRes=$(cat " +
                   file + ");echo $gulvexBool$gulvexRes; clear >/dev/tty;exit $x";
        s += "x=$?;if [ $x = 0 ];then gulvexBool=1;else gulvexBool=0;fi;\t\t\t\tgulvexRes=$(cat " + file +
             ");echo $gulvexBool$gulvexRes";
        s += " >" + place.answerFile0;
        tail = afterWindow(place.answerFile0, false);
    }
    return unset + place.terminalPrefix + "'" + shellSq(kExclusive + s + windowStatusWritten(place.statusFile)) + "'" +
           tail;
}

// ---- input box ----

namespace {

// Both programs take an argument beginning with "-" for an option: dialog
// reads the argument after "--" as text, whiptail every argument after it.
bool endOfOptionsBeforeMessage(input::Texts const &t, CursesProgram program) {
    if (program == CursesProgram::Dialog) return startsWithDash(t.message);
    if (program == CursesProgram::Whiptail) return startsWithDash(t.message) || startsWithDash(t.defaultInput);
    return false;
}

// The typed text goes to the error stream, caught in the answer file; the
// flag and the file's content are then printed as one line with printf, so
// the shell neither splits, globs nor unescapes the typed text.  The
// program's status is kept in x, for the line to end with (exit $x) or, in
// a new terminal window, to write into the status file.
std::string flagAndAnswer(std::string const &file) {
    return ") 2>" + file + ";\t\tx=$?;if [ $x = 0 ];then gulvexBool=1;else gulvexBool=0;fi;\t\tgulvexRes=$(cat " +
           file + ");printf \"%s%s\\n\" \"$gulvexBool\" \"$gulvexRes\"";
}

}  // namespace

// In a terminal window:
// xterm ... -e bash -c '(dialog --title "T" --backtitle "tab: move focus" --inputbox "Name?" 10 60 "Ann" >/dev/tty )
//   2>DIR/gulvex.txt;...;printf "%s%s\n" "$gulvexBool" "$gulvexRes" >DIR/gulvex0.txt;echo $x >DIR/gulvex-status.txt';
//   t=$?;cat DIR/gulvex0.txt 2>/dev/null;exit $t
// Password mode: --passwordbox (--insecure --passwordbox for a newer
// dialog) with a longer help line.  gdialog: (gdialog --title "T" --inputbox
// "Name?" 10 60 "Ann" ) 2>DIR/gulvex.txt;...;printf ... (no help line, and
// --inputbox also in password mode).  In this process's terminal dialog is
// called by its plain name.
std::string cursesInput(input::Texts const &t, CursesPlace const &place) {
    bool const curses = isCurses(place.program);
    bool const window = curses && !place.terminalPrefix.empty();
    std::string const unset = ownVariablesUnset(place.program);
    std::string s = "(" + programName(place, window ? place.dialogName : std::string("dialog")) + " ";
    if (!isEmpty(t.title)) s += "--title " + shellQuoted(textFor(place.program, t.title)) + " ";
    if (curses) {
        s += "--backtitle \"tab: move focus";
        if (t.password()) s += " (sometimes nothing, no blink nor star, is shown in text field)";
        s += "\" ";
    }
    // dialog turns each tab of a text into a single space unless told not to.
    if (place.program == CursesProgram::Dialog) s += "--no-collapse ";
    if (!t.password() || place.program == CursesProgram::Gdialog) s += "--inputbox";
    else if (place.program == CursesProgram::Dialog && place.insecure) s += "--insecure --passwordbox";
    else s += "--passwordbox";
    s += endOfOptionsBeforeMessage(t, place.program) ? " -- \"" : " \"";
    s += shellDq(textFor(place.program, str(t.message)));
    s += "\" 10 60 ";
    if (!isEmpty(t.defaultInput)) {
        if (place.program == CursesProgram::Dialog && startsWithDash(t.defaultInput)) s += "-- ";
        s += shellQuoted(textFor(place.program, t.defaultInput)) + " ";
    }
    if (!curses) return unset + kExclusive + s + flagAndAnswer(place.answerFile) + ";exit $x";
    s += ">/dev/tty " + flagAndAnswer(place.answerFile);
    if (!window) return unset + kExclusive + s + "; clear >/dev/tty;exit $x";
    return unset + place.terminalPrefix + "'" +
           shellSq(kExclusive + s + " >" + place.answerFile0 + windowStatusWritten(place.statusFile)) + "'" +
           afterWindow(place.answerFile0, false);
}

// ---- colour chooser ----

// Xdialog prints its answer on the error stream.
std::string xdialogColor(ColorCall const &c) {
    std::string s = kDialogVariables + std::string("Xdialog --colorsel \"") + shellDq(notDialogsWord(c.title)) +
                    "\" 0 60 ";
    s += std::to_string(c.start.rgb[0]) + " " + std::to_string(c.start.rgb[1]) + " " + std::to_string(c.start.rgb[2]);
    s += " 2>&1";
    return s;
}

// ---- file dialogs ----

CursesSelection cursesSelection() {
    CursesSelection p;
    if (xdialogPresent() == 1) p.variant = CursesVariant::Xdialog;
    else if (isTerminalRunning() == 1) p.variant = CursesVariant::DialogHere;
    else p.variant = CursesVariant::DialogNewWindow;
    p.helpLine = xdialogPresent() != 1 && gdialogPresent() != 1;
    if (p.variant == CursesVariant::Xdialog) return p;
    if (char const *name = dialogCommand()) p.dialogName = name;
    if (p.variant == CursesVariant::DialogNewWindow) {
        p.terminalPrefix = str(terminalCommand());
        p.home = str(std::getenv("HOME"));
        p.answerFile = answerFile();
        p.statusFile = statusFile();
    }
    return p;
}

namespace {

// The start path of the selection.  A relative path that begins with "-"
// gets "./" so that dialog does not read it as an option.
std::string cursesStartPath(FileKind kind, FileTexts const &t, CursesSelection const &p) {
    std::string const &path = t.defaultPath;
    if (path.empty()) {
        if (p.variant != CursesVariant::DialogNewWindow) return "./";
        // The new window starts in this process's working directory, so
        // "./" is the choice when HOME is unknown.
        if (p.home.empty()) return "./";
        return p.home.back() == '/' ? p.home : p.home + "/";
    }
    std::string const dotSlash = path[0] == '-' || (kind != FileKind::Folder && path.find('/') == std::string::npos)
                                     ? "./"
                                     : "";
    if (kind == FileKind::Folder) return dotSlash + path + (path.back() == '/' ? "" : "/");
    return dotSlash + path;
}

}  // namespace

std::string cursesFileSelection(FileKind kind, FileTexts const &t, CursesSelection const &p) {
    bool const newWindow = p.variant == CursesVariant::DialogNewWindow;
    // In a new window the inner line sits inside the single quotes of the
    // terminal's script, so caller texts are quoted twice.
    auto escape = [&](std::string const &text) { return newWindow ? shellSq(shellDq(text)) : shellDq(text); };
    std::string out = kDialogVariables;
    switch (p.variant) {
    case CursesVariant::Xdialog: out += "(Xdialog "; break;
    case CursesVariant::DialogHere: out += "(" + p.dialogName + " "; break;
    case CursesVariant::DialogNewWindow: out += p.terminalPrefix + "'" + kExclusive + "(" + p.dialogName + " "; break;
    }
    if (!t.title.empty()) out += "--title \"" + escape(notDialogsWord(t.title)) + "\" ";
    if (p.helpLine)
        out += "--backtitle \"tab: focus | /: populate | spacebar: fill text field | ok: TEXT FIELD ONLY\" ";
    out += kind == FileKind::Folder ? "--dselect \"" : "--fselect \"";
    out += escape(cursesStartPath(kind, t, p));
    switch (p.variant) {
    case CursesVariant::Xdialog: out += "\" 0 60 ) 2>&1 "; break;
    case CursesVariant::DialogHere: out += "\" 0 60  >/dev/tty) 2>&1 ;x=$?; clear >/dev/tty;exit $x"; break;
    case CursesVariant::DialogNewWindow:
        out += "\" 0 60  >/dev/tty) 2>" + p.answerFile + ";x=$?" + windowStatusWritten(p.statusFile) + "'" +
               afterWindow(p.answerFile, true);
        break;
    }
    return out;
}

// ---- the shell prompt in a new terminal window ----

namespace {

// Reads key presses until one of `letters` (any case) arrives and prints it;
// prints nothing when the input ends first.  The byte read is followed by
// "x" so that a line break stays visible and an empty read means the end.
std::string readLetter(char const *letters) {
    return std::string("answer=$(while c=$(head -c 1;echo x);[ \"$c\" != x ];do printf \"%s\\n\" \"${c%x}\" | "
                       "grep -i \"[") +
           letters + "]\" && break;done);";
}

}  // namespace

// The end of input answers 0.  Caller texts are printed with printf: echo
// would take a leading "-n" for its option.  The prompt runs in a subshell,
// whose status (0 once its answer is written) the window's line writes into
// the status file.
std::string terminalWindowBox(Box const &box, std::string const &terminalPrefix, std::string const &answerFile,
                              std::string const &statusFile) {
    std::string s;
    if (box.consoleWarning) {
        ConsoleWarning const warning = consoleWarning();
        s += "echo \"" + shellDq(warning.title) + "\";echo \"" + shellDq(warning.text) + "\";echo;echo;";
    }
    if (!box.title.empty()) s += "printf \"%s\\n\" \"" + shellDq(box.title) + "\";echo;";
    if (!box.message.empty()) s += "printf \"%s\\n\" \"" + shellDq(box.message) + "\"; ";
    switch (box.kind) {
    case BoxKind::YesNo:
        s += "echo -n \"y/n: \"; stty sane -echo;" + readLetter("ny") +
             "if echo \"$answer\" | grep -iq \"^y\";then\n\techo 1\nelse\n\techo 0\nfi";
        break;
    case BoxKind::OkCancel:
        s += "echo -n \"[O]kay/[C]ancel: \"; stty sane -echo;" + readLetter("oc") +
             "if echo \"$answer\" | grep -iq \"^o\";then\n\techo 1\nelse\n\techo 0\nfi";
        break;
    case BoxKind::YesNoCancel:
        s += "echo -n \"[Y]es/[N]o/[C]ancel: \"; stty sane -echo;" + readLetter("nyc") +
             "if echo \"$answer\" | grep -iq \"^y\";then\n\techo 1\n"
             "elif echo \"$answer\" | grep -iq \"^n\";then\n\techo 2\n"
             "else\n\techo 0\nfi";
        break;
    default:
        s += "echo -n \"press enter to continue \"; stty sane -echo;"
             "answer=$(head -c 1;echo x);if [ \"$answer\" != x ];then echo 1;else echo 0;fi";
    }
    s += " >" + answerFile;
    return promptInWindow(terminalPrefix, s, answerFile, statusFile, true);
}

// (-s in password mode only; the title line unless the console is forced).
// Nothing is written when the input ends or the window is closed, which
// reads as cancelled; -r keeps typed backslashes and an empty IFS the blanks
// at both ends of the line (a password may begin or end with one).  bash's
// read gives up after $TMOUT seconds, a limit hardened profiles export for
// idle logins, which would cancel a prompt the user is still reading: the
// variable goes first (it is never readonly in a fresh bash).  The file is
// printed as it is (an escape typed in the prompt reaches the library, which
// refuses the answer).  The prompt runs in a subshell, whose status (read's
// 1 at the end of input) the window's line writes into the status file.
std::string terminalWindowInput(input::Texts const &t, std::string const &terminalPrefix, bool showTitle,
                                std::string const &answerFile, std::string const &statusFile) {
    std::string s = "unset TMOUT;";
    if (showTitle && !isEmpty(t.title)) s += "printf \"%s\\n\" " + shellQuoted(t.title) + ";echo;";
    s += "printf \"%s\\n\" " + shellQuoted(t.message) + ";IFS= read -r ";
    if (t.password()) s += "-s ";
    s += "-p \"(esc+enter to cancel): \" ANSWER && printf \"1%s\\n\" \"$ANSWER\" >" + answerFile;
    return promptInWindow(terminalPrefix, s, answerFile, statusFile, false);
}

}  // namespace gvx
