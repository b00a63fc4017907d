// Command lines of the desktop backends: AppleScript, kdialog, the zenity
// family, yad, gxmessage/gmessage, python with tkinter.
//
// Every caller text goes through the escaping of the quotes it lands in
// (shellDq for shell double quotes, appleArg, pyArg) on top of the quote
// guard, so the program receives exactly the caller's text.  The answer is
// printed with printf, never with an unquoted echo, so that the shell does
// not split, glob or unescape what the user typed.
#include "core/interpreters.hpp"
#include "core/markup.hpp"
#include "core/quoting.hpp"
#include "core/text.hpp"
#include "input/input_box.hpp"
#include "probe/probes.hpp"

namespace gvx::input {
namespace {

// Prints the answer flag (1 for exit status 0) and the text the program
// printed, as one line.
constexpr char kSharedTail[] =
    ");if [ $? = 0 ];then printf \"1%s\\n\" \"$szAnswer\";else printf \"0%s\\n\" \"$szAnswer\";fi";

bool startsWithDash(char const *text) { return text != nullptr && text[0] == '-'; }

std::string dq(char const *text) { return "\"" + shellDq(text) + "\""; }

}  // namespace

// osascript  -e 'tell application "System Events"' -e 'Activate' -e 'try'
//   -e 'display dialog "Name?" default answer "" hidden answer true with title "Login" with icon note'
//   -e '"1" & text returned of result' -e 'on error number -128' -e '0' -e 'end try' -e 'end tell'
// (the tell block only before macOS 10.9; the hidden answer in password mode)
std::string appleScriptCommand(Texts const &t, bool osx109) {
    std::string c = "osascript ";
    if (!osx109) c += " -e 'tell application \"System Events\"' -e 'Activate'";
    c += " -e 'try' -e 'display dialog \"";
    c += appleArg(t.message);
    c += "\" default answer \"";
    if (t.password()) c += "\" hidden answer true ";
    else c += appleArg(t.defaultInput) + "\" ";
    if (!isEmpty(t.title)) c += "with title \"" + appleArg(t.title) + "\" ";
    c += "with icon note' ";
    c += "-e '\"1\" & text returned of result' ";
    c += "-e 'on error number -128' ";
    c += "-e '0' ";
    c += "-e 'end try'";
    if (!osx109) c += " -e 'end tell'";
    return c;
}

// szAnswer=$(kdialog $(...attach...) --inputbox "Name?" "Ann" --title "T");if [ $? = 0 ];then
//   printf "1%s\n" "$szAnswer";else printf "0%s\n" "$szAnswer";fi
// Password mode: --password "Name?" "" (an empty second argument).
// kdialog reads backslash sequences and rich text in its prompt, which
// doubleBackslashes and kdialogPlain neutralise.  Its input box labels the
// entry with the prompt, a mnemonic label even as rich text: "&" marks the
// access key and "&&" shows one ampersand, so ampersands are doubled (the
// password box shows its prompt as it is).
// kdialog would take a default input beginning with "-" for an option: it
// then follows "--", and the title moves before the box option.
std::string kdialogCommand(Texts const &t, bool attach) {
    bool const dashDefault = startsWithDash(t.defaultInput);
    std::string const title = isEmpty(t.title) ? "" : " --title " + dq(t.title);
    std::string c = "szAnswer=$(kdialog";
    if (attach) c += attachOption(false);
    if (dashDefault) c += title;
    c += t.password() ? " --password " : " --inputbox ";
    std::string const prompt = t.password() ? str(t.message) : replaceAll(str(t.message), "&", "&&");
    c += "\"" + shellDq(doubleBackslashes(kdialogPlain(prompt))) + "\" ";
    if (dashDefault) c += "-- ";
    c += dq(t.defaultInput);
    if (!dashDefault) c += title;
    return c + kSharedTail;
}

// szAnswer=$(zenity $(sleep .01;...attach...) --entry --title="T" --text="Name?" --entry-text="Ann" 2>/dev/null );
//   if [ $? = 0 ];then printf "1%s\n" "$szAnswer";else printf "0%s\n" "$szAnswer";fi
// Password mode: --hide-text instead of --entry-text.  The entry of zenity
// and matedialog shows --text as a mnemonic label, not as markup: "_" marks
// the access key and "__" shows one underscore, so underscores are doubled;
// backslash sequences are turned into characters, so backslashes too.
std::string zenityFamilyCommand(Texts const &t, ZenityTool tool, bool attach, bool silent) {
    std::string c = "szAnswer=$(";
    switch (tool) {
    case ZenityTool::Zenity: c += "zenity"; break;
    case ZenityTool::Matedialog: c += "matedialog"; break;
    case ZenityTool::Qarma: c += "qarma"; break;
    }
    if (attach && tool != ZenityTool::Matedialog) c += attachOption(tool == ZenityTool::Zenity);
    c += " --entry";
    c += " --title=" + dq(t.title);
    std::string const text =
        tool == ZenityTool::Qarma ? str(t.message) : doubleBackslashes(replaceAll(str(t.message), "_", "__"));
    c += " --text=\"" + shellDq(text) + "\"";
    if (t.password()) c += " --hide-text";
    else c += " --entry-text=" + dq(t.defaultInput);
    if (silent) c += " 2>/dev/null ";
    return c + kSharedTail;
}

// szAnswer=$(yad --entry --title="T" --text="Name?" --entry-text="Ann" 2>/dev/null );if [ $? = 0 ];then
//   printf "1%s\n" "$szAnswer";else printf "0%s\n" "$szAnswer";fi
// yad hides the entry for an empty default input as well.  Its prompt is
// Pango markup with backslash sequences: both are escaped.
std::string yadCommand(Texts const &t, bool silent) {
    std::string c = "szAnswer=$(yad --entry";
    if (!isEmpty(t.title)) c += " --title=" + dq(t.title);
    if (!isEmpty(t.message)) c += " --text=\"" + shellDq(doubleBackslashes(pangoEscape(t.message))) + "\"";
    if (isEmpty(t.defaultInput)) c += " --hide-text";
    else c += " --entry-text=" + dq(t.defaultInput);
    if (silent) c += " 2>/dev/null ";
    return c + kSharedTail;
}

// szAnswer=$(gxmessage -buttons Ok:2,Cancel:0 -center "Name?" -title  "T"  -entrytext "Ann");
//   if [ $? = 2 ];then printf "1%s\n" "$szAnswer";else printf "0%s\n" "$szAnswer";fi
// Escape and closing the window make gxmessage exit with 1, so Ok gets the
// code 2 to tell them apart.  It has no end of options: a message beginning
// with "-" is handed over on standard input (-file -).  Password mode
// changes nothing: the typed text stays visible.
std::string xmessageFamilyCommand(Texts const &t, char const *tool) {
    bool const dashMessage = startsWithDash(t.message);
    std::string c = "szAnswer=$(";
    if (dashMessage) c += "printf \"%s\" " + dq(t.message) + " | ";
    c += std::string(tool) + " -buttons Ok:2,Cancel:0 -center ";
    c += dashMessage ? std::string("-file -") : dq(t.message);
    if (!isEmpty(t.title)) c += " -title  " + dq(t.title) + " ";
    c += " -entrytext " + dq(t.defaultInput);
    return c + ");if [ $? = 2 ];then printf \"1%s\\n\" \"$szAnswer\";else printf \"0%s\\n\" \"$szAnswer\";fi";
}

namespace {

// The keyword arguments of askstring.  title and prompt are always given
// (askstring requires both), empty when the caller has none.
std::string askstringArguments(Texts const &t) {
    std::string a = "title='" + pyArg(t.title) + "',prompt='" + pyArg(t.message) + "',";
    if (t.password()) a += "show='*'";
    else if (!isEmpty(t.defaultInput)) a += "initialvalue='" + pyArg(t.defaultInput) + "',";
    return a;
}

}  // namespace

// python3 -S -c "import tkinter; from tkinter import simpledialog;root=tkinter.Tk();root.withdraw();
//   res=simpledialog.askstring(title='T',prompt='Name?',initialvalue='Ann',);
//   if res is None :
//   	print(0)
//   else :
//   	print('1'+res)
//   "
std::string python3Command(Texts const &t, std::string const &interpreter) {
    return kPythonUtf8 + interpreter +
           " -S -c \"" + std::string(kPythonPathGuard) + "import tkinter; from tkinter import simpledialog;root=tkinter.Tk();root.withdraw();"
           "res=simpledialog.askstring(" +
           askstringArguments(t) + ");\nif res is None :\n\tprint(0)\nelse :\n\tprint('1'+res)\n\"";
}

// export PYTHONIOENCODING=utf-8;python2 -S -c "import Tkinter,tkSimpleDialog;root=Tkinter.Tk();root.withdraw();
//   res=tkSimpleDialog.askstring(title='T',prompt='Name?',show='*');
//   if res is None :
//   	print 0
//   else :
//   	print '1'+res
//   "
// On macOS (-i without a terminal) Python is also brought to the front.
std::string python2Command(Texts const &t, Python2Probes const &p) {
    std::string c = "export PYTHONIOENCODING=utf-8;" + p.interpreter;
    if (!p.terminalRunning && p.darwin) c += " -i";
    c += " -S -c \"" + std::string(kPythonPathGuard) + "import Tkinter,tkSimpleDialog;root=Tkinter.Tk();root.withdraw();";
    if (p.darwin)
        c += "import os;os.system('''/usr/bin/osascript -e 'tell app \\\"Finder\\\" to set frontmost of process "
             "\\\"Python\\\" to true' ''');";
    c += "res=tkSimpleDialog.askstring(" + askstringArguments(t) +
         ");\nif res is None :\n\tprint 0\nelse :\n\tprint '1'+res\n\"";
    return c;
}

}  // namespace gvx::input
