// Command lines of the dialog programs (gdialog, Xdialog), the curses
// programs (dialog, whiptail; in the process's terminal or in a new terminal
// window) and the basic prompt in a new terminal window.
//
// The programs write the typed text on their error stream, which goes to
// the answer file; the flag and the file's content are then printed as one
// line with printf, so the shell neither splits, globs nor unescapes the
// typed text.  A script run in a terminal window is single-quoted as a whole
// (shellSq), caller texts inside it double-quoted (shellDq).
#include "core/quoting.hpp"
#include "core/text.hpp"
#include "input/input_box.hpp"

namespace gvx::input {
namespace {

bool startsWithDash(char const *text) { return text != nullptr && text[0] == '-'; }

std::string dq(char const *text) { return "\"" + shellDq(text) + "\""; }

bool isCurses(BoxTool tool) { return tool == BoxTool::Dialog || tool == BoxTool::Whiptail; }

// Both programs take an argument beginning with "-" for an option: dialog
// reads the argument after "--" as text, whiptail every argument after it.
bool endOfOptionsBeforeMessage(Texts const &t, BoxTool tool) {
    if (tool == BoxTool::Dialog) return startsWithDash(t.message);
    if (tool == BoxTool::Whiptail) return startsWithDash(t.message) || startsWithDash(t.defaultInput);
    return false;
}

std::string flagAndAnswer(std::string const &file) {
    return ") 2>" + file + ";\t\tif [ $? = 0 ];then gulvexBool=1;else gulvexBool=0;fi;\t\tgulvexRes=$(cat " + file +
           ");printf \"%s%s\\n\" \"$gulvexBool\" \"$gulvexRes\"";
}

}  // namespace

// (dialog --title "T" --backtitle "tab: move focus (sometimes nothing, no blink nor star, is shown in text field)"
//   --no-collapse --insecure --passwordbox "Password?" 10 60 >/dev/tty ) 2>DIR/gulvex.txt;		if [ $? = 0 ];then gulvexBool=1;
//   else gulvexBool=0;fi;		gulvexRes=$(cat DIR/gulvex.txt);printf "%s%s\n" "$gulvexBool" "$gulvexRes"; clear >/dev/tty
// In a terminal window:
// xterm ... -e bash -c '(dialog --title "T" --backtitle "tab: move focus" --inputbox "Name?" 10 60 "Ann" >/dev/tty )
//   2>DIR/gulvex.txt;...;printf "%s%s\n" "$gulvexBool" "$gulvexRes" >DIR/gulvex0.txt';cat DIR/gulvex0.txt
// gdialog: (gdialog --title "T" --inputbox "Name?" 10 60 "Ann" ) 2>DIR/gulvex.txt;...;printf ... (no backtitle,
// and --inputbox also in password mode).
std::string boxCommand(Texts const &t, BoxPlace const &place, AnswerFiles const &files) {
    bool const curses = isCurses(place.tool);
    bool const window = curses && !place.terminalPrefix.empty();
    std::string s = "(";
    switch (place.tool) {
    case BoxTool::Gdialog: s += "gdialog "; break;
    case BoxTool::Xdialog: s += "Xdialog "; break;
    case BoxTool::Dialog: s += (window ? place.dialogName : std::string("dialog")) + " "; break;
    case BoxTool::Whiptail: s += "whiptail "; break;
    }
    if (!isEmpty(t.title)) s += "--title " + dq(t.title) + " ";
    if (curses) {
        s += "--backtitle \"tab: move focus";
        if (t.password()) s += " (sometimes nothing, no blink nor star, is shown in text field)";
        s += "\" ";
    }
    // dialog turns each tab of a text into a single space unless told not to.
    if (place.tool == BoxTool::Dialog) s += "--no-collapse ";
    if (!t.password() || place.tool == BoxTool::Gdialog) s += "--inputbox";
    else if (place.tool == BoxTool::Dialog && place.insecure) s += "--insecure --passwordbox";
    else s += "--passwordbox";
    s += endOfOptionsBeforeMessage(t, place.tool) ? " -- \"" : " \"";
    s += shellDq(t.message);
    s += "\" 10 60 ";
    if (!isEmpty(t.defaultInput)) {
        if (place.tool == BoxTool::Dialog && startsWithDash(t.defaultInput)) s += "-- ";
        s += dq(t.defaultInput) + " ";
    }
    if (!curses) return s + flagAndAnswer(files.file);
    s += ">/dev/tty " + flagAndAnswer(files.file);
    if (!window) return s + "; clear >/dev/tty";
    return place.terminalPrefix + "'" + shellSq(s + " >" + files.file0) + "';cat " + files.file0;
}

// xterm ... -e bash -c 'printf "%s\n" "T";echo;printf "%s\n" "Name?";read -r -s -p "(esc+enter to cancel): " ANSWER
//   && printf "1%s\n" "$ANSWER" >DIR/gulvex.txt';cat DIR/gulvex.txt 2>/dev/null
// (-s in password mode only; the title line unless the console is forced).
// Nothing is written when the input ends or the window is closed, which
// reads as cancelled; -r keeps typed backslashes.  The file is printed as it
// is (an escape typed in the prompt reaches the library, which refuses the
// answer).
std::string terminalWindowCommand(Texts const &t, std::string const &terminalPrefix, bool showTitle,
                                  AnswerFiles const &files) {
    std::string s;
    if (showTitle && !isEmpty(t.title)) s += "printf \"%s\\n\" " + dq(t.title) + ";echo;";
    s += "printf \"%s\\n\" " + dq(t.message) + ";read -r ";
    if (t.password()) s += "-s ";
    s += "-p \"(esc+enter to cancel): \" ANSWER && printf \"1%s\\n\" \"$ANSWER\" >" + files.file;
    return terminalPrefix + "'" + shellSq(s) + "';cat " + files.file + " 2>/dev/null";
}

}  // namespace gvx::input
