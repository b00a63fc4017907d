// The notification popup's command builders: pure functions from the texts
// (already through the quote guard) to one shell command line.
#pragma once

#include <string>

namespace gvx {

struct NotifyTexts {
    std::string title;    // empty = none
    std::string message;  // empty = none
    std::string icon;     // icon name; empty = none
    bool osx109 = false;  // macOS 10.9 or later
    std::string python = "python3";  // the interpreter that has dbus
    bool zenity4 = false;  // zenity 4 or later: --icon in place of --window-icon
    bool silent = true;    // gulvex_silent: discard zenity's error output
};

std::string remoteNotifySendCommand(NotifyTexts const &t);
std::string appleNotifyCommand(NotifyTexts const &t);
std::string kdialogNotifyCommand(NotifyTexts const &t);
std::string yadNotifyCommand(NotifyTexts const &t);
std::string perlDbusNotifyCommand(NotifyTexts const &t);
std::string pythonDbusNotifyCommand(NotifyTexts const &t);
std::string notifySendCommand(NotifyTexts const &t);
std::string zenityNotifyCommand(NotifyTexts const &t);

}  // namespace gvx
