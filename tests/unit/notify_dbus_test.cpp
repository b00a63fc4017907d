// The notification popup sent in process: to a stand-in notification
// service and a stand-in portal on a private bus, and the rows below when
// neither takes it.
#include "core/dbus.hpp"
#include "gulvex.h"
#include "standin_env.hpp"
#include "support/files.hpp"
#include "support/private_bus.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace testkit;
using standin_env::awaitCallWith;
using standin_env::desktop;

namespace {

constexpr char kNotifications[] = "org.freedesktop.Notifications";
constexpr char kPortal[] = "org.freedesktop.portal.Desktop";

std::vector<std::string> const kWithMarkup = {"--reply", "GetCapabilities=as=[[\"body\", \"body-markup\"]]",
                                              "--reply", "Notify=u=[7]"};
std::vector<std::string> const kPlainText = {"--reply", "GetCapabilities=as=[[\"body\", \"actions\"]]", "--reply",
                                             "Notify=u=[7]"};

// The recorded calls of `member`.
std::vector<nlohmann::json> callsOf(PrivateBus const &bus, char const *member) {
    std::vector<nlohmann::json> found;
    for (auto const &line : bus.recordedCalls()) {
        auto call = nlohmann::json::parse(line);
        if (call["member"] == member) found.push_back(call);
    }
    return found;
}

// A desktop with yad installed (the row below) and the bus.
Scenario onBus(StandIns const &s, PrivateBus const &bus) {
    Scenario sc = desktop(s);
    sc.env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    return sc;
}

std::string queryThenShow(char const *title, char const *message, char const *icon) {
    gulvex_notifyPopup("gulvex_query", message, icon);
    std::string const word = gulvex_response;
    return word + "|" + std::to_string(gulvex_notifyPopup(title, message, icon));
}

}  // namespace

// Hostile texts arrive exactly (with the quote guard off): the summary as
// given, the body escaped only for a service that reads markup in it.
TEST(NotifyDbus, TheServiceGetsTheTextsExactly) {
    std::string const title = "T'it\"le <b>&amp; $(x) `y` \\ \xc3\xa9";
    std::string const message = "line one\nA & B <i>x</i> > 'q' \"d\" \t\xe2\x82\xac";
    struct Case {
        char const *name;
        std::vector<std::string> service;
        char const *icon;
        std::string body;
        char const *shownIcon;
    } const cases[] = {
        {"body markup", kWithMarkup, "warning",
         "line one\nA &amp; B &lt;i&gt;x&lt;/i&gt; &gt; 'q' \"d\" \t\xe2\x82\xac", "dialog-warning"},
        {"plain text", kPlainText, "info", message, "dialog-information"},
        {"no capabilities at all", {}, "error", message, "dialog-error"},
        {"no icon", kPlainText, nullptr, message, ""},
        {"another icon name", kPlainText, "face-smile", message, "face-smile"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        PrivateBus bus;
        bus.startService(kNotifications, c.service);
        StandIns s;
        s.add("yad");
        char const *icon = c.icon;
        Scenario sc = onBus(s, bus);
        sc.env["GULVEX_EXACT_TEXTS"] = "1";
        Outcome const o = runScenario(sc, [&] { return queryThenShow(title.c_str(), message.c_str(), icon); });
        EXPECT_EQ(o.value, "dbus|1") << o.describe();
        auto const notes = callsOf(bus, "Notify");
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0]["signature"], "susssasa{sv}i");
        auto const &a = notes[0]["args"];
        EXPECT_EQ(a[0], "unit_tests");
        EXPECT_EQ(a[1], 0);
        EXPECT_EQ(a[2], c.shownIcon);
        EXPECT_EQ(a[3], title);
        EXPECT_EQ(a[4], c.body);
        EXPECT_EQ(a[5], nlohmann::json::array());
        EXPECT_EQ(a[6], nlohmann::json::object());
        EXPECT_EQ(a[7], -1);
        EXPECT_TRUE(s.callsOf("yad").empty());
    }
}

// The capabilities are asked once of a service, and again of the next one
// that takes the name (here the bus starts one after the first has ended).
TEST(NotifyDbus, CapabilitiesOfEachService) {
    PrivateBus bus(std::vector<Activatable>{{kNotifications, kWithMarkup}});
    StandIns s;
    Outcome const o = runScenario(onBus(s, bus), [] {
        std::string out = std::to_string(gulvex_notifyPopup("A", "x & y", "info"));
        out += std::to_string(gulvex_notifyPopup("B", "x & y", "info"));
        gvx::dbus::Connection const c = gvx::dbus::Connection::session(2000);
        c.call(gvx::dbus::Message::methodCall(kNotifications, "/org/freedesktop/Notifications", kNotifications, "Quit"),
               2000);
        for (int i = 0; i < 100 && c.nameHasOwner(kNotifications, 2000); ++i) ::usleep(20000);
        return out + std::to_string(gulvex_notifyPopup("C", "x & y", "info"));
    });
    EXPECT_EQ(o.value, "111") << o.describe();
    EXPECT_EQ(callsOf(bus, "Notify").size(), 3u);
    EXPECT_EQ(callsOf(bus, "GetCapabilities").size(), 2u);
}

// A daemon that the bus starts on demand is started by the popup (as
// notify-send would start it), and inside a sandbox so is the portal.
TEST(NotifyDbus, TheBusStartsAServiceOnDemand) {
    struct Case {
        char const *name;
        char const *service;
        bool sandbox;
        char const *expected;
        char const *member;
        char const *trace;
    } const cases[] = {
        {"notification daemon", kNotifications, false, "dbus|1", "Notify",
         "dbusCall: org.freedesktop.Notifications.Notify\n"},
        {"portal inside a sandbox", kPortal, true, "portal|1", "AddNotification",
         "dbusCall: org.freedesktop.portal.Notification.AddNotification\n"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        PrivateBus bus(std::vector<Activatable>{{c.service, {}}});
        StandIns s;
        s.add("yad");
        Scenario sc = onBus(s, bus);
        if (c.sandbox) sc.env["SNAP"] = "/snap/app/1";
        Outcome const o = runScenario(sc, [] {
            gulvex_verbose = 1;
            return queryThenShow("Build", "All done", "info");
        });
        EXPECT_EQ(o.value, c.expected) << o.describe();
        // The trace names the call, as it prints a program's command line.
        EXPECT_NE(o.output.find(c.trace), std::string::npos) << o.output;
        EXPECT_EQ(callsOf(bus, c.member).size(), 1u) << files::readFile(bus.logPath());
        EXPECT_TRUE(s.callsOf("yad").empty());
    }
}

// Where the service is not there, or cannot be reached in process, the
// popup goes where it went before: yad's row.
TEST(NotifyDbus, WithoutTheServiceTheRowsBelowAsBefore) {
    struct Case {
        char const *name;
        char const *owned;  // the name the stand-in owns; null for none
        std::vector<std::string> service;
        bool hideLibrary;
        bool noAddress;
        char const *expected;
        std::size_t notifyCalls;
        std::string message = "All done";
    } const cases[] = {
        {"no service on the bus", nullptr, {}, false, false, "yad|1 libdbus", 0},
        {"another name only", "org.example.Other", {}, false, false, "yad|1 libdbus", 0},
        {"no libdbus", kNotifications, kPlainText, true, false, "yad|1", 0},
        // Without a bus libdbus is not even loaded.
        {"no bus address", kNotifications, kPlainText, false, true, "yad|1", 0},
        // Chosen, then refused: the row below still shows it.
        {"a service that refuses", kNotifications,
         {"--error", "Notify=org.freedesktop.DBus.Error.Failed"}, false, false, "dbus|1 libdbus", 1},
        // Bytes that are no UTF-8 cannot go over the bus: yad takes them
        // as they are.
        {"a message that is no UTF-8", kNotifications, kPlainText, false, false, "yad|1 libdbus", 0,
         "caf\xe9 \xff"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        PrivateBus bus;
        if (c.owned) bus.startService(c.owned, c.service);
        StandIns s;
        s.add("yad");
        Scenario sc = onBus(s, bus);
        if (c.noAddress) {
            sc.env["DBUS_SESSION_BUS_ADDRESS"] = std::nullopt;
            sc.env["XDG_RUNTIME_DIR"] = std::nullopt;
        }
        bool const hide = c.hideLibrary;
        std::string const message = c.message;
        Outcome const o = runScenario(sc, [hide, &message] {
            gvx::dbus::hideLibraryForTests(hide);
            std::string const shown = queryThenShow("Build", message.c_str(), "info");
            bool const loaded = files::readFile("/proc/self/maps").find("libdbus-1.so") != std::string::npos;
            return shown + (loaded ? " libdbus" : "");
        });
        EXPECT_EQ(o.value, c.expected) << o.describe();
        EXPECT_EQ(callsOf(bus, "Notify").size(), c.notifyCalls);
        Call const call = awaitCallWith(s, "yad", "--notification");
        ASSERT_FALSE(call.args.empty()) << "yad was not called";
        EXPECT_EQ(call.args, (std::vector<std::string>{"--notification", "--image=info",
                                                       "--text=Build\n" + c.message + " ", "--timeout=5"}));
    }
}

// Over a remote login the bus is the far desktop's: the remote row and the
// message box keep their places even with a service on it.
TEST(NotifyDbus, RemoteLoginsKeepTheirRow) {
    PrivateBus bus;
    bus.startService(kNotifications, kPlainText);
    StandIns s;
    s.add("dunstify", {{"name:dunst\nvendor:knopwob\n", 0, "", "-s", ""}}).add("notify-send");
    Scenario sc = onBus(s, bus);
    sc.env["SSH_TTY"] = "/dev/pts/9";
    Outcome const o = runScenario(sc, [] { return queryThenShow("Build", "All done", "info"); });
    EXPECT_EQ(o.value, "dunst|1") << o.describe();
    EXPECT_TRUE(callsOf(bus, "Notify").empty());
    EXPECT_FALSE(awaitCallWith(s, "notify-send", "Build").args.empty());
}

// Inside a sandbox the portal's Notification carries the popup, before the
// notification service; outside one the portal is not asked.
TEST(NotifyDbus, InsideASandboxThePortal) {
    struct Case {
        char const *name;
        bool sandbox;
        bool portal;
        char const *expected;
    } const cases[] = {
        {"sandbox with the portal", true, true, "portal|1"},
        {"sandbox without the portal", true, false, "dbus|1"},
        {"portal outside a sandbox", false, true, "dbus|1"},
    };
    std::string const title = "T'it\"le <b>&";
    std::string const message = "line one\n<i>A & B</i>";
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        PrivateBus bus;
        bus.startService(kNotifications, kPlainText);
        if (c.portal) bus.startService(kPortal);
        StandIns s;
        s.add("yad");
        Scenario sc = onBus(s, bus);
        if (c.sandbox) sc.env["SNAP"] = "/snap/app/1";
        sc.env["GULVEX_EXACT_TEXTS"] = "1";
        Outcome const o = runScenario(sc, [&] { return queryThenShow(title.c_str(), message.c_str(), "info"); });
        EXPECT_EQ(o.value, c.expected) << o.describe();
        auto const added = callsOf(bus, "AddNotification");
        EXPECT_EQ(callsOf(bus, "Notify").size(), c.sandbox && c.portal ? 0u : 1u);
        if (!(c.sandbox && c.portal)) {
            EXPECT_TRUE(added.empty());
            continue;
        }
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0]["interface"], "org.freedesktop.portal.Notification");
        EXPECT_EQ(added[0]["path"], "/org/freedesktop/portal/desktop");
        EXPECT_EQ(added[0]["signature"], "sa{sv}");
        EXPECT_EQ(added[0]["args"][0].get<std::string>().rfind("morlank-", 0), 0u);
        EXPECT_EQ(added[0]["args"][1], (nlohmann::json{{"title", title},
                                                       {"body", message},
                                                       {"priority", "normal"},
                                                       {"icon", {"themed", {"dialog-information"}}}}));
    }
}

// The portal's icon is a serialized GIcon of the icon themes,
// <("themed", <["name"]>)>, with the name Notify would send; no icon type
// sends no icon.
TEST(NotifyDbus, ThePortalGetsAThemedIcon) {
    struct Case {
        char const *icon;
        char const *name;  // null: no icon entry
    } const cases[] = {
        {"info", "dialog-information"}, {"warning", "dialog-warning"}, {"error", "dialog-error"},
        {"face-smile", "face-smile"},   {"", nullptr},                 {nullptr, nullptr},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.icon ? c.icon : "(null)");
        PrivateBus bus;
        bus.startService(kPortal);
        StandIns s;
        Scenario sc = onBus(s, bus);
        sc.env["SNAP"] = "/snap/app/1";
        char const *icon = c.icon;
        Outcome const o = runScenario(sc, [icon] { return std::to_string(gulvex_notifyPopup("Build", "Done", icon)); });
        EXPECT_EQ(o.value, "1") << o.describe();
        auto const added = callsOf(bus, "AddNotification");
        ASSERT_EQ(added.size(), 1u);
        nlohmann::json const &options = added[0]["typed"][1];
        if (!c.name) {
            EXPECT_FALSE(options.contains("icon")) << options;
            continue;
        }
        EXPECT_EQ(options["icon"], (nlohmann::json{{"variant", "(sv)"},
                                                   {"of", {"themed", {{"variant", "as"}, {"of", {c.name}}}}}}))
            << options;
        EXPECT_EQ(options["title"], (nlohmann::json{{"variant", "s"}, {"of", "Build"}}));
    }
}

// Two popups of one process are two notifications for the portal, not one
// replacing the other.
TEST(NotifyDbus, PortalIdsDiffer) {
    PrivateBus bus;
    bus.startService(kPortal);
    StandIns s;
    Scenario sc = onBus(s, bus);
    sc.env["SNAP"] = "/snap/app/1";
    Outcome const o = runScenario(sc, [] {
        return std::to_string(gulvex_notifyPopup("A", "a", "info")) + std::to_string(gulvex_notifyPopup("B", "b", "info"));
    });
    EXPECT_EQ(o.value, "11") << o.describe();
    auto const added = callsOf(bus, "AddNotification");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_NE(added[0]["args"][0], added[1]["args"][0]);
}
