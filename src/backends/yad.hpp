// yad, the zenity fork with buttons of its own: the command of every dialog
// it serves.  Its file options are zenity's (backends/zenity.hpp).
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

// yad exits 1 for Cancel and 252 for a closed window or Escape; the
// message box's Cancel button exits 100 (its line ends with 0 for the
// buttons that answer).
inline constexpr CancelStatuses kYadCancels{1, 252};
inline constexpr CancelStatuses kYadBoxCancels{1, 252, 100};

// ---- message box ----
// Every line starts with "unset YAD_OPTIONS;" (left out below).
// szAnswer=$(yad --button=Yes:1 --button=No:0 --title="Copy" --text="Go on?" --image=dialog-question
//   2>&4 );echo $?
// A long message (longText) goes to the scrolling text view, which reads it
// on the command's standard input (yadBoxInput):
// szAnswer=$(yad --text-info --wrap --width=760 --height=560 --button=Yes:101 --button=No:100
//   --title="Copy" --image=dialog-question 2>&4 );x=$?;case $x in 101) echo 1;x=0;; ...;esac;exit $x
std::string yadBox(Box const &box, bool silent);
// The standard input of yadBox's command: a long message, nothing for one
// the box shows as its label.
std::optional<std::string> yadBoxInput(Box const &box);

// ---- input box ----
// szAnswer=$(yad --entry --title="T" --text="Name?" --entry-text="Ann" 2>&4 );if [ $? = 0 ];then
//   printf "1%s\n" "$szAnswer";else printf "0%s\n" "$szAnswer";fi
std::string yadInput(input::Texts const &t, bool silent);

// ---- colour chooser ----
// yad --color --init-color='#f5ca20' --title="Pick" 2>&4
std::string yadColor(ColorCall const &c);

// ---- notification ----
// yad --notification --image="info" --text="Title<line feed>Message " --timeout=5 >/dev/null &
std::string yadNotify(NotifyTexts const &t);

// ---- file dialogs ----
// yad --file --save --confirm-overwrite --title="T" --filename="/home/u/a.txt"
//   --file-filter='Notes | *.txt *.md' --file-filter='All files | *' 2>&4
std::string yadSave(FileTexts const &t, bool silent);
// yad --file --multiple --title="T" --filename="/home/u/" --file-filter='Images | *.png *.jpg' ... 2>&4
std::string yadOpen(FileTexts const &t, bool silent);
// yad --file --directory --title="T" --filename="/srv" 2>&4
std::string yadFolder(FileTexts const &t, bool silent);

}  // namespace gvx
