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

// What one call of the popup learnt on the bus, from the row's question to
// its send: the connection (one per call, not one per step) and the
// service's unique name.  Dropped (and the connection closed) when the
// call ends.
struct ThisCall {
    dbus::Connection bus;
    std::string owner;  // empty: the bus starts the service on demand
};
ThisCall &thisCall() {
    static ThisCall call;
    return call;
}

// Whether the service reads markup in the body, asked once per service
// process (its unique name changes when another takes its place).
bool readsBodyMarkup(dbus::Connection const &bus, std::string const &owner) {
    static std::string askedOf;
    static bool markup = false;
    if (!owner.empty() && owner == askedOf) return markup;
    dbus::Message const reply = bus.call(
        dbus::Message::methodCall(kService, kServicePath, kService, "GetCapabilities"), kServiceTimeoutMs);
    auto const arguments = reply.arguments();
    auto const *list = arguments.empty() ? nullptr : std::get_if<dbus::Strings>(&arguments[0].value);
    markup = false;
    if (list != nullptr)
        for (auto const &item : *list)
            if (item == "body-markup") markup = true;
    // A service started by this call has a name only now.
    askedOf = owner.empty() ? bus.nameOwner(kService, kBusTimeoutMs) : owner;
    return markup;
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

// Texts that are no UTF-8 cannot go over the bus; the programs' rows take
// them as they are.
bool sendable(NotifyTexts const &t) {
    return dbus::validUtf8(t.title) && dbus::validUtf8(t.message) && dbus::validUtf8(t.icon);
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
    dbus::Dict notification{{"title", t.title}, {"body", t.message}, {"priority", std::string("normal")}};
    // The portal takes a themed or a bytes icon, never a file's: the same
    // theme name that Notify sends.
    if (!t.icon.empty()) notification.emplace_back("icon", dbus::ThemedIcon{{notificationIcon(t.icon)}});
    return notification;
}

// (Over a remote login the rows above these, or the message box, take the
// popup: the bus there is the far desktop's.)
bool notificationServiceRuns(NotifyTexts const &t) {
    if (dbus::Connection::sessionAddress().empty() || !dbus::available() || !sendable(t)) return false;
    ThisCall &call = thisCall();
    call.bus = dbus::Connection::session(kBusTimeoutMs);
    if (!call.bus) return false;
    call.owner = call.bus.nameOwner(kService, kBusTimeoutMs);
    return !call.owner.empty() || activatable(call.bus, kService);
}

void endNotificationCall() { thisCall() = ThisCall(); }

bool notificationPortalReachable(NotifyTexts const &t) {
    if (!insideSandbox() || dbus::Connection::sessionAddress().empty() || !dbus::available() || !sendable(t))
        return false;
    dbus::Connection const bus = dbus::Connection::session(kBusTimeoutMs);
    return bus && (bus.nameHasOwner(kPortal, kBusTimeoutMs) || activatable(bus, kPortal));
}

bool sendNotification(NotifyTexts const &t) {
    ThisCall here = std::move(thisCall());
    if (!here.bus) {
        here.bus = dbus::Connection::session(kBusTimeoutMs);
        if (!here.bus) return false;
        here.owner = here.bus.nameOwner(kService, kBusTimeoutMs);
    }
    dbus::Connection const &bus = here.bus;
    NotifyArguments const a = notifyArguments(t, appName(), readsBodyMarkup(bus, here.owner));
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
