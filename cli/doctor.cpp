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
// A program's presence next to what its probe answers now (a graphic
// program is usable only while graphicMode is 1).
void tool(char const *program, int usable) {
    int const installed = gvx::detectPresence(program);
    std::printf("  %-28s installed %d  usable now %d\n", program, installed, usable);
}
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

    std::printf("\ndialog programs:\n");
    tool("osascript", osascriptPresent());
    tool("kdialog", gvx_kdialogPresent());
    tool("zenity", gvx_zenityPresent());
    tool("matedialog", gvx_matedialogPresent());
    tool("qarma", gvx_qarmaPresent());
    tool("yad", gvx_yadPresent());
    tool("xprop", gvx_xpropPresent());
    tool("gxmessage", gxmessagePresent());
    tool("gmessage", gmessagePresent());
    tool("xmessage", xmessagePresent());
    tool("gdialog", gdialogPresent());
    tool("Xdialog", xdialogPresent());
    tool("notify-send", notifysendPresent());
    tool("dunstify", dunstifyPresent());
    tool("dunst", dunstPresent());
    tool("whiptail", whiptailPresent());

    std::printf("\nprobe answers:\n");
    row("gvx_zenity3Present", gvx_zenity3Present());
    row("gvx_kdialogPresent", gvx_kdialogPresent());
    row("gvx_shellementaryPresent", gvx_shellementaryPresent());
    row("isDialogVersionBetter09b", isDialogVersionBetter09b());
    row("python3 with tkinter", tkinter3Present());
    row("python2 with tkinter", tkinter2Present());
    row("python with dbus", pythonDbusPresent());
    row("perl Net::DBus (2 = usable)", perlDbusPresent());

    std::printf("\nnames:\n");
    row("terminal command prefix", terminalCommand());
    row("dialog program", dialogCommand());
    row("gPython3Name", gPython3Name);
    row("gPython2Name", gPython2Name);
    row("gPythonName", gPythonName);
    std::printf("\n(dialog and whiptail are used only with --curses)\n");
    return 0;
}

}  // namespace morlank
