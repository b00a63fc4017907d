#include "message/notify_commands.hpp"

#include "core/interpreters.hpp"
#include "core/quoting.hpp"
#include "core/text.hpp"

namespace gvx {
namespace {

std::string dq(std::string const &text) { return shellDq(text); }

}  // namespace

// notify-send "Title" "Message"
// (over a remote shell, where a dunst of the remote machine shows it)
// The texts are plain arguments: when one starts with "-" the options are
// ended first, or notify-send would read it as an option.
std::string remoteNotifySendCommand(NotifyTexts const &t) {
    bool const dash = (!t.title.empty() && t.title[0] == '-') || (!t.message.empty() && t.message[0] == '-');
    std::string s = dash ? "notify-send -- \"" : "notify-send \"";
    if (!t.title.empty()) s += dq(t.title) + "\" \"";
    s += dq(t.message);
    s += "\"";
    return s;
}

// osascript  -e 'try' -e 'display notification "Message " with title "Title" ' -e 'end try'
// (before 10.9 inside tell application "System Events" / Activate / end tell)
std::string appleNotifyCommand(NotifyTexts const &t) {
    std::string s = "osascript ";
    if (!t.osx109) s += " -e 'tell application \"System Events\"' -e 'Activate'";
    s += " -e 'try' -e 'display notification \"";
    s += appleArg(t.message.c_str());
    s += " \" ";
    if (!t.title.empty()) s += "with title \"" + appleArg(t.title.c_str()) + "\" ";
    s += "' -e 'end try'";
    if (!t.osx109) s += " -e 'end tell'";
    return s;
}

// kdialog --icon 'info' --title "Title" --passivepopup "Message " 5
std::string kdialogNotifyCommand(NotifyTexts const &t) {
    std::string s = "kdialog";
    if (!t.icon.empty()) s += " --icon '" + shellSq(t.icon) + "'";
    if (!t.title.empty()) s += " --title \"" + dq(t.title) + "\"";
    s += " --passivepopup";
    s += " \"" + dq(t.message) + " \" 5";
    return s;
}

// yad --notification --image="info" --text="Title
// Message " --timeout=5 >/dev/null &
// A yad notification is a tray icon that stays until it is clicked (on a
// desktop without a tray, for ever): it runs in the background, output
// away from the pipe, and ends by itself after 5 seconds.
std::string yadNotifyCommand(NotifyTexts const &t) {
    std::string s = "yad --notification";
    if (!t.icon.empty()) s += " --image=\"" + dq(t.icon) + "\"";
    s += " --text=\"";
    if (!t.title.empty()) s += dq(t.title) + "\n";
    s += dq(t.message);
    s += " \" --timeout=5 >/dev/null &";
    return s;
}

// perl -e "use Net::DBus;my \$sessionBus = Net::DBus->session;...;
//   my \$notificationId;\$notificationId = \$notificationsObject->Notify(shift, 0,
//   'info', 'Title', 'Message', [], {}, -1);"
std::string perlDbusNotifyCommand(NotifyTexts const &t) {
    std::string s =
        "perl -e \"" + std::string(kPerlIncGuard) + "use Net::DBus;my \\$sessionBus = Net::DBus->session;"
        "my \\$notificationsService = \\$sessionBus->get_service('org.freedesktop.Notifications');"
        "my \\$notificationsObject = \\$notificationsService->get_object('/org/freedesktop/Notifications',"
        "'org.freedesktop.Notifications');";
    s += "my \\$notificationId;\\$notificationId = \\$notificationsObject->Notify(shift, 0, '";
    s += perlArg(t.icon.c_str()) + "', '" + perlArg(t.title.c_str()) + "', '" + perlArg(t.message.c_str());
    s += "', [], {}, -1);\" ";
    return s;
}

// python3 -c "import dbus;bus=dbus.SessionBus();notif=bus.get_object(...);
//   notify=dbus.Interface(notif,'org.freedesktop.Notifications');
//   notify.Notify('',0,'info','Title','Line 1\nLine 2','','',5000)"
std::string pythonDbusNotifyCommand(NotifyTexts const &t) {
    std::string s = kPythonUtf8 + t.python;
    s += " -c \"" + std::string(kPythonPathGuard) + "import dbus;bus=dbus.SessionBus();";
    s += "notif=bus.get_object('org.freedesktop.Notifications','/org/freedesktop/Notifications');";
    s += "notify=dbus.Interface(notif,'org.freedesktop.Notifications');";
    s += "notify.Notify('',0,'";
    s += pyArg(t.icon.c_str()) + "','" + pyArg(t.title.c_str()) + "','" + pyArg(t.message.c_str());
    s += "','','',5000)\"";
    return s;
}

// notify-send -i 'info' "Title | Line 1 | Line 2"
// One summary line: line breaks become " | ", tabs two blanks.
std::string notifySendCommand(NotifyTexts const &t) {
    std::string s = "notify-send";
    if (!t.icon.empty()) s += " -i '" + shellSq(t.icon) + "'";
    std::string summary;
    if (!t.title.empty()) summary += t.title + " | ";
    if (!t.message.empty()) summary += flattenOneLine(t.message.c_str());
    // The summary is a plain argument: a leading "-" would be an option.
    if (!summary.empty() && summary[0] == '-') s += " --";
    s += " \"" + dq(summary) + "\"";
    return s;
}

// zenity --notification --window-icon 'info' --text "Title
// Message "
std::string zenityNotifyCommand(NotifyTexts const &t) {
    std::string s = "zenity --notification";
    if (!t.icon.empty()) s += " --window-icon '" + shellSq(t.icon) + "'";
    s += " --text \"";
    if (!t.title.empty()) s += dq(t.title) + "\n";
    s += dq(t.message);
    s += " \"";
    return s;
}

}  // namespace gvx
