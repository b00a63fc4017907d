// The xmessage family: xmessage, gxmessage and gmessage, which take the
// same options.  None of them has an end of options, and their exit codes
// are the buttons' numbers.
#pragma once

#include "core/outcome.hpp"
#include "input/input_box.hpp"
#include "message/messagebox.hpp"

#include <cstddef>
#include <string>

namespace gvx {

// The message box's line ends with 0 for the buttons that answer (101,
// 102), with 100 for Cancel (and a yes/no box's No), and with 1 where
// gxmessage took Escape or xmessage's window was taken away.
inline constexpr CancelStatuses kXmessageBoxCancels{1, 100};
// The input box's line: Escape or a closed window (Ok and Cancel end it with 0).
inline constexpr CancelStatuses kXmessageInputCancels{1};

// ---- message box ----
// xmessage -buttons Yes:101,No:100 -default No -center "Go on?" -title  "Copy" ;
//   x=$? ; case $x in 101) echo 1;x=0;; 102) echo 2;x=0;; *) echo 0;; esac;exit $x
std::string xmessageBox(Box const &box, char const *program);

// A long text: gxmessage and gmessage wrap it in a window of bounded size
// (" -wrap -geometry 900x600" or nothing), xmessage gets it broken into
// lines of at most kXmessageLine characters.
std::string gxmessageWrap(std::string const &text);
std::string xmessageFolded(std::string const &text);
constexpr std::size_t kGxmessageLine = 120;
constexpr std::size_t kXmessageLine = 100;

// ---- input box (gxmessage and gmessage) ----
// szAnswer=$(gxmessage -buttons Ok:2,Cancel:0 -center "Name?" -title  "T"  -entrytext "Ann");
//   if [ $? = 2 ];then printf "1%s\n" "$szAnswer";else printf "0%s\n" "$szAnswer";fi
std::string xmessageInput(input::Texts const &t, char const *program);

}  // namespace gvx
