// kdialog, KDE's dialog program: its head with the window-attach option,
// its quirks (backslash sequences and rich text in messages, mnemonic
// ampersands in the input label, a Qt name filter) and the command of every
// dialog it serves.
#pragma once

#include "file/texts.hpp"
#include "input/color.hpp"
#include "input/input_box.hpp"
#include "message/messagebox.hpp"
#include "message/notification.hpp"

#include <string>

namespace gvx {

// kdialog takes --attach from probe level 2 on; the option needs xprop
// and a kdialog that draws on X.
bool kdialogCanAttach();

// "kdialog" plus the attach option.
std::string kdialogHead(bool attach);

// A kdialog command line as it is run: where Qt must be told to draw on
// Wayland (kdialogNeedsWayland), its shell first exports
// QT_QPA_PLATFORM=wayland, for kdialog alone.
std::string onKdialogsDisplay(std::string const &command);

// ---- message box ----
// kdialog $(...attach...) --warningyesno "Disk full" --yes-label Ok --no-label Cancel --title "Copy";
//   if [ $? = 0 ];then echo 1;else echo 0;fi
std::string kdialogBox(Box const &box, bool attach);

// ---- input box ----
// szAnswer=$(kdialog $(...attach...) --inputbox "Name?" "Ann" --title "T");if [ $? = 0 ];then
//   printf "1%s\n" "$szAnswer";else printf "0%s\n" "$szAnswer";fi
std::string kdialogInput(input::Texts const &t, bool attach);

// ---- colour chooser ----
// kdialog --attach=0x1a00004 --getcolor --default '#f5ca20' --title "Pick"
std::string kdialogColor(ColorCall const &c, bool attach);

// ---- notification ----
// kdialog --icon 'info' --title "Title" --passivepopup "Message " 5
std::string kdialogNotify(NotifyTexts const &t);

// ---- file dialogs ----
// kdialog --getsavefilename "/home/u/a.txt" "Notes (*.txt *.md)" --title "T"
std::string kdialogSave(FileTexts const &t, bool attach);
// kdialog --getopenfilename "/home/u/" "Images (*.png *.jpg)" --multiple --separate-output --title "T"
std::string kdialogOpen(FileTexts const &t, bool attach);
// kdialog --getexistingdirectory "/srv" --title "T"
std::string kdialogFolder(FileTexts const &t, bool attach);

// kdialog's start path argument: "$PWD/" inside the quotes for a relative
// or missing path, so a working directory with blanks stays one argument.
//   /tmp/x -> "/tmp/x"      docs -> "$PWD/docs"      none -> "$PWD/"
std::string kdialogDefaultPath(FileTexts const &t);
// kdialog's filter argument as a Qt name filter, "Images (*.png *.jpg)",
// or "*.png *.jpg (*.png *.jpg)" without a description (leading blank).
// The file dialog of the KDE platform theme, which kdialog shows on a KDE
// desktop, ignores a filter written "*.png *.jpg | Images" or a bare list
// of patterns and lists every file.
std::string kdialogFilter(FileTexts const &t);
// True when kdialog would read the filter argument as an option; it then
// goes last, after "--".
bool kdialogFilterLooksLikeOption(FileTexts const &t);

}  // namespace gvx
