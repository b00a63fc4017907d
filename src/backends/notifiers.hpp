// The notification senders that are no dialog program: notify-send (here
// and, over a remote login, through a dunst of the far machine), python's
// dbus module and perl's Net::DBus talking to the notification service.
// The dialog programs' own notifications live in their modules.
#pragma once

#include "message/notification.hpp"

#include <string>

namespace gvx {

// The title and the message as one text for shell double quotes: the title
// on a line of its own, a blank after the message (zenity's and yad's
// notification text).
std::string notificationText(NotifyTexts const &t);

// notify-send "Title" "Message"
// (over a remote shell, where a dunst of the remote machine shows it)
std::string remoteNotifySend(NotifyTexts const &t);

// notify-send -i 'info' "Title | Line 1 | Line 2"
std::string notifySend(NotifyTexts const &t);

// perl -e "use Net::DBus;my \$sessionBus = Net::DBus->session;...;
//   my \$notificationId;\$notificationId = \$notificationsObject->Notify(shift, 0,
//   'info', 'Title', 'Message', [], {}, -1);"
std::string perlDbusNotify(NotifyTexts const &t);

// python3 -c "import dbus;bus=dbus.SessionBus();notif=bus.get_object(...);
//   notify=dbus.Interface(notif,'org.freedesktop.Notifications');
//   notify.Notify('',0,'info','Title','Line 1\nLine 2','','',5000)"
std::string pythonDbusNotify(NotifyTexts const &t, std::string const &interpreter);

}  // namespace gvx
