#include "backends/yad.hpp"

#include "backends/long_text.hpp"
#include "backends/notifiers.hpp"
#include "backends/zenity.hpp"
#include "core/markup.hpp"
#include "core/quoting.hpp"
#include "core/text.hpp"

namespace gvx {
namespace {

// yad takes default options from YAD_OPTIONS, adding what the line does not
// set: "--escape-ok" makes Escape confirm an entry with its text, and
// "--timeout" ends a box by itself (yad 0.40, tried).  Every yad line starts
// by unsetting it.
constexpr char kYadDefaults[] = "unset YAD_OPTIONS;";

// --text is Pango markup with backslash sequences: both are escaped before
// the shell quoting.
std::string markupText(std::string const &text) { return shellDq(doubleBackslashes(pangoEscape(text.c_str()))); }

// " --title="..."" when there is a title.
std::string titleOption(std::string const &title) {
    return title.empty() ? "" : " --title=\"" + shellDq(title) + "\"";
}

// The buttons of a box, each with the code yad exits with when it is
// pressed; a box of another type is yad's dialog of its icon instead.
std::string yadButtons(Box const &box) {
    switch (box.kind) {
    case BoxKind::Ok: return "--button=Ok:101";
    case BoxKind::OkCancel: return "--button=Ok:101 --button=Cancel:100";
    case BoxKind::YesNo: return "--button=Yes:101 --button=No:100";
    case BoxKind::YesNoCancel: return "--button=Yes:101 --button=No:102 --button=Cancel:100";
    default: return box.icon == "error" ? "--error" : box.icon == "warning" ? "--warning" : "--info";
    }
}

// The entry's label wraps at every break opportunity, into a column as
// narrow as its longest word (a path breaks at each slash), and yad sizes
// its window for that column, so a long prompt made a window taller than
// the screen.  It is folded into lines here instead and kept in a span
// where Pango breaks none of them.  A short prompt is left to the label.
std::string promptMarkup(std::string const &prompt) {
    std::string const folded = foldedPrompt(prompt);
    if (folded == prompt) return markupText(prompt);
    return shellDq(doubleBackslashes("<span allow_breaks=\"false\">" + pangoEscape(folded.c_str()) + "</span>"));
}

}  // namespace

// yad exits with the number of the pressed button.  The buttons get numbers
// no other ending gives: yad exits with 1 when it cannot open its display
// (and its own Cancel is 1), with 252 when the window is closed, 70 on a
// timeout.  A long message (longText) goes to yad's scrolling text view,
// of bounded size, with the same buttons: the label of the box wraps, but
// its window grows to the height of the unwrapped text whatever size is
// asked.  The view reads the text from standard input as it is, no markup
// (yadBoxInput, which the library writes there); a box of another type
// keeps the view's own OK and Cancel.
std::string yadBox(Box const &box, bool silent) {
    std::string c;
    if (longText(box.message)) {
        c = kYadDefaults + std::string("szAnswer=$(yad --text-info --wrap --width=") +
            std::to_string(kZenityViewWidth) + " --height=" + std::to_string(kZenityViewHeight);
        if (box.kind != BoxKind::Other) c += " " + yadButtons(box);
        c += titleOption(box.title);
    } else {
        c = kYadDefaults + std::string("szAnswer=$(yad ") + yadButtons(box) + titleOption(box.title);
        if (!box.message.empty()) c += " --text=\"" + markupText(box.message) + "\"";
    }
    c += " --image=dialog-" + themeIcon(box.icon);
    c += silencing(silent);
    c += ");x=$?;case $x in 101) echo 1;x=0;; 102) echo 2;x=0;; *) echo 0;; esac;exit $x";
    return c;
}

std::optional<std::string> yadBoxInput(Box const &box) { return longMessageInput(box.message); }

// Password mode: --hide-text instead of --entry-text, for a null default
// input only (an empty one is an empty entry whose typing shows).
std::string yadInput(input::Texts const &t, bool silent) {
    std::string c = kYadDefaults + std::string("szAnswer=$(yad --entry");
    if (!isEmpty(t.title)) c += " --title=" + shellQuoted(t.title);
    if (!isEmpty(t.message)) c += " --text=\"" + promptMarkup(str(t.message)) + "\"";
    if (t.password()) c += " --hide-text";
    else c += " --entry-text=" + shellQuoted(t.defaultInput);
    c += silencing(silent);
    return c + input::kFlaggedAnswerTail;
}

std::string yadColor(ColorCall const &c) {
    std::string s = kYadDefaults + std::string("yad --color");
    s += " --init-color='" + shellSq(c.start.text) + "'";
    s += titleOption(c.title);
    s += silencing(c.silent);
    return s;
}

// A yad notification is a tray icon that stays until it is clicked (on a
// desktop without a tray, for ever): it runs in the background and ends by
// itself after 5 seconds, its output and error output away from the
// caller's (a script reading the caller's error output through a pipe would
// wait for it).
std::string yadNotify(NotifyTexts const &t) {
    std::string s = kYadDefaults + std::string("yad --notification");
    if (!t.icon.empty()) s += " --image=\"" + shellDq(t.icon) + "\"";
    return s + " --text=\"" + notificationText(t) + "\" --timeout=5 >/dev/null 2>&1 &";
}

std::string yadSave(FileTexts const &t, bool silent) {
    return kYadDefaults + std::string("yad --file --save --confirm-overwrite") + titleOption(t.title) +
           zenityDefaultPath(t) + zenityFilter(t) + silencing(silent);
}

// Several chosen files come one per line (--separator is a line break).
std::string yadOpen(FileTexts const &t, bool silent) {
    std::string out = kYadDefaults + std::string("yad --file");
    if (t.multiple) out += " --multiple --separator=\"\n\"";
    return out + titleOption(t.title) + zenityDefaultPath(t) + zenityFilter(t) + silencing(silent);
}

std::string yadFolder(FileTexts const &t, bool silent) {
    return kYadDefaults + std::string("yad --file --directory") + titleOption(t.title) + zenityDefaultPath(t) +
           silencing(silent);
}

}  // namespace gvx
