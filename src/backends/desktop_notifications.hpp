// Notifications sent in process over the session bus: to the desktop's
// notification service (org.freedesktop.Notifications), and inside a
// sandbox to the portal's Notification interface.  Nothing is started: the
// rows that use these come before every program that speaks D-Bus through
// a shell.
#pragma once

#include "core/dbus.hpp"
#include "message/notification.hpp"

#include <string>

namespace gvx {

// The arguments of Notify(app_name, replaces_id, app_icon, summary, body,
// actions, hints, expire_timeout):
//   Notify("morlank", 0, "dialog-warning", "Title", "Line 1\nA &amp; B", [], {}, -1)
// The body is escaped (&, <, >) only for a service that says it reads
// markup in the body ("body-markup"); the summary is plain text for every
// service.
struct NotifyArguments {
    std::string appName;
    std::string icon;
    std::string summary;
    std::string body;
};
NotifyArguments notifyArguments(NotifyTexts const &t, std::string const &appName, bool bodyMarkup);

// The icon name of an icon type: the standard names of the icon themes
// ("info" -> "dialog-information"); another name is passed on as it is.
std::string notificationIcon(std::string const &iconType);

// The portal's notification, its icon a serialized themed GIcon of the
// icon type's name (none for an empty icon type):
//   AddNotification("morlank-4711-1", {"title": "Title", "body": "Message", "priority": "normal",
//                                      "icon": <("themed", <["dialog-warning"]>)>})
dbus::Dict portalNotification(NotifyTexts const &t);

// A service owns org.freedesktop.Notifications on the session bus, or the
// bus starts one on demand.  The second counts too: a window manager's
// session often has its daemon (dunst, mako) started by the first
// notification, and notify-send further down the order would start it all
// the same, after yad's tray icon had taken the popup.
bool notificationServiceRuns(NotifyTexts const &t);
// The connection notificationServiceRuns opened is kept for the send of
// the same call; the popup's entry point ends the call with this.
void endNotificationCall();
// Inside a sandbox, the portal is on the session bus (running or
// activatable).
bool notificationPortalReachable(NotifyTexts const &t);

// The calls themselves; false when the service did not take it (then the
// next row of the order is tried).
bool sendNotification(NotifyTexts const &t);
bool sendPortalNotification(NotifyTexts const &t);

}  // namespace gvx
