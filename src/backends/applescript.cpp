#include "backends/applescript.hpp"

#include "core/quoting.hpp"
#include "core/text.hpp"
#include "file/paths.hpp"

namespace gvx {

std::string appleScript(bool osx109, std::string const &lines, char const *application) {
    std::string out = "osascript ";
    if (!osx109) out += std::string(" -e 'tell application \"") + application + "\"' -e 'Activate'";
    out += lines;
    if (!osx109) out += " -e 'end tell'";
    return out;
}

std::string appleClause(char const *clause, std::string const &text) {
    return std::string(clause) + " \"" + appleArg(text.c_str()) + "\" ";
}

namespace {

// The lines of a script inside try, after the opening -e ' of the first:
// the Cancel button (error -128) ends the script quietly, printing
// `onCancel` when there is one.
std::string cancellable(std::string const &lines, char const *onCancel = nullptr) {
    std::string out = " -e 'try' -e '" + lines + "-e 'on error number -128' ";
    if (onCancel) out += std::string("-e '") + onCancel + "' ";
    return out + "-e 'end try'";
}

// `display dialog "Message" with title "Title" `: the message literal, then
// the title's clause when there is a title.
std::string display(char const *what, std::string const &message, std::string const &title) {
    std::string out = std::string("display ") + what + " \"" + appleArg(message.c_str()) + "\" ";
    if (!title.empty()) out += appleClause("with title", title);
    return out;
}

}  // namespace

// ---- message box ----

std::string appleScriptBox(Box const &box, bool osx109) {
    std::string c = "set {vButton} to {button returned} of ( " + display("dialog", box.message, box.title);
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
    return appleScript(osx109, cancellable(c, "0"));
}

// ---- input box ----

std::string appleInput(input::Texts const &t, bool osx109) {
    std::string c = "display dialog \"";
    c += appleArg(t.message);
    c += "\" default answer \"";
    if (t.password()) c += "\" hidden answer true ";
    else c += appleArg(t.defaultInput) + "\" ";
    if (!isEmpty(t.title)) c += appleClause("with title", t.title);
    c += "with icon note' ";
    c += "-e '\"1\" & text returned of result' ";
    return appleScript(osx109, cancellable(c, "0"));
}

// ---- colour chooser ----

// The panel works with 16-bit components.  From 10.9 on it is asked of the
// frontmost application, so that it opens in front.
std::string appleColor(ColorCall const &c, bool osx109) {
    std::string s = osx109 ? "tell app (path to frontmost application as Unicode text) to " : "";
    s += "set mycolor to choose color default color {";
    s += std::to_string(c.start.rgb[0] * 256u) + "," + std::to_string(c.start.rgb[1] * 256u) + "," +
         std::to_string(c.start.rgb[2] * 256u);
    s += "}' ";
    s += "-e 'set mystring to ((item 1 of mycolor) div 256 as integer) as string' ";
    s += "-e 'repeat with i from 2 to the count of mycolor' ";
    s += "-e 'set mystring to mystring & \" \" & ((item i of mycolor) div 256 as integer) as string' ";
    s += "-e 'end repeat' ";
    s += "-e 'mystring' ";
    return appleScript(osx109, cancellable(s));
}

// ---- notification ----

std::string appleNotify(NotifyTexts const &t, bool osx109) {
    // The message is followed by a space inside its literal.
    return appleScript(osx109, " -e 'try' -e '" + display("notification", t.message + " ", t.title) + "' -e 'end try'");
}

// ---- file dialogs ----

// AppleScript names types by extension: *.png gives png.  A pattern too
// short to hold "*." and an extension names no type and is left out; with
// none left the chooser is not restricted at all.
std::string appleTypeList(FileTexts const &t) {
    std::string types;
    for (std::string const &pattern : t.patterns) {
        if (pattern.size() <= 2) continue;
        types += (types.empty() ? "\"" : ",\"") + appleArg(pattern.substr(2).c_str()) + "\"";
    }
    return types.empty() ? "" : "of type {" + types + "} ";
}

std::string appleSave(FileTexts const &t, bool osx109) {
    std::string script = "POSIX path of ( choose file name ";
    if (!t.title.empty()) script += appleClause("with prompt", t.title);
    std::string const dir = directoryOfPath(t.defaultPath);
    if (!dir.empty()) script += appleClause("default location", dir);
    std::string const name = lastNameOfPath(t.defaultPath);
    if (!name.empty()) script += appleClause("default name", name);
    return appleScript(osx109, cancellable(script + ")' "), "Finder");
}

std::string appleOpen(FileTexts const &t, bool osx109) {
    std::string script = t.multiple ? "set mylist to " : "POSIX path of ( ";
    script += "choose file ";
    if (!t.title.empty()) script += appleClause("with prompt", t.title);
    std::string const dir = directoryOfPath(t.defaultPath);
    if (!dir.empty()) script += appleClause("default location", dir);
    script += appleTypeList(t);
    if (!t.multiple) {
        script += ")' ";
    } else {
        script += "multiple selections allowed true ' "
                  "-e 'set mystring to POSIX path of item 1 of mylist' "
                  "-e 'repeat with  i from 2 to the count of mylist' "
                  "-e 'set mystring to mystring & \"|\"' "
                  "-e 'set mystring to mystring & POSIX path of item i of mylist' "
                  "-e 'end repeat' "
                  "-e 'mystring' ";
    }
    return appleScript(osx109, cancellable(script));
}

std::string appleFolder(FileTexts const &t, bool osx109) {
    std::string script = "POSIX path of ( choose folder ";
    if (!t.title.empty()) script += appleClause("with prompt", t.title);
    if (!t.defaultPath.empty()) script += appleClause("default location", t.defaultPath);
    return appleScript(osx109, cancellable(script + ")' "));
}

}  // namespace gvx
