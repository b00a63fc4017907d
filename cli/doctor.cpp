// morlank doctor: what the library sees on this machine.
#include "commands.hpp"

#include "gulvex.h"
#include "probe/probes.hpp"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace morlank {
namespace {

void row(char const *name, int value) { std::printf("  %-28s %d\n", name, value); }
void row(char const *name, char const *value) { std::printf("  %-28s %s\n", name, value ? value : "(none)"); }
char const *env(char const *name) { return std::getenv(name) ? std::getenv(name) : "(unset)"; }

}  // namespace

int doctor(Args const &) {
    using namespace gvx;
    std::printf("morlank %s\n\nenvironment:\n", gulvex_version);
    row("DISPLAY", env("DISPLAY"));
    row("SSH_TTY", env("SSH_TTY"));
    row("XDG_SESSION_DESKTOP", env("XDG_SESSION_DESKTOP"));
    row("standard output a terminal", isTerminalRunning());
    row("gvx_isDarwin", gvx_isDarwin());
    row("graphicMode", graphicMode());
    std::printf("\nsettings:\n");
    row("gulvex_silent", gulvex_silent);
    row("gulvex_allowCursesDialogs", gulvex_allowCursesDialogs);
    row("gulvex_forceConsole", gulvex_forceConsole);
    row("gulvex_assumeGraphicDisplay", gulvex_assumeGraphicDisplay);

    std::printf("\nexported probes:\n");
    row("gvx_kdialogPresent", gvx_kdialogPresent());
    row("gvx_zenityPresent", gvx_zenityPresent());
    row("gvx_zenity3Present", gvx_zenity3Present());
    row("gvx_matedialogPresent", gvx_matedialogPresent());
    row("gvx_shellementaryPresent", gvx_shellementaryPresent());
    row("gvx_qarmaPresent", gvx_qarmaPresent());
    row("gvx_yadPresent", gvx_yadPresent());
    row("gvx_xpropPresent", gvx_xpropPresent());
    row("isDialogVersionBetter09b", isDialogVersionBetter09b());

    std::printf("\nother programs:\n");
    row("osascript", osascriptPresent());
    row("gxmessage", gxmessagePresent());
    row("gmessage", gmessagePresent());
    row("xmessage", xmessagePresent());
    row("gdialog", gdialogPresent());
    row("Xdialog", xdialogPresent());
    row("python3 with tkinter", tkinter3Present());
    row("python2 with tkinter", tkinter2Present());
    row("python dbus", pythonDbusPresent());
    row("perl Net::DBus (2 = usable)", perlDbusPresent());
    row("notify-send", notifysendPresent());
    row("dunstify", dunstifyPresent());
    row("dunst running", dunstPresent());
    row("whiptail (needs --curses)", whiptailPresent());

    std::printf("\nnames:\n");
    row("terminal command prefix", terminalCommand());
    row("dialog program (needs --curses)", dialogCommand());
    row("gPython3Name", gPython3Name);
    row("gPython2Name", gPython2Name);
    row("gPythonName", gPythonName);
    return 0;
}

}  // namespace morlank
