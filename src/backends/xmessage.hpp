// The xmessage family: xmessage, gxmessage and gmessage, which take the
// same options.  None of them has an end of options, and their exit codes
// are the buttons' numbers.
#pragma once

#include "input/input_box.hpp"
#include "message/messagebox.hpp"

#include <cstddef>
#include <string>

namespace gvx {

// ---- message box ----
// xmessage -buttons Yes:101,No:100 -default No -center "Go on?" -title  "Copy" ;
//   case $? in 101) echo 1;; 102) echo 2;; *) echo 0;; esac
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
