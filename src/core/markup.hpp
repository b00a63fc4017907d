// Texts shown by programs that read more into a message than its letters.
#pragma once

#include <string>

namespace gvx {

// zenity, yad and kdialog turn backslash sequences of their message text
// into characters ("\n" into a line break, "\\" into one backslash):
// every backslash is doubled so that it shows as written.
std::string doubleBackslashes(std::string const &text);

// kdialog shows a message as rich text when it looks like HTML (a tag or
// "&lt;" on its first line).  A text holding "<" or "&" is therefore handed
// over as rich text that displays the original letters: the markup
// characters escaped, line breaks as <br>, blanks kept.  Any other text is
// returned unchanged.
std::string kdialogPlain(std::string const &text);

}  // namespace gvx
