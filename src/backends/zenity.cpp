#include "backends/zenity.hpp"

#include "backends/long_text.hpp"
#include "backends/notifiers.hpp"
#include "backends/window_attach.hpp"
#include "core/environment.hpp"
#include "core/markup.hpp"
#include "core/quoting.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "probe/answers.hpp"
#include "probe/probes.hpp"

namespace gvx {

char const *zenityName(ZenityProgram program) {
    switch (program) {
    case ZenityProgram::Zenity: return "zenity";
    case ZenityProgram::Matedialog: return "matedialog";
    case ZenityProgram::Qarma: return "qarma";
    }
    return "zenity";
}

ZenityFacts zenityFacts(ZenityProgram program) {
    ZenityFacts facts;
    facts.program = program;
    if (program == ZenityProgram::Zenity) {
        facts.four = zenity4();
        facts.attach = zenityClass() >= ZenityClass::From3_10 && !facts.four && !remoteLogin() && attachCanWork(Toolkit::Gtk) &&
                       gvx_xpropPresent();
    }
    else if (program == ZenityProgram::Qarma)
        facts.attach = !remoteLogin() && attachCanWork(Toolkit::Qt) && gvx_xpropPresent();
    facts.silent = gulvex_silent != 0;
    return facts;
}

bool zenityShowsIconName() {
    return zenityClass() >= ZenityClass::From3_0 || (!gvx_zenityPresent() && gvx_qarmaPresent());
}

// zenity gets the delayed form of the attach option, which waits a moment
// for its own window.
std::string zenityHead(ZenityFacts const &facts) {
    std::string head = zenityName(facts.program);
    if (facts.attach && facts.program != ZenityProgram::Matedialog)
        head += attachOption(facts.program == ZenityProgram::Zenity);
    return head;
}

std::string silencing(bool silent) { return silent ? " 2>/dev/null " : ""; }

std::string themeIcon(std::string const &icon) {
    if (icon == "question" || icon == "error" || icon == "warning") return icon;
    return "information";
}

namespace {

// A long message in zenity's scrolling text view: its label would grow
// with the text (--no-wrap makes one line of it, wrapping a column taller
// than the screen) and no option bounds it.  The view reads the text from
// standard input as it is, no markup (the library writes it there); its
// OK and Cancel buttons get the box's labels, and a yesnocancel box's No
// is an extra button, which prints its label and exits 1.
std::string zenityLongBox(Box const &box, ZenityFacts const &facts) {
    std::string c = kZenityEndingVariables + std::string("szAnswer=$(") + zenityHead(facts);
    c += " --text-info --title=\"" + shellDq(box.title) + "\" --width=" + std::to_string(kZenityViewWidth) +
         " --height=" + std::to_string(kZenityViewHeight);
    switch (box.kind) {
    case BoxKind::OkCancel: c += " --ok-label=Ok --cancel-label=Cancel"; break;
    case BoxKind::YesNo: c += " --ok-label=Yes --cancel-label=No"; break;
    case BoxKind::YesNoCancel: c += " --ok-label=Yes --cancel-label=Cancel --extra-button=No"; break;
    default: c += " --ok-label=Ok --cancel-label=Close";
    }
    c += silencing(facts.silent);
    if (box.kind == BoxKind::YesNoCancel)
        return c + ");x=$?;if [ \"$szAnswer\" = No ];then echo 2;elif [ $x = 0 ];then echo 1;else echo 0;fi";
    return c + ");if [ $? = 0 ];then echo 1;else echo 0;fi";
}

}  // namespace

// A message is Pango markup with backslash sequences: both are escaped
// before the shell quoting.  A yesnocancel box is a headerless list of
// "Yes" and "No": Cancel exits 1, and Ok with no row chosen prints nothing
// and exits 0; only a chosen row is an answer.
std::string zenityBox(Box const &box, ZenityFacts const &facts) {
    if (longText(box.message)) return zenityLongBox(box, facts);
    std::string c = kZenityEndingVariables + std::string("szAnswer=$(") + zenityHead(facts);
    c += " --";
    switch (box.kind) {
    case BoxKind::OkCancel: c += "question --ok-label=Ok --cancel-label=Cancel"; break;
    case BoxKind::YesNo: c += "question"; break;
    case BoxKind::YesNoCancel: c += "list --column \"\" --hide-header \"Yes\" \"No\""; break;
    default: c += box.icon == "error" ? "error" : box.icon == "warning" ? "warning" : "info";
    }
    c += " --title=\"" + shellDq(box.title) + "\"";
    if (box.kind != BoxKind::YesNoCancel) c += " --no-wrap";
    c += " --text=\"" + shellDq(doubleBackslashes(pangoEscape(box.message.c_str()))) + "\"";
    if (facts.iconName) c += (facts.four ? " --icon=dialog-" : " --icon-name=dialog-") + themeIcon(box.icon);
    c += silencing(facts.silent);
    if (box.kind == BoxKind::YesNoCancel)
        c += ");x=$?;if [ $x = 0 ] && [ \"$szAnswer\" = Yes ];then echo 1;"
             "elif [ $x = 0 ] && [ \"$szAnswer\" = No ];then echo 2;else echo 0;fi";
    else
        c += ");if [ $? = 0 ];then echo 1;else echo 0;fi";
    return c;
}

std::optional<std::string> zenityBoxInput(Box const &box) { return longMessageInput(box.message); }

// Password mode: --hide-text instead of --entry-text.  The entry of zenity
// and matedialog shows --text as a mnemonic label, not as markup: "_" marks
// the access key and "__" shows one underscore, so underscores are doubled;
// backslash sequences are turned into characters, so backslashes too.
std::string zenityEntry(input::Texts const &t, ZenityFacts const &facts) {
    std::string c = kZenityEndingVariables + std::string("szAnswer=$(") + zenityHead(facts);
    c += " --entry";
    c += " --title=" + shellQuoted(t.title);
    std::string const prompt = foldedPrompt(str(t.message));
    std::string const text = facts.program == ZenityProgram::Qarma
                                 ? prompt
                                 : doubleBackslashes(replaceAll(prompt, "_", "__"));
    c += " --text=\"" + shellDq(text) + "\"";
    if (t.password()) c += " --hide-text";
    else c += " --entry-text=" + shellQuoted(t.defaultInput);
    c += silencing(facts.silent);
    return c + input::kFlaggedAnswerTail;
}

// The starting text is quoted: a 7-character text is used as given.
std::string zenityColor(ColorCall const &c, ZenityFacts const &facts) {
    std::string s = kZenityEndingVariables + zenityHead(facts);
    s += " --color-selection --show-palette";
    s += " --color='" + shellSq(c.start.text) + "'";
    s += " --title=\"" + shellDq(c.title) + "\"";
    s += silencing(c.silent);
    return s;
}

// The warnings zenity prints go where the other dialogs' go: nowhere while
// gulvex_silent is set.  The icon and the text are each the argument after
// their option, unless they start with "-": GTK 3 reads its own options
// (--display, --class, --gtk-module, "--" and the like) wherever they stand,
// a value of zenity's option included, so such a text is joined to its
// option with "=" instead (--text="--class=x").
std::string zenityNotify(NotifyTexts const &t, ZenityFacts const &facts) {
    auto option = [](char const *name, std::string const &value) {
        return std::string(" ") + name + (!value.empty() && value[0] == '-' ? "=" : " ");
    };
    std::string const text = notificationText(t);
    std::string s = "zenity --notification";
    if (!t.icon.empty()) s += option(facts.four ? "--icon" : "--window-icon", t.icon) + "'" + shellSq(t.icon) + "'";
    s += option("--text", text) + "\"" + text + "\"";
    if (facts.silent) s += " 2>/dev/null";
    return s;
}

// GTK's chooser takes only an absolute start path: a relative one would open
// its "Recent" list instead, so the shell puts the working directory in
// front of it (as kdialog's start path gets it).
std::string zenityDefaultPath(FileTexts const &t) {
    if (t.defaultPath.empty()) return "";
    return std::string(" --filename=\"") + (t.defaultPath[0] == '/' ? "" : "$PWD/") + shellDq(t.defaultPath) + "\"";
}

std::string zenityFilter(FileTexts const &t) {
    if (t.patterns.empty()) return "";
    std::string out = " --file-filter='";
    if (!t.description.empty()) out += shellSq(t.description) + " |";
    for (std::string const &pattern : t.patterns) out += " " + shellSq(pattern);
    return out + "' --file-filter='All files | *'";
}

std::string zenitySave(FileTexts const &t, ZenityFacts const &facts) {
    return kZenityEndingVariables + zenityHead(facts) + " --file-selection --save" +
           (facts.four ? "" : " --confirm-overwrite") + " --title=\"" + shellDq(t.title) + "\"" + zenityDefaultPath(t) +
           zenityFilter(t) + silencing(facts.silent);
}

// Several chosen files come one per line (--separator is a line break), so
// that a name holding the "|" of the joined answer stays whole.
std::string zenityOpen(FileTexts const &t, ZenityFacts const &facts) {
    std::string out = kZenityEndingVariables + zenityHead(facts) + " --file-selection";
    if (t.multiple) out += " --multiple --separator=\"\n\"";
    return out + " --title=\"" + shellDq(t.title) + "\"" + zenityDefaultPath(t) + zenityFilter(t) +
           silencing(facts.silent);
}

std::string zenityFolder(FileTexts const &t, ZenityFacts const &facts) {
    return kZenityEndingVariables + zenityHead(facts) + " --file-selection --directory --title=\"" +
           shellDq(t.title) + "\"" + zenityDefaultPath(t) + silencing(facts.silent);
}

}  // namespace gvx
