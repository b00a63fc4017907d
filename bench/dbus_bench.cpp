// What the notification popup costs when it is sent in process, against the
// same Notify made by hand through libdbus, and what the D-Bus rows cost a
// popup that finds no service.  A private bus with the test kit's stand-in
// service on it serves both sides alike.
//
//   gulvex_dbus_bench [--quick | --smoke]
//
// The exit status is 1 only when the measurement goes wrong (a call that
// fails, a notification that does not arrive), never for a figure.
#include "backends/desktop_notifications.hpp"
#include "core/dbus.hpp"
#include "gulvex.h"
#include "support/private_bus.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <type_traits>
#include <string>
#include <vector>

namespace {

// libdbus by hand, as a program that calls it directly would: the few
// functions a Notify needs, declared as libdbus-1.so.3 has them.
struct Raw {
    struct Error {
        char const *name, *message;
        unsigned int dummy;
        void *padding;
    };
    struct Iter {
        void *space[16];
    };
    void *(*open)(char const *, Error *);
    std::uint32_t (*registerOnBus)(void *, Error *);
    void (*close)(void *);
    void (*unrefConnection)(void *);
    void *(*newCall)(char const *, char const *, char const *, char const *);
    void (*initAppend)(void *, Iter *);
    std::uint32_t (*appendBasic)(Iter *, int, void const *);
    std::uint32_t (*openContainer)(Iter *, int, char const *, Iter *);
    std::uint32_t (*closeContainer)(Iter *, Iter *);
    void *(*callAndWait)(void *, void *, int, Error *);
    void (*unrefMessage)(void *);
    void (*initError)(Error *);
    void (*freeError)(Error *);

    bool load() {
        void *h = dlopen("libdbus-1.so.3", RTLD_LOCAL | RTLD_NOW);
        if (!h) return false;
        auto get = [h](auto &f, char const *name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(h, name));
            return f != nullptr;
        };
        return get(open, "dbus_connection_open_private") && get(registerOnBus, "dbus_bus_register") &&
               get(close, "dbus_connection_close") && get(unrefConnection, "dbus_connection_unref") &&
               get(newCall, "dbus_message_new_method_call") && get(initAppend, "dbus_message_iter_init_append") &&
               get(appendBasic, "dbus_message_iter_append_basic") &&
               get(openContainer, "dbus_message_iter_open_container") &&
               get(closeContainer, "dbus_message_iter_close_container") &&
               get(callAndWait, "dbus_connection_send_with_reply_and_block") &&
               get(unrefMessage, "dbus_message_unref") && get(initError, "dbus_error_init") &&
               get(freeError, "dbus_error_free");
    }

    void *connect(std::string const &address) {
        Error e;
        initError(&e);
        void *c = open(address.c_str(), &e);
        if (c && !registerOnBus(c, &e)) {
            close(c);
            unrefConnection(c);
            c = nullptr;
        }
        freeError(&e);
        return c;
    }

    void disconnect(void *c) {
        close(c);
        unrefConnection(c);
    }

    // Notify("bench", 0, "dialog-information", title, body, [], {}, -1)
    bool notify(void *c, char const *title, char const *body) {
        void *m = newCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                          "org.freedesktop.Notifications", "Notify");
        Iter it, sub;
        initAppend(m, &it);
        char const *app = "bench", *icon = "dialog-information";
        std::uint32_t replaces = 0;
        std::int32_t timeout = -1;
        appendBasic(&it, 's', &app);
        appendBasic(&it, 'u', &replaces);
        appendBasic(&it, 's', &icon);
        appendBasic(&it, 's', &title);
        appendBasic(&it, 's', &body);
        openContainer(&it, 'a', "s", &sub);
        closeContainer(&it, &sub);
        openContainer(&it, 'a', "{sv}", &sub);
        closeContainer(&it, &sub);
        appendBasic(&it, 'i', &timeout);
        Error e;
        initError(&e);
        void *reply = callAndWait(c, m, 3000, &e);
        freeError(&e);
        unrefMessage(m);
        if (!reply) return false;
        unrefMessage(reply);
        return true;
    }
};

double nowUs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 1000.0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The median time of `rounds` runs of `work`, in microseconds; false from
// `work` spoils the measurement.
bool measure(int rounds, std::function<bool()> const &work, double *out) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        double const start = nowUs();
        if (!work()) return false;
        times.push_back(nowUs() - start);
    }
    *out = median(times);
    return true;
}

void line(char const *what, double us, char const *note = "") {
    if (us >= 1000)
        std::printf("  %-58s %8.2f ms  %s\n", what, us / 1000, note);
    else
        std::printf("  %-58s %8.1f us  %s\n", what, us, note);
}

}  // namespace

int main(int argc, char **argv) {
    int rounds = 300;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick") || !std::strcmp(argv[i], "--smoke")) {
            rounds = 15;
        } else {
            std::fprintf(stderr, "usage: gulvex_dbus_bench [--quick | --smoke]\n");
            return 2;
        }
    }
    // The library's first use of libdbus: loading it.
    double const loadStart = nowUs();
    bool const loaded = gvx::dbus::available();
    double const loadUs = nowUs() - loadStart;
    Raw raw;
    if (!loaded || !raw.load()) {
        std::fprintf(stderr, "gulvex_dbus_bench: libdbus-1.so.3 cannot be loaded\n");
        return 1;
    }
    // Only the D-Bus rows may take the popup: PATH holds nothing.
    setenv("PATH", "/nonexistent", 1);
    unsetenv("SSH_TTY");
    unsetenv("SNAP");
    gvx::NotifyTexts const texts{"Bench", "line one\nline two", "info"};

    std::printf("D-Bus notifications (%d rounds each; medians)\n", rounds);
    line("loading libdbus (the first D-Bus row of a process)", loadUs);
    bool ok = true;
    double us = 0;
    {
        testkit::PrivateBus bus;
        bus.startService("org.freedesktop.Notifications",
                         {"--reply", "GetCapabilities=as=[[\"body\", \"body-markup\"]]", "--reply", "Notify=u=[1]"});
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        void *held = raw.connect(bus.address());
        ok = ok && held != nullptr;
        // The three sides in turn, round after round, so that the load of
        // the machine touches them alike; the ratio is the median of each
        // round's own ratio.
        std::vector<double> heldTimes, ownTimes, libraryTimes, ratios;
        for (int i = 0; i < rounds && ok; ++i) {
            double t = nowUs();
            ok = raw.notify(held, "Bench", "line one\nline two");
            heldTimes.push_back(nowUs() - t);
            t = nowUs();
            void *c = raw.connect(bus.address());
            ok = ok && c && raw.notify(c, "Bench", "line one\nline two");
            if (c) raw.disconnect(c);
            ownTimes.push_back(nowUs() - t);
            t = nowUs();
            ok = ok && gulvex_notifyPopup("Bench", "line one\nline two", "info") == 1;
            libraryTimes.push_back(nowUs() - t);
            ratios.push_back(libraryTimes.back() / ownTimes.back());
        }
        double const rawHeld = median(heldTimes), rawOwn = median(ownTimes), library = median(libraryTimes);
        raw.disconnect(held);
        std::size_t notifies = 0;
        for (auto const &call : bus.recordedCalls())
            if (call.find("\"member\": \"Notify\"") != std::string::npos) ++notifies;
        ok = ok && notifies == static_cast<std::size_t>(3 * rounds);
        line("Notify by hand, on a connection already open", rawHeld);
        line("Notify by hand, connecting for it (open, Hello, Notify, close)", rawOwn);
        char ratio[64];
        std::snprintf(ratio, sizeof ratio, "%.2fx by hand with its connection", median(ratios));
        line("gulvex_notifyPopup (dbus row)", library, ratio);
    }
    {
        // A bus with nothing on it: what the two D-Bus rows cost before the
        // popup goes on to the programs' rows.
        testkit::PrivateBus bus;
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        ok = ok && measure(rounds, [&] { return !gvx::notificationServiceRuns(texts); }, &us);
        line("detection, a bus without a notification service", us);
        setenv("SNAP", "/snap/bench/1", 1);
        ok = ok && measure(rounds, [&] { return !gvx::notificationPortalReachable(texts); }, &us);
        line("detection of the portal in a sandbox, a bus without it", us);
        unsetenv("SNAP");
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
    ok = ok && measure(rounds, [&] { return !gvx::notificationServiceRuns(texts); }, &us);
    line("detection, no session bus", us);
    gvx::dbus::hideLibraryForTests(true);
    ok = ok && measure(rounds, [&] { return !gvx::notificationServiceRuns(texts); }, &us);
    line("detection, no libdbus", us);
    if (!ok) {
        std::fprintf(stderr, "gulvex_dbus_bench: a measurement went wrong\n");
        return 1;
    }
    return 0;
}
