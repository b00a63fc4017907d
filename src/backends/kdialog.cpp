#include "backends/kdialog.hpp"

#include "backends/long_text.hpp"
#include "backends/window_attach.hpp"
#include "core/markup.hpp"
#include "core/quoting.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "probe/answers.hpp"
#include "probe/probes.hpp"

namespace gvx {

namespace {

// Qt takes its own options out of the whole command line before kdialog's
// parser reads it: a value of kdialog's option and a text after "--" are
// read too.  "-platform x" and "-display x" end the program before it shows
// anything, "-platformpluginpath dir", "-plugin x", "-style x" and
// "-stylesheet file" make it load what the next text names.  Qt 5 and Qt 6
// take each with one dash or two, "-style=" and "-stylesheet=" anywhere in
// an argument that starts with "-", and "-qmljsdebugger=" at its start.
bool qtReadsAsItsOwn(std::string const &text) {
    if (text.empty() || text[0] != '-') return false;
    if (text.find("-style=") != std::string::npos || text.find("-stylesheet=") != std::string::npos) return true;
    std::string const name = text.compare(0, 2, "--") == 0 ? text.substr(2) : text.substr(1);
    if (name.compare(0, 14, "qmljsdebugger=") == 0 || name.compare(0, 4, "psn_") == 0) return true;
    static char const *const kNames[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry", "qwindowtitle",
        "title", "qwindowicon", "icon", "reverse", "session", "testability", "style", "stylesheet", "widgetcount",
        "qdevel", "qdebug", "display", "name", "visual", "nograb", "dograb", "sync", "qmljsdebugger"};
    for (char const *known : kNames)
        if (name == known) return true;
    return false;
}

// A text as kdialog receives it: one that Qt would take for its own option
// gets a leading blank, which Qt passes over, so that it shows as text.
std::string shownByKdialog(std::string const &text) { return qtReadsAsItsOwn(text) ? " " + text : text; }
std::string shownByKdialog(char const *text) { return shownByKdialog(str(text)); }

}  // namespace

bool kdialogCanAttach() {
    return kdialogLevel() == KdialogLevel::AttachAndPopup && attachCanWork(Toolkit::Qt) && gvx_xpropPresent();
}

std::string kdialogHead(bool attach) { return "kdialog" + (attach ? attachOption(false) : ""); }

std::string onKdialogsDisplay(std::string const &command) {
    return kdialogNeedsWayland() ? "export QT_QPA_PLATFORM=wayland;" + command : command;
}

// kdialog reads backslash sequences and HTML-looking text in the message,
// which kdialogPlain and doubleBackslashes neutralise.
std::string kdialogBox(Box const &box, bool attach) {
    std::string c = kdialogHead(attach);
    c += " --";
    if (box.asks()) {
        if (box.icon == "warning" || box.icon == "error") c += "warning";
        c += box.kind == BoxKind::YesNoCancel ? "yesnocancel" : "yesno";
    } else {
        c += box.icon == "error" ? "error" : box.icon == "warning" ? "sorry" : "msgbox";
    }
    c += " \"" + shellDq(shownByKdialog(doubleBackslashes(kdialogPlain(box.message)))) + "\"";
    if (box.kind == BoxKind::OkCancel) c += " --yes-label Ok --no-label Cancel";
    if (!box.title.empty()) c += " --title \"" + shellDq(shownByKdialog(box.title)) + "\"";
    if (box.kind == BoxKind::YesNoCancel)
        c += "; x=$? ;if [ $x = 0 ] ;then echo 1;elif [ $x = 1 ] ;then echo 2;else echo 0;fi";
    else
        c += ";if [ $? = 0 ];then echo 1;else echo 0;fi";
    return c;
}

// Password mode: --password "Name?" "" (an empty second argument).
// kdialog reads backslash sequences and rich text in its prompt, which
// doubleBackslashes and kdialogPlain neutralise.  Its input box labels the
// entry with the prompt, a mnemonic label even as rich text: "&" marks the
// access key and "&&" shows one ampersand, so ampersands are doubled (the
// password box shows its prompt as it is).
// kdialog would take a default input beginning with "-" for an option: it
// then follows "--", and the title moves before the box option.
std::string kdialogInput(input::Texts const &t, bool attach) {
    std::string const defaultInput = t.password() ? "" : shownByKdialog(t.defaultInput);
    bool const dashDefault = !defaultInput.empty() && defaultInput[0] == '-';
    std::string const title = isEmpty(t.title) ? "" : " --title " + shellQuoted(shownByKdialog(t.title));
    std::string c = "szAnswer=$(" + kdialogHead(attach);
    if (dashDefault) c += title;
    c += t.password() ? " --password " : " --inputbox ";
    std::string const folded = foldedPrompt(str(t.message));
    std::string const prompt = t.password() ? folded : replaceAll(folded, "&", "&&");
    c += "\"" + shellDq(shownByKdialog(doubleBackslashes(kdialogPlain(prompt)))) + "\" ";
    if (dashDefault) c += "-- ";
    c += shellQuoted(defaultInput);
    if (!dashDefault) c += title;
    return c + input::kFlaggedAnswerTail;
}

std::string kdialogColor(ColorCall const &c, bool attach) {
    std::string s = kdialogHead(attach);
    s += " --getcolor --default '" + shellSq(shownByKdialog(c.start.text)) + "'";
    if (!c.title.empty()) s += " --title \"" + shellDq(shownByKdialog(c.title)) + "\"";
    return s;
}

std::string kdialogNotify(NotifyTexts const &t) {
    std::string s = "kdialog";
    if (!t.icon.empty()) s += " --icon '" + shellSq(shownByKdialog(t.icon)) + "'";
    if (!t.title.empty()) s += " --title \"" + shellDq(shownByKdialog(t.title)) + "\"";
    s += " --passivepopup";
    s += " \"" + shellDq(shownByKdialog(t.message + " ")) + "\" 5";
    return s;
}

std::string kdialogDefaultPath(FileTexts const &t) {
    if (t.defaultPath.empty()) return "\"$PWD/\"";
    return std::string("\"") + (t.defaultPath[0] == '/' ? "" : "$PWD/") + shellDq(t.defaultPath) + "\"";
}

std::string kdialogFilter(FileTexts const &t) {
    if (t.patterns.empty()) return "";
    std::string patterns = t.patterns[0];
    for (std::size_t i = 1; i < t.patterns.size(); ++i) patterns += " " + t.patterns[i];
    std::string const name = t.description.empty() ? patterns : t.description;
    return " \"" + shellDq(shownByKdialog(name + " (" + patterns + ")")) + "\"";
}

bool kdialogFilterLooksLikeOption(FileTexts const &t) {
    if (t.patterns.empty()) return false;
    std::string const &first = t.description.empty() ? t.patterns[0] : t.description;
    return !first.empty() && first[0] == '-';
}

namespace {

// The save and open dialogs: the option, the start path, the filter (last,
// after "--", when it looks like an option), the extra options, the title.
std::string kdialogFileCommand(char const *option, FileTexts const &t, bool attach, char const *extra) {
    bool const filterLast = kdialogFilterLooksLikeOption(t);
    std::string out = kdialogHead(attach) + " " + option + " " + kdialogDefaultPath(t);
    if (!filterLast) out += kdialogFilter(t);
    out += extra;
    if (!t.title.empty()) out += " --title \"" + shellDq(shownByKdialog(t.title)) + "\"";
    if (filterLast) out += " --" + kdialogFilter(t);
    return out;
}

}  // namespace

std::string kdialogSave(FileTexts const &t, bool attach) {
    return kdialogFileCommand("--getsavefilename", t, attach, "");
}

std::string kdialogOpen(FileTexts const &t, bool attach) {
    return kdialogFileCommand("--getopenfilename", t, attach, t.multiple ? " --multiple --separate-output" : "");
}

std::string kdialogFolder(FileTexts const &t, bool attach) {
    std::string out = kdialogHead(attach) + " --getexistingdirectory " + kdialogDefaultPath(t);
    if (!t.title.empty()) out += " --title \"" + shellDq(shownByKdialog(t.title)) + "\"";
    return out;
}

}  // namespace gvx
