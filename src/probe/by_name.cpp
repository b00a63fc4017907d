// The probes by name: what a reporting program (the morlank tool's doctor)
// reads of the library's view of the machine, through the exported
// interface only.
#include "backends/portal.hpp"
#include "core/call.hpp"
#include "core/console.hpp"
#include "core/dbus.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace gvx {
namespace {

int fromBool(bool value) { return value ? 1 : 0; }

struct IntProbe {
    char const *name;
    int (*answer)();
};

IntProbe const kIntProbes[] = {
    {"isTerminalRunning", isTerminalRunning},
    {"graphicMode", graphicMode},
    {"displayAtHand", [] { return fromBool(displayAtHand()); }},
    {"xDisplayAnswers", [] { return fromBool(xDisplayAnswers()); }},
    {"waylandDisplayAnswers", [] { return fromBool(waylandDisplayAnswers()); }},
    {"consoleAtHand", [] { return fromBool(consoleAtHand()); }},
    {"osascriptPresent", osascriptPresent},
    {"xmessagePresent", xmessagePresent},
    {"gxmessagePresent", gxmessagePresent},
    {"gmessagePresent", gmessagePresent},
    {"gdialogPresent", gdialogPresent},
    {"xdialogPresent", xdialogPresent},
    {"tkinter3Present", tkinter3Present},
    {"tkinter2Present", tkinter2Present},
    {"whiptailPresent", whiptailPresent},
    {"notifysendPresent", notifysendPresent},
    {"dunstifyPresent", dunstifyPresent},
    {"dunstPresent", dunstPresent},
    {"pythonDbusPresent", pythonDbusPresent},
    {"perlDbusPresent", perlDbusPresent},
    {"portalFileChooserVersion", [] { return static_cast<int>(portalFileChooserVersion()); }},
    {"insideSandbox", [] { return fromBool(insideSandbox()); }},
    {"dbusLibraryLoaded", [] { return fromBool(dbus::available()); }},
    // A bus answers its Hello at once: half a second is plenty.
    {"sessionBusAnswers", [] { return fromBool(static_cast<bool>(dbus::Connection::session(500))); }},
};

// Held for the life of the process, as the other texts are.
char const *portalUnusable() {
    static std::string reason;
    reason = portalUnusableReason();
    return reason.empty() ? nullptr : reason.c_str();
}

struct TextProbe {
    char const *name;
    char const *(*answer)();
};

// A text that changes with the environment, at one address for the life
// of the process.
template <std::size_t N>
char const *held(char (&into)[N], char const *text) {
    std::snprintf(into, N, "%s", text);
    return into;
}

char xReport[512], waylandReport[512], session[32];

TextProbe const kTextProbes[] = {
    {"xDisplay", [] { return held(xReport, xDisplayReport()); }},
    {"waylandDisplay", [] { return held(waylandReport, waylandDisplayReport()); }},
    {"sessionType", [] { return held(session, sessionType()); }},
    {"terminalCommand", terminalCommand},
    {"dialogCommand", dialogCommand},
    {"gPython3Name", [] { return static_cast<char const *>(gPython3Name); }},
    {"gPython2Name", [] { return static_cast<char const *>(gPython2Name); }},
    {"gPythonName", [] { return static_cast<char const *>(gPythonName); }},
    {"portalUnusableReason", portalUnusable},
};

template <typename Probe, std::size_t N>
Probe const *named(Probe const (&table)[N], char const *name) {
    if (!name) return nullptr;
    for (Probe const &probe : table)
        if (std::strcmp(probe.name, name) == 0) return &probe;
    return nullptr;
}

}  // namespace
}  // namespace gvx

extern "C" int gulvex_probe(char const *aProbeName) {
    gvx::OneCallAtATime const oneCall;  // the probes' caches are shared with the dialogs
    gvx::IntProbe const *probe = gvx::named(gvx::kIntProbes, aProbeName);
    return probe ? probe->answer() : -1;
}

extern "C" char const *gulvex_probeText(char const *aProbeName) {
    gvx::OneCallAtATime const oneCall;  // the probes' caches are shared with the dialogs
    gvx::TextProbe const *probe = gvx::named(gvx::kTextProbes, aProbeName);
    return probe ? probe->answer() : nullptr;
}

extern "C" int gulvex_installed(char const *aProgram) {
    gvx::OneCallAtATime const oneCall;  // the probes' caches are shared with the dialogs
    if (!aProgram || !*aProgram) return 0;
    return gvx::detectPresence(aProgram);
}
