// AppleScript through osascript (macOS): the one frame every script runs
// in, the AppleScript literals of the caller texts and the script of every
// dialog it serves.
#pragma once

#include "core/outcome.hpp"
#include "file/texts.hpp"
#include "input/color.hpp"
#include "input/input_box.hpp"
#include "message/messagebox.hpp"
#include "message/notification.hpp"

#include <string>

namespace gvx {

// A script that the user cancelled outside its try block ends osascript
// with status 1 and "execution error: User canceled. (-128)"; every other
// error ends it with 1 as well, and is a failure.
inline constexpr CancelStatuses kOsascriptCancels{-1, -1, -1, "(-128)"};

// osascript  -e 'tell application "System Events"' -e 'Activate' <lines> -e 'end tell'
// Before macOS 10.9 a script runs inside a tell block that activates the
// application first (System Events, or the Finder for the save dialog);
// from 10.9 on the lines stand alone: "osascript  <lines>".
std::string appleScript(bool osx109, std::string const &lines, char const *application = "System Events");

// The AppleScript literal of a caller text after its clause:
// appleClause("with prompt", "T") gives "with prompt "T" ".
std::string appleClause(char const *clause, std::string const &text);

// ---- message box ----
// osascript  -e 'try' -e 'set {vButton} to {button returned} of ( display dialog "Go on?" with title "Copy"
//   with icon note buttons {"No", "Yes"} default button "No" cancel button "No")' -e 'if vButton is "Yes" then'
//   -e 'return 1' -e 'else if vButton is "OK" then' -e 'return 1' -e 'else if vButton is "No" then' -e 'return 2'
//   -e 'else' -e 'return 0' -e 'end if' -e 'on error number -128' -e '0' -e 'end try'
std::string appleScriptBox(Box const &box, bool osx109);

// ---- input box ----
// osascript  -e 'try' -e 'display dialog "Name?" default answer "" hidden answer true with title "Login"
//   with icon note' -e '"1" & text returned of result' -e 'on error number -128' -e '0' -e 'end try'
// (the hidden answer in password mode)
std::string appleInput(input::Texts const &t, bool osx109);

// ---- colour chooser ----
// osascript  -e 'try' -e 'tell app (path to frontmost application as Unicode
//   text) to set mycolor to choose color default color {62720,51712,8192}'
//   -e 'set mystring to ((item 1 of mycolor) div 256 as integer) as string'
//   -e 'repeat with i from 2 to the count of mycolor'
//   -e 'set mystring to mystring & " " & ((item i of mycolor) div 256 as integer) as string'
//   -e 'end repeat' -e 'mystring' -e 'on error number -128' -e 'end try'
std::string appleColor(ColorCall const &c, bool osx109);

// ---- notification ----
// osascript  -e 'try' -e 'display notification "Message " with title "Title" ' -e 'end try'
std::string appleNotify(NotifyTexts const &t, bool osx109);

// ---- file dialogs ----
// osascript  -e 'try' -e 'POSIX path of ( choose file name with prompt "T" default location "/Users/u"
//   default name "a.txt" )' -e 'on error number -128' -e 'end try'
std::string appleSave(FileTexts const &t, bool osx109);
// osascript  -e 'try' -e 'POSIX path of ( choose file with prompt "T" default location "/Users/u"
//   of type {"png","jpg"} )' -e 'on error number -128' -e 'end try'
// With multiple selection the script collects the chosen list:
//   -e 'set mylist to choose file ... multiple selections allowed true '
//   -e 'set mystring to POSIX path of item 1 of mylist' -e 'repeat with  i from 2 to the count of mylist'
//   -e 'set mystring to mystring & "|"' -e 'set mystring to mystring & POSIX path of item i of mylist'
//   -e 'end repeat' -e 'mystring' -e 'on error number -128' -e 'end try'
std::string appleOpen(FileTexts const &t, bool osx109);
// osascript  -e 'try' -e 'POSIX path of ( choose folder with prompt "T" default location "/Users/u" )'
//   -e 'on error number -128' -e 'end try'
std::string appleFolder(FileTexts const &t, bool osx109);

// "of type {"png","jpg"} " or nothing (the open dialog).
std::string appleTypeList(FileTexts const &t);

}  // namespace gvx
