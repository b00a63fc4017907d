/*
 * Builds shell command lines, and one bare text, that show a title and a message as a desktop
 * notification; the strings are returned and nothing is run here. Each text is escaped for the
 * place it lands in: shell quotes, or a perl or python literal inside a double-quoted script.
 */
#include "backends/notifiers.hpp"

#include "core/interpreters.hpp"
#include "core/quoting.hpp"
#include "core/text.hpp"

namespace gvx {

std::string notificationText(NotifyTexts const &t) {
    std::string text;
    if (!t.title.empty()) text += shellDq(t.title) + "\n";
    return text + shellDq(t.message) + " ";
}

// The texts are plain arguments: when one starts with "-" the options are
// ended first, or notify-send would read it as an option.
std::string remoteNotifySend(NotifyTexts const &t) {
    // The title is left out when empty, so the message can be the first argument; a dash at the
    // start of either one ends the options.
    bool const dash = (!t.title.empty() && t.title[0] == '-') || (!t.message.empty() && t.message[0] == '-');
    // The prefix already opens the quotes that a title closes and reopens: "Hi" and "Yo" give
    // notify-send "Hi" "Yo".
    std::string s = dash ? "notify-send -- \"" : "notify-send \"";
    if (!t.title.empty()) s += shellDq(t.title) + "\" \"";
    s += shellDq(t.message);
    s += "\"";
    return s;
}

// One summary line: line breaks become " | ", tabs two blanks.
std::string notifySend(NotifyTexts const &t) {
    std::string s = "notify-send";
    if (!t.icon.empty()) s += " -i '" + shellSq(t.icon) + "'";
    // Title and message are joined before the dash test, so a message "-5" after a title "T" gives
    // "T | -5" and needs no "--".
    std::string summary;
    if (!t.title.empty()) summary += t.title + " | ";
    if (!t.message.empty()) summary += flattenOneLine(t.message.c_str());
    // The summary is a plain argument: a leading "-" would be an option.
    if (!summary.empty() && summary[0] == '-') s += " --";
    s += " \"" + shellDq(summary) + "\"";
    return s;
}

std::string perlDbusNotify(NotifyTexts const &t) {
    // The backslash before each $ keeps the shell from expanding perl's variables inside the
    // double quotes.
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

std::string pythonDbusNotify(NotifyTexts const &t, std::string const &interpreter) {
    std::string s = kPythonUtf8 + interpreter;
    s += " -c \"" + std::string(kPythonPathGuard) + "import dbus;bus=dbus.SessionBus();";
    s += "notif=bus.get_object('org.freedesktop.Notifications','/org/freedesktop/Notifications');";
    s += "notify=dbus.Interface(notif,'org.freedesktop.Notifications');";
    s += "notify.Notify('',0,'";
    s += pyArg(t.icon.c_str()) + "','" + pyArg(t.title.c_str()) + "','" + pyArg(t.message.c_str());
    // The popup asks for 5000 milliseconds, where the perl call's -1 leaves the time to the
    // notification service.
    s += "','','',5000)\"";
    return s;
}

}  // namespace gvx
