#include "backends/desktop_notifications.hpp"

#include "core/environment.hpp"
#include "gulvex.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace gvx {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kServicePath[] = "/org/freedesktop/Notifications";
constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kPortalInterface[] = "org.freedesktop.portal.Notification";

// The bus itself answers in well under a millisecond; a bus that takes a
// second is not one to show a notification through.
constexpr int kBusTimeoutMs = 1000;
// A running service answers Notify at once.  One that does not within this
// time is passed over for the next row.
constexpr int kServiceTimeoutMs = 3000;
// The portal may have to be started by the bus first (half a second to a
// second, more with some backends).
constexpr int kPortalTimeoutMs = 5000;

void trace(char const *call) {
    if (gulvex_verbose) {
        std::printf("dbusCall: %s\n", call);
        std::fflush(stdout);
    }
}

std::string appName() {
    char const *name = program_invocation_short_name;
    return name != nullptr && *name != '\0' && dbus::validUtf8(name) ? name : "morlank";
}

std::string escapeBodyMarkup(std::string const &text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

bool hasCapability(dbus::Connection const &bus, char const *capability) {
    dbus::Message const reply = bus.call(
        dbus::Message::methodCall(kService, kServicePath, kService, "GetCapabilities"), kServiceTimeoutMs);
    auto const arguments = reply.arguments();
    if (arguments.empty()) return false;
    auto const *list = std::get_if<dbus::Strings>(&arguments[0].value);
    if (list == nullptr) return false;
    for (auto const &item : *list)
        if (item == capability) return true;
    return false;
}

bool activatable(dbus::Connection const &bus, std::string const &name) {
    dbus::Message const reply = bus.call(dbus::Message::methodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                                   "org.freedesktop.DBus", "ListActivatableNames"),
                                         kBusTimeoutMs);
    auto const arguments = reply.arguments();
    if (arguments.empty()) return false;
    auto const *list = std::get_if<dbus::Strings>(&arguments[0].value);
    if (list == nullptr) return false;
    for (auto const &item : *list)
        if (item == name) return true;
    return false;
}

}  // namespace

std::string notificationIcon(std::string const &iconType) {
    if (iconType == "info") return "dialog-information";
    if (iconType == "warning") return "dialog-warning";
    if (iconType == "error") return "dialog-error";
    if (iconType == "question") return "dialog-question";
    return iconType;
}

NotifyArguments notifyArguments(NotifyTexts const &t, std::string const &app, bool bodyMarkup) {
    return {app, notificationIcon(t.icon), t.title, bodyMarkup ? escapeBodyMarkup(t.message) : t.message};
}

dbus::Dict portalNotification(NotifyTexts const &t) {
    return {{"title", t.title}, {"body", t.message}, {"priority", std::string("normal")}};
}

// Over a remote login the session bus (when there is one) is that of the
// far machine's desktop, not of the person at the keyboard: the remote row
// keeps its place.
bool notificationServiceRuns(NotifyTexts const &) {
    if (remoteLogin() || !dbus::available()) return false;
    dbus::Connection const bus = dbus::Connection::session(kBusTimeoutMs);
    return bus && (bus.nameHasOwner(kService, kBusTimeoutMs) || activatable(bus, kService));
}

bool notificationPortalReachable(NotifyTexts const &) {
    if (!insideSandbox() || remoteLogin() || !dbus::available()) return false;
    dbus::Connection const bus = dbus::Connection::session(kBusTimeoutMs);
    return bus && (bus.nameHasOwner(kPortal, kBusTimeoutMs) || activatable(bus, kPortal));
}

bool sendNotification(NotifyTexts const &t) {
    dbus::Connection const bus = dbus::Connection::session(kBusTimeoutMs);
    if (!bus) return false;
    NotifyArguments const a = notifyArguments(t, appName(), hasCapability(bus, "body-markup"));
    dbus::Message call = dbus::Message::methodCall(kService, kServicePath, kService, "Notify");
    call.add(a.appName)
        .add(std::uint32_t{0})
        .add(a.icon)
        .add(a.summary)
        .add(a.body)
        .add(dbus::Strings{})
        .add(dbus::Dict{})
        .add(std::int32_t{-1});
    trace("org.freedesktop.Notifications.Notify");
    return static_cast<bool>(bus.call(call, kServiceTimeoutMs));
}

bool sendPortalNotification(NotifyTexts const &t) {
    dbus::Connection const bus = dbus::Connection::session(kBusTimeoutMs);
    if (!bus) return false;
    // The id names the notification for the portal (a second one with the
    // same id would replace the first): unique per process and call.
    static std::atomic<unsigned> serial{0};
    std::string const id = "morlank-" + std::to_string(getpid()) + "-" + std::to_string(std::time(nullptr)) + "-" +
                           std::to_string(++serial);
    dbus::Message call = dbus::Message::methodCall(kPortal, kPortalPath, kPortalInterface, "AddNotification");
    call.add(id).add(portalNotification(t));
    trace("org.freedesktop.portal.Notification.AddNotification");
    return static_cast<bool>(bus.call(call, kPortalTimeoutMs));
}

}  // namespace gvx
