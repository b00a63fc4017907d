// Notification probes: python dbus, perl Net::DBus, notify-send, dunst.
#include "probe/probes.hpp"

#include "core/environment.hpp"
#include "core/interpreters.hpp"
#include "core/program.hpp"
#include "core/runner.hpp"
#include "gulvex.h"

#include <cstdio>
#include <cstdlib>

namespace gvx {

// Names the interpreter tried last, also when that try failed, so it means something only after
// pythonDbusPresent has answered 1.
char gPythonName[16];

namespace {

int pythonDbusCache = -1;
int perlDbusCache = -1;
Presence notifySendTool("notify-send");
int dunstifyCache = -1;
int dunstCache = -1;

// Follows the path guard on the try line: the statements share that line, so a failure in one of
// them lands in the except branch, which prints 0.
constexpr char kPythonDbusTest[] =
    "import dbus;bus=dbus.SessionBus();"
    "notif=bus.get_object('org.freedesktop.Notifications','/org/freedesktop/Notifications');"
    "notify=dbus.Interface(notif,'org.freedesktop.Notifications');\nexcept:\n\tprint(0);";

bool dbusWorksWith(char const *interpreter) {
    std::snprintf(gPythonName, sizeof gPythonName, "%s", interpreter);
    return programPrintsNothingAndSucceeds({gPythonName, "-c", std::string("try:\n\t") + kPythonPathGuard + kPythonDbusTest},
                                           ErrorOutput::Discarded);
}

}  // namespace

int pythonDbusPresent() {
    int level = pythonDbusCache;
    if (level < 0) {
        ShortageWatch const watch;
        pythonDbusCache = 0;
        // Python 2 is tried first, and python 3 only when that fails, so with both working
        // gPythonName stays "python2".
        if (python2Present() && dbusWorksWith(gPython2Name)) pythonDbusCache = 1;
        if (!pythonDbusCache && python3Present() && dbusWorksWith(gPython3Name)) pythonDbusCache = 1;
        if (gulvex_verbose) {
            std::printf("lPythonDbusPresent %d\n", pythonDbusCache);
            std::printf("gPythonName %s\n", gPythonName);
        }
        // answer() may put the cache back to -1, so the gate below tests this copy; a -1 read from
        // the cache would pass as a yes.
        level = watch.answer(pythonDbusCache);
    }
    if (!level || !graphicMode()) return 0;
    if (gvx_isDarwin() && remoteLogin()) return 0;
    return 1;
}

int perlDbusPresent() {
    int level = perlDbusCache;
    if (level < 0) {
        ShortageWatch const watch;
        perlDbusCache = detectPresence("perl");
        if (perlDbusCache) {
            // Net::DBus loads and reaches the notification service when perl
            // starts and says nothing at all.
            ProgramAnswer const answer = runProgram(
                {"perl", "-e",
                 std::string(kPerlIncGuard) +
                     "use Net::DBus;Net::DBus->session->get_service('org.freedesktop.Notifications')"},
                ErrorOutput::WithOutput, Status::NotNeeded);
            // Silence alone is not enough: a perl that never started gives no line either. With
            // error output merged in, a warning leaves the level at 1.
            if (answer.started && !answer.firstLine) perlDbusCache = 2;
            if (gulvex_verbose) std::printf("perl-dbus %d\n", perlDbusCache);
        }
        level = watch.answer(perlDbusCache);
    }
    // Level 1, perl without a working Net::DBus, is passed on too; a caller that needs the service
    // must compare with 2.
    return graphicMode() ? level : 0;
}

int notifysendPresent() { return notifySendTool.onDisplay(); }

int dunstifyPresent() {
    int level = dunstifyCache;
    if (level < 0) {
        ShortageWatch const watch;
        dunstifyCache = detectPresence("dunstify");
        if (dunstifyCache) {
            std::optional<std::string> line = firstLineOf("dunstify -s");
            // The line feed is part of the match, so a longer name that merely starts with dunst
            // does not count.
            dunstifyCache = line && line->find("name:dunst\n") != std::string::npos;
            if (gulvex_verbose) std::printf("lDunstifyPresent %d\n", dunstifyCache);
        }
        level = watch.answer(dunstifyCache);
    }
    return level ? graphicMode() : 0;
}

int dunstPresent() {
    int level = dunstCache;
    if (level < 0) {
        ShortageWatch const watch;
        dunstCache = detectPresence("dunst");
        if (dunstCache) {
            // An installed dunst shows nothing unless it runs, so the process list decides; grep
            // -v grep drops the search's own grep, which could otherwise match itself.
            dunstCache = firstLineOf("ps -e | grep dunst | grep -v grep") ? 1 : 0;
            if (gulvex_verbose) std::printf("lDunstPresent %d\n", dunstCache);
        }
        level = watch.answer(dunstCache);
    }
    return level ? graphicMode() : 0;
}

}  // namespace gvx
