// Message-box command lines of the desktop tools: AppleScript, kdialog, the
// zenity family, yad, python tkinter and the xmessage family.
#include "message/messagebox.hpp"

#include "core/interpreters.hpp"
#include "core/markup.hpp"
#include "core/quoting.hpp"
#include "core/text.hpp"
#include "probe/probes.hpp"

namespace gvx {
namespace {

// "dialog-" names of the icon themes; an unknown icon type reads as info.
std::string themeIcon(std::string const &icon) {
    if (icon == "question" || icon == "error" || icon == "warning") return icon;
    return "information";
}

std::string tkIcon(std::string const &icon) {
    if (icon == "question" || icon == "error" || icon == "warning") return icon;
    return "info";
}

// A text given to zenity or yad as --text: Pango markup with backslash
// sequences, so both are escaped before the shell quoting.
std::string gtkText(std::string const &text) { return shellDq(doubleBackslashes(pangoEscape(text.c_str()))); }

}  // namespace

// osascript  -e 'try' -e 'set {vButton} to {button returned} of ( display dialog "Go on?" with title "Copy"
//   with icon note buttons {"No", "Yes"} default button "No" cancel button "No")' -e 'if vButton is "Yes" then'
//   -e 'return 1' -e 'else if vButton is "OK" then' -e 'return 1' -e 'else if vButton is "No" then' -e 'return 2'
//   -e 'else' -e 'return 0' -e 'end if' -e 'on error number -128' -e '0' -e 'end try'
// (before 10.9 the script runs inside tell application "System Events" ... end tell)
std::string appleScriptBox(Box const &box, bool osx109OrLater) {
    std::string c = "osascript ";
    if (!osx109OrLater) c += " -e 'tell application \"System Events\"' -e 'Activate'";
    c += " -e 'try' -e 'set {vButton} to {button returned} of ( display dialog \"";
    c += appleArg(box.message.c_str());
    c += "\" ";
    if (!box.title.empty()) c += "with title \"" + appleArg(box.title.c_str()) + "\" ";
    c += "with icon ";
    c += box.icon == "error" ? "stop " : box.icon == "warning" ? "caution " : "note ";
    switch (box.kind) {
    case BoxKind::OkCancel:
        if (box.defaultButton == 0) c += "default button \"Cancel\" ";
        break;
    case BoxKind::YesNo:
        c += "buttons {\"No\", \"Yes\"} ";
        c += box.defaultButton ? "default button \"Yes\" " : "default button \"No\" ";
        c += "cancel button \"No\"";
        break;
    case BoxKind::YesNoCancel: {
        static char const *const kDefault[] = {"default button \"Cancel\" ", "default button \"Yes\" ",
                                               "default button \"No\" "};
        c += "buttons {\"No\", \"Yes\", \"Cancel\"} ";
        if (box.defaultButton >= 0 && box.defaultButton <= 2) c += kDefault[box.defaultButton];
        c += "cancel button \"Cancel\"";
        break;
    }
    default:
        c += "buttons {\"OK\"} default button \"OK\" ";
    }
    c += ")' ";
    c += "-e 'if vButton is \"Yes\" then' -e 'return 1' -e 'else if vButton is \"OK\" then' -e 'return 1' "
         "-e 'else if vButton is \"No\" then' -e 'return 2' -e 'else' -e 'return 0' -e 'end if' ";
    c += "-e 'on error number -128' ";
    c += "-e '0' ";
    c += "-e 'end try'";
    if (!osx109OrLater) c += " -e 'end tell'";
    return c;
}

// kdialog $(...attach...) --warningyesno "Disk full" --yes-label Ok --no-label Cancel --title "Copy";
//   if [ $? = 0 ];then echo 1;else echo 0;fi
// kdialog reads backslash sequences and HTML-looking text in the message,
// which kdialogPlain and doubleBackslashes neutralise.
std::string kdialogBox(Box const &box, bool attach) {
    std::string c = "kdialog";
    if (attach) c += attachOption(false);
    c += " --";
    if (box.asks()) {
        if (box.icon == "warning" || box.icon == "error") c += "warning";
        c += box.kind == BoxKind::YesNoCancel ? "yesnocancel" : "yesno";
    } else {
        c += box.icon == "error" ? "error" : box.icon == "warning" ? "sorry" : "msgbox";
    }
    c += " \"" + shellDq(doubleBackslashes(kdialogPlain(box.message))) + "\"";
    if (box.kind == BoxKind::OkCancel) c += " --yes-label Ok --no-label Cancel";
    if (!box.title.empty()) c += " --title \"" + shellDq(box.title) + "\"";
    if (box.kind == BoxKind::YesNoCancel)
        c += "; x=$? ;if [ $x = 0 ] ;then echo 1;elif [ $x = 1 ] ;then echo 2;else echo 0;fi";
    else
        c += ";if [ $? = 0 ];then echo 1;else echo 0;fi";
    return c;
}

// szAnswer=$(zenity $(sleep .01;...attach...) --question --title="Copy" --no-wrap --text="Go on?"
//   --icon-name=dialog-question 2>/dev/null );if [ $? = 0 ];then echo 1;else echo 0;fi
// A yesnocancel box is a headerless list of "Yes" and "No": Cancel exits 1.
std::string zenityBox(Box const &box, ZenityTool const &tool) {
    std::string const program = tool.program;
    std::string c = "szAnswer=$(" + program;
    if (tool.attach) c += attachOption(program == "zenity");
    c += " --";
    switch (box.kind) {
    case BoxKind::OkCancel: c += "question --ok-label=Ok --cancel-label=Cancel"; break;
    case BoxKind::YesNo: c += "question"; break;
    case BoxKind::YesNoCancel: c += "list --column \"\" --hide-header \"Yes\" \"No\""; break;
    default: c += box.icon == "error" ? "error" : box.icon == "warning" ? "warning" : "info";
    }
    c += " --title=\"" + shellDq(box.title) + "\"";
    if (box.kind != BoxKind::YesNoCancel) c += " --no-wrap";
    c += " --text=\"" + gtkText(box.message) + "\"";
    if (tool.iconName) c += " --icon-name=dialog-" + themeIcon(box.icon);
    if (tool.silent) c += " 2>/dev/null ";
    if (box.kind == BoxKind::YesNoCancel)
        c += ");if [ $? = 1 ];then echo 0;elif [ $szAnswer = \"No\" ];then echo 2;else echo 1;fi";
    else
        c += ");if [ $? = 0 ];then echo 1;else echo 0;fi";
    return c;
}

// szAnswer=$(yad --button=Yes:1 --button=No:0 --title="Copy" --text="Go on?" --image=dialog-question
//   2>/dev/null );echo $?
// yad exits with the number of the pressed button.
std::string yadBox(Box const &box, bool silent) {
    std::string c = "szAnswer=$(yad --";
    switch (box.kind) {
    case BoxKind::Ok: c += "button=Ok:1"; break;
    case BoxKind::OkCancel: c += "button=Ok:1 --button=Cancel:0"; break;
    case BoxKind::YesNo: c += "button=Yes:1 --button=No:0"; break;
    case BoxKind::YesNoCancel: c += "button=Yes:1 --button=No:2 --button=Cancel:0"; break;
    default: c += box.icon == "error" ? "error" : box.icon == "warning" ? "warning" : "info";
    }
    if (!box.title.empty()) c += " --title=\"" + shellDq(box.title) + "\"";
    if (!box.message.empty()) c += " --text=\"" + gtkText(box.message) + "\"";
    c += " --image=dialog-" + themeIcon(box.icon);
    if (silent) c += " 2>/dev/null ";
    c += ");echo $?";
    return c;
}

namespace {

// The call of a tkinter message box and the lines that print its answer;
// `module` is "messagebox" (python 3) or "tkMessageBox" (python 2).
std::string tkCall(Box const &box, std::string const &module, bool python3) {
    std::string c = "res=" + module + ".";
    std::string const d = "default=" + module + ".";
    switch (box.kind) {
    case BoxKind::OkCancel: c += "askokcancel(" + d + (box.defaultButton ? "OK," : "CANCEL,"); break;
    case BoxKind::YesNo: c += "askyesno(" + d + (box.defaultButton ? "YES," : "NO,"); break;
    case BoxKind::YesNoCancel: {
        static char const *const kDefault[] = {"CANCEL,", "YES,", "NO,"};
        c += "askyesnocancel(";
        if (box.defaultButton >= 0 && box.defaultButton <= 2) c += d + kDefault[box.defaultButton];
        break;
    }
    default: c += "showinfo(";
    }
    c += "icon='" + tkIcon(box.icon) + "',";
    if (!box.title.empty()) c += "title='" + pyArg(box.title.c_str()) + "',";
    if (!box.message.empty()) c += "message='" + pyArg(box.message.c_str()) + "'";
    if (box.kind == BoxKind::YesNoCancel)
        c += python3 ? ");\nif res is None :\n\tprint(0)\nelif res is False :\n\tprint(2)\nelse :\n\tprint (1)\n\""
                     : ");\nif res is None :\n\tprint 0\nelif res is False :\n\tprint 2\nelse :\n\tprint 1\n\"";
    else
        c += python3 ? ");\nif res is False :\n\tprint(0)\nelse :\n\tprint(1)\n\""
                     : ");\nif res is False :\n\tprint 0\nelse :\n\tprint 1\n\"";
    return c;
}

}  // namespace

// python3 -S -c "import tkinter;from tkinter import messagebox;root=tkinter.Tk();root.withdraw();
//   res=messagebox.askyesno(default=messagebox.NO,icon='question',title='Copy',message='Go on?\nNow');
//   <line break>if res is False :<line break><tab>print(0)<line break>else :<line break><tab>print(1)<line break>"
std::string python3Box(Box const &box, std::string const &interpreter) {
    return kPythonUtf8 + interpreter +
           " -S -c \"" + std::string(kPythonPathGuard) + "import tkinter;from tkinter import messagebox;root=tkinter.Tk();root.withdraw();" +
           tkCall(box, "messagebox", true);
}

// export PYTHONIOENCODING=utf-8;python2 -S -c "import Tkinter,tkMessageBox;root=Tkinter.Tk();root.withdraw();
//   res=tkMessageBox.showinfo(icon='info',title='Copy',message='Done');<line break>if res is False :..."
// On macOS the Finder is asked to bring Python to the front, and outside a
// terminal python stays interactive (-i) so that its window can get focus.
std::string python2Box(Box const &box, Python2Context const &context) {
    std::string c = "export PYTHONIOENCODING=utf-8;" + context.interpreter;
    if (!context.terminal && context.darwin) c += " -i";
    c += " -S -c \"" + std::string(kPythonPathGuard) + "import Tkinter,tkMessageBox;root=Tkinter.Tk();root.withdraw();";
    if (context.darwin)
        c += "import os;os.system('''/usr/bin/osascript -e 'tell app \\\"Finder\\\" to set frontmost of process "
             "\\\"Python\\\" to true' ''');";
    return c + tkCall(box, "tkMessageBox", false);
}

// xmessage -buttons Yes:101,No:100 -default No -center "Go on?" -title  "Copy" ;
//   case $? in 101) echo 1;; 102) echo 2;; *) echo 0;; esac
// The message is the tool's last arguments, so one that starts with "-"
// would be read as an option: it is then given on standard input instead:
// printf '%s' "-5 degrees" | xmessage -buttons Ok:101 -default Ok -center -file - ; case $? in ...
// The buttons exit with codes no other ending can give: gxmessage exits 1
// on Escape and xmessage 1 when its window is taken away, whatever the
// buttons' codes, and that must not read as Ok.
std::string xmessageBox(Box const &box, char const *program) {
    bool const viaInput = !box.message.empty() && box.message[0] == '-';
    std::string c = viaInput ? "printf '%s' \"" + shellDq(box.message) + "\" | " : "";
    c += program;
    switch (box.kind) {
    case BoxKind::OkCancel:
        c += " -buttons Ok:101,Cancel:100";
        if (box.defaultButton == 0) c += " -default Cancel";
        else if (box.defaultButton == 1) c += " -default Ok";
        break;
    case BoxKind::YesNo:
        c += " -buttons Yes:101,No:100";
        if (box.defaultButton == 0) c += " -default No";
        else if (box.defaultButton == 1) c += " -default Yes";
        break;
    case BoxKind::YesNoCancel:
        c += " -buttons Yes:101,No:102,Cancel:100";
        if (box.defaultButton == 0) c += " -default Cancel";
        else if (box.defaultButton == 1) c += " -default Yes";
        else if (box.defaultButton == 2) c += " -default No";
        break;
    default: c += " -buttons Ok:101 -default Ok";
    }
    c += viaInput ? " -center -file -" : " -center \"" + shellDq(box.message) + "\"";
    if (!box.title.empty()) c += " -title  \"" + shellDq(box.title) + "\"";
    c += " ; case $? in 101) echo 1;; 102) echo 2;; *) echo 0;; esac";
    return c;
}

}  // namespace gvx
