// The zenity family: zenity and its forks matedialog and qarma, which take
// zenity's options.  Everything this library knows about calling them is
// here: the head with its window-attach option, the escaping of each text
// option, and the command of every dialog they serve.
#pragma once

#include "core/outcome.hpp"
#include "file/texts.hpp"
#include "input/color.hpp"
#include "input/input_box.hpp"
#include "message/messagebox.hpp"
#include "message/notification.hpp"

#include <optional>
#include <string>

namespace gvx {

// zenity, matedialog and qarma exit 1 for Cancel and a closed window; the
// builders' lines end with that status.
inline constexpr CancelStatuses kZenityCancels{1};

enum class ZenityProgram { Zenity, Matedialog, Qarma };
char const *zenityName(ZenityProgram program);

// What a command needs to know about the installed program.
struct ZenityFacts {
    ZenityProgram program = ZenityProgram::Zenity;
    bool attach = false;    // may attach to the active window (never matedialog)
    bool iconName = false;  // takes --icon-name (message box)
    bool silent = true;     // its error output is discarded (gulvex_silent)
    // zenity 4 or later (GTK 4): --icon in place of --icon-name and
    // --window-icon; --confirm-overwrite and --attach are ignored with a
    // warning (its chooser asks before replacing a file by itself).
    bool four = false;
};

// The facts from the probes.  zenity attaches from version class 3.10 on
// but not from version 4 on, qarma always, neither over a remote login nor
// without xprop.  `iconName`
// is left false: only the message box asks for it (zenityShowsIconName).
ZenityFacts zenityFacts(ZenityProgram program);
// zenity from 3.0 on, or qarma standing in for a missing zenity.
bool zenityShowsIconName();

// "zenity $(sleep .01;...attach...)", "qarma $(...attach...)", "matedialog".
std::string zenityHead(ZenityFacts const &facts);
// zenity takes the exit code of each ending from ZENITY_OK, ZENITY_CANCEL,
// ZENITY_ESC, ZENITY_ERROR, ZENITY_EXTRA and ZENITY_TIMEOUT, and failing
// those from dialog's DIALOG_OK ... DIALOG_TIMEOUT, when they are set: an
// exported ZENITY_ESC=0 or DIALOG_ESC=0 turns Escape on a question into Yes
// (zenity 3.44, tried).  Every line of the family that reads an ending
// starts by unsetting them (gdialog's too, since it runs zenity); the
// lines shown below leave that head out.
inline constexpr char kZenityEndingVariables[] =
    "unset ZENITY_OK ZENITY_CANCEL ZENITY_ESC ZENITY_ERROR ZENITY_EXTRA ZENITY_TIMEOUT "
    "DIALOG_OK DIALOG_CANCEL DIALOG_ESC DIALOG_ERROR DIALOG_EXTRA DIALOG_TIMEOUT;";

// ---- message box ----
// szAnswer=$(zenity $(sleep .01;...attach...) --question --title="Copy" --no-wrap --text="Go on?"
//   --icon-name=dialog-question 2>&4 );if [ $? = 0 ];then echo 1;else echo 0;fi
// (zenity 4: --icon=dialog-question)
// A long message (longText) comes in a scrolling view of bounded size,
// which reads it on the command's standard input (zenityBoxInput):
// szAnswer=$(zenity --text-info --title="Copy" --width=760 --height=560
//   --ok-label=Yes --cancel-label=No 2>&4 );if [ $? = 0 ];then echo 1;else echo 0;fi
std::string zenityBox(Box const &box, ZenityFacts const &facts);
// The standard input of zenityBox's command: a long message, nothing for
// one the box shows as its label.
std::optional<std::string> zenityBoxInput(Box const &box);
// The size of that view, and of yad's.
constexpr int kZenityViewWidth = 760;
constexpr int kZenityViewHeight = 560;

// ---- input box ----
// szAnswer=$(zenity --entry --title="T" --text="Name?" --entry-text="Ann" 2>&4 );
//   if [ $? = 0 ];then printf "1%s\n" "$szAnswer";else printf "0%s\n" "$szAnswer";fi
std::string zenityEntry(input::Texts const &t, ZenityFacts const &facts);

// ---- colour chooser ----
// zenity --attach=0x1a00004 --color-selection --show-palette --color='#f5ca20' --title="Pick" 2>&4
std::string zenityColor(ColorCall const &c, ZenityFacts const &facts);

// ---- notification (zenity itself, version class 3.18 or later) ----
// zenity --notification --window-icon 'info' --text "Title<line feed>Message " 2>&4
// (zenity 4: --icon 'info')
std::string zenityNotify(NotifyTexts const &t, ZenityFacts const &facts);

// ---- file dialogs ----
// zenity --file-selection --save --confirm-overwrite --title="T" --filename="/home/u/a.txt"
//   --file-filter='Notes | *.txt *.md' --file-filter='All files | *' 2>&4
// (zenity 4 without --confirm-overwrite)
std::string zenitySave(FileTexts const &t, ZenityFacts const &facts);
// zenity --file-selection --multiple --title="T" --filename="/home/u/" --file-filter='Images | *.png' ... 2>&4
std::string zenityOpen(FileTexts const &t, ZenityFacts const &facts);
// zenity --file-selection --directory --title="T" --filename="/srv" 2>&4
std::string zenityFolder(FileTexts const &t, ZenityFacts const &facts);

// The file options, which yad shares: " --filename="..."" or nothing (a
// relative path as "$PWD/docs"), and
// " --file-filter='Images | *.png *.jpg' --file-filter='All files | *'" or nothing.
std::string zenityDefaultPath(FileTexts const &t);
std::string zenityFilter(FileTexts const &t);
// The icon's name in the icon theme after "dialog-", which yad shares: an
// unknown icon type reads as information.
std::string themeIcon(std::string const &icon);
// " 2>&4 " when silent: the error output goes to the descriptor the
// runner keeps to itself (see core/process), so that it reaches no one but
// the runner still learns its last line.
std::string silencing(bool silent);

}  // namespace gvx
