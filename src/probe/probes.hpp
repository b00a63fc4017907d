// The environment probes.  Every probe fills a process-wide cache on its
// first call (-1 not yet probed, 0 absent, 1 present, 2+ a richer level) and
// keeps it for the life of the process; the probes of graphic programs apply
// graphicMode() afresh on every call.
#pragma once

#include "core/process.hpp"

#include <optional>
#include <string>

namespace gvx {

// A probe that starts a program says nothing about the machine when the
// program could not be started for a passing shortage (too many open files
// or processes, no memory): such an answer is used for the call at hand
// but not kept, so the next call asks again.
class ShortageWatch {
public:
    ShortageWatch() : before_(passingShortages()) {}
    // The answer `cache` holds now; the cache itself goes back to "not yet
    // probed" when a start failed for a shortage since the watch began.
    int answer(int &cache) const {
        int const held = cache;
        if (passingShortages() != before_) cache = -1;
        return held;
    }
    bool sawShortage() const { return passingShortages() != before_; }

private:
    unsigned long before_;
};

// --- presence and display context ---
int detectPresence(char const *name);  // "command -v", resolved path must hold the name
// The answer of the presence probe for the line "command -v" printed.
bool presentFromLine(char const *name, std::optional<std::string> line);
int isTerminalRunning();               // standard output is a terminal
int graphicMode();                     // a graphic display is usable now (not cached)
bool displayAtHand();                  // a display a new window can open on (not cached)
// An X display for the programs that draw only on X (tkinter, the xmessage
// family, Xdialog, xterm): one that answers (Xwayland counts), or one the
// caller assumes, or the macOS rule (not cached).
bool xAtHand();

// --- the displays that answer (each checked once per value of its variables) ---
bool xDisplayAnswers();        // DISPLAY names an X server that accepts a connection
bool waylandDisplayAnswers();  // WAYLAND_DISPLAY (or wayland-0) names a listening socket
char const *xDisplayReport();        // what was tried for DISPLAY and how it went
char const *waylandDisplayReport();  // the same for Wayland
char const *sessionType();           // "X11", "Wayland only", "Wayland with Xwayland" or "none"
int osascriptPresent();
int isOsxVersionBetter109();

// A program whose presence is all there is to probe: searched for on the
// first question, the answer kept for the life of the process.
class Presence {
public:
    explicit constexpr Presence(char const *program) : program_(program) {}
    char const *name() const { return program_; }
    bool installed() {
        if (cache_ < 0) cache_ = detectPresence(program_);
        return cache_ == 1;
    }
    // Found installed by a question asked before (asks nothing itself).
    bool foundInstalled() const { return cache_ == 1; }
    // Installed, and a graphic display usable now (asked afresh each time).
    bool onDisplay() { return installed() && graphicMode(); }
    // Installed, and an X display at hand now.
    bool onXDisplay() { return installed() && graphicMode() && xAtHand(); }

private:
    char const *program_;
    int cache_ = -1;
};

// The console warning, which names what this session lacks: the dialog
// programs ("missing software!", gulvex_needs), or, where some are
// installed, a display that answers.
struct ConsoleWarning {
    std::string title;
    std::string text;
};
ConsoleWarning consoleWarning();
// The dialog programs found installed by the backend orders so far,
// whatever the display (it looks nothing up itself): "zenity, kdialog", or
// empty.
std::string installedDialogPrograms();

// --- terminal emulator and curses tools ---
// Prefix that runs a quoted script in a new terminal window; null when no
// emulator is installed or there is no display to open the window on.
char const *terminalCommand();
char const *dialogCommand();    // "dialog" / "/opt/local/bin/dialog", or null
int whiptailPresent();
// True when either curses program may be used and a terminal is at hand.
bool terminalAtHand();

// --- desktop dialog tools (0/1, gated) ---
int xmessagePresent();
int gxmessagePresent();
int gmessagePresent();
int gdialogPresent();
int xdialogPresent();
int python3Present();  // not gated
int python2Present();  // not gated
int tkinter3Present();
int tkinter2Present();
extern char gPython3Name[16];
extern char gPython2Name[16];

// --- notifications ---
int pythonDbusPresent();
int perlDbusPresent();  // 0, 1, or 2 when perl with Net::DBus works
int notifysendPresent();
int dunstifyPresent();
int dunstPresent();
extern char gPythonName[16];

// kdialog draws on Wayland only when Qt is told to: no X display answers
// and the caller has not chosen a Qt platform himself.
bool kdialogNeedsWayland();

// True when the installed zenity is version 4 or later (GTK 4), which
// renamed --icon-name and --window-icon to --icon, and warns that it
// ignores --confirm-overwrite and --attach.  Not an exported probe: the
// version class keeps its meaning.
bool zenity4();

// --- version parsers, pure ---
int zenityVersionClass(std::string const &versionLine);
bool gnomeTerminalVersionUsable(std::string const &versionLine);
bool dialogVersionBetter09b(std::string const &versionLine);

}  // namespace gvx
