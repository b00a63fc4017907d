// morlank doctor: which program each dialog uses here and why, what to
// install for a better one, and (with --verbose) every probe's answer.
#include "tool.hpp"

#include "gulvex.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace morlank {
namespace {

// Reports how each dialog would be served on this machine, as aligned text or as one JSON object.
// choices() queries every dialog and turns the word each query leaves in gulvex_response into a
// Choice, with why() and better() explaining it from the same probes. run() then prints those
// choices between the display, terminal, D-Bus and portal findings. Nearly everything shown is
// read from the library's global settings and probes at that moment, so the settings must be in
// place before run() is called.
struct Choice {
    std::string dialog, program, why, better;
};

bool isOneOf(std::string const &word, std::initializer_list<char const *> words) {
    for (char const *w : words)
        if (word == w) return true;
    return false;
}

// These words are kept apart from the graphic ones because they mean different things by dialog:
// for notify they are the proper answer, for another dialog only a substitute.
bool notificationWord(std::string const &w) {
    return isOneOf(w, {"dbus", "python-dbus", "perl-dbus", "notifysend", "dunst"});
}
// Every word that names neither a terminal prompt, a curses program, a
// notification, nor nothing, names a graphic program.
bool graphicWord(std::string const &w) {
    return !isOneOf(w, {"basicinput", "dialog", "whiptail", "no_solution", ""}) && !notificationWord(w);
}

// Folds a probe's number into yes or no, with zero and negative answers both counting as no. Where
// the number itself matters, as with the portal version, gulvex_probe is called directly.
bool probe(char const *name) { return gulvex_probe(name) > 0; }
// The library's own test of a terminal: descriptor 1 as it was at its
// first question, not as the tool has rearranged it since.
bool onTerminal() { return probe("isTerminalRunning"); }
// Where the library puts a prompt or a curses program when it is not on
// its own terminal.
bool inNewWindow() { return !onTerminal() && gulvex_probeText("terminalCommand") != nullptr; }

// The order matters: the controlling terminal is named only when standard output is not one, so
// the more direct answer wins.
std::string terminalSeen() {
    if (onTerminal()) return "standard output is a terminal";
    if (probe("consoleAtHand")) return "the controlling terminal (/dev/tty)";
    return "none";
}

// The reason for the word a dialog's query left, in the same terms as the
// backend order that chose it; a word that cannot show anything here has
// no other reason than that.
std::string why(std::string const &dialog, std::string const &word) {
    // The tests run from the special to the general. "portal" and "applescript" also pass
    // graphicWord, and "dbus" also passes notificationWord, so their own lines must stay above
    // those tests or they would get the vaguer reason.
    if (!canShow(word.c_str())) return "nothing can show it: no usable program, no display and no terminal";
    if (word == "applescript") return "AppleScript through osascript";
    if (dialog == "notify" && word == "portal") return "the portal's notifications, inside a sandbox";
    if (dialog == "notify" && word == "dbus") return "the desktop's notification service, on the session bus";
    if (word == "portal") return "the desktop's file chooser portal, on the session bus";
    if (graphicWord(word)) return "installed, and a display is at hand";
    if (notificationWord(word)) {
        if (dialog == "notify") return word == "dunst" ? "the remote machine's dunst" : "a desktop notification";
        return "a desktop notification stands in for the plain ok box";
    }
    if (word == "dialog" || word == "whiptail")
        return inNewWindow() ? "curses program in a new terminal window (--curses)"
                             : "curses program in this terminal (--curses)";
    // Once the words above are ruled out, what is left is the plain prompt, "basicinput". A new
    // word that is not graphic needs its own line above, or it will be described as a prompt.
    return inNewWindow() ? "a prompt in a new terminal window" : "a prompt on this terminal";
}

// What would serve the dialog better, or nothing when it is served well or
// the terminal was asked for.
std::string better(std::string const &dialog, std::string const &word) {
    // Covers the portal and osascript too, since graphicWord accepts whatever is not listed as a
    // prompt, curses program, notification or nothing.
    if (graphicWord(word)) return "";
    if (dialog == "notify" && notificationWord(word)) return "";
    bool const display = probe("displayAtHand");
    // With the console forced, a working prompt is what the user wanted. If even that cannot be
    // shown, the advice below still applies.
    if (display && gulvex_forceConsole && canShow(word.c_str())) return "";
    // Without a display a graphic program would not help, so the advice stays with the terminal:
    // curses is already the best there, then comes having a terminal at all, then installing
    // dialog, and last just switching --curses on.
    if (!display) {
        if (word == "dialog" || word == "whiptail") return "";
        if (!probe("consoleAtHand")) return "run it in a terminal, or where a display is at hand";
        if (!gulvex_installed("dialog")) return "install dialog (Debian package dialog) and use --curses";
        return "use --curses: dialog draws the dialogs in the terminal";
    }
    // A display is at hand but no graphic program was chosen. A dialog other than notify that was
    // given "notifysend" also ends here and is told to install zenity.
    if (dialog == "notify") return "install notify-send (Debian package libnotify-bin)";
    return "install zenity (Debian package zenity)";
}

std::vector<Choice> choices() {
    std::vector<Choice> out;
    queryEveryDialog([&](char const *dialog) {
        // The word is copied at once, because gulvex_response is one global buffer that queries
        // overwrite. An empty response counts as "no_solution", which canShow refuses.
        std::string const word = gulvex_response[0] ? gulvex_response : "no_solution";
        // The program column shows "none" for a word that cannot be shown, while why() and
        // better() get the word itself. So "basicinput" with no terminal is listed as "none" but
        // still judged as a prompt.
        out.push_back({dialog, canShow(word.c_str()) ? word : "none", why(dialog, word), better(dialog, word)});
    });
    return out;
}

// The file chooser portal: its version, or why it is not usable.
std::string portal() {
    // Read as a number rather than through probe(), since the version is printed: 4 gives "version
    // 4". Zero or less means unusable, and the reason is then asked for separately.
    int const version = gulvex_probe("portalFileChooserVersion");
    std::string const where = probe("insideSandbox") ? " (inside a sandbox: first for the file dialogs)" : "";
    if (version > 0) return "version " + std::to_string(version) + where;
    char const *reason = gulvex_probeText("portalUnusableReason");
    return std::string("not usable: ") + (reason ? reason : "unknown") + where;
}

// The in-process D-Bus client: whether libdbus was found, and whether a
// session bus answers.
std::string dbusSeen() {
    // Each step depends on the one before: without the library no bus can be asked, and the
    // address is worth showing only when the bus stays silent.
    if (!probe("dbusLibraryLoaded")) return "libdbus-1.so.3 not found (no portal, no in-process notifications)";
    if (probe("sessionBusAnswers")) return "libdbus-1.so.3 loaded, the session bus answers";
    char const *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return std::string("libdbus-1.so.3 loaded, no session bus answers") +
           (address ? std::string(" (DBUS_SESSION_BUS_ADDRESS=") + address + ")" : "");
}

// Turns a null answer into an empty string, because building a std::string from a null pointer is
// undefined.
std::string text(char const *probeName) {
    char const *t = gulvex_probeText(probeName);
    return t ? t : "";
}

// Keeps a variable that is set but empty ("DISPLAY=") distinct from one that is not set.
std::string variable(char const *name) {
    char const *value = std::getenv(name);
    return value ? std::string(name) + "=" + value : std::string(name) + " is not set";
}

// Displays that really answer come first, so "assumed" appears only when neither X nor Wayland
// does. With both answering, Wayland is named first, as in "yes (WAYLAND_DISPLAY=wayland-0,
// DISPLAY=:0)". A display at hand that is none of these is reported as macOS.
std::string display() {
    bool const x = probe("xDisplayAnswers"), wayland = probe("waylandDisplayAnswers");
    if (x && !wayland) return "yes (" + variable("DISPLAY") + ")";
    if (wayland) return "yes (" + variable("WAYLAND_DISPLAY") + (x ? ", " + variable("DISPLAY") : "") + ")";
    if (gulvex_assumeGraphicDisplay) return "assumed";
    if (probe("displayAtHand")) return "yes (macOS)";
    if (std::getenv("DISPLAY")) return "no (" + variable("DISPLAY") + " does not answer)";
    return "no (DISPLAY is not set)";
}

// Which socket each kind of display was looked for at, and why one that
// does not answer is not used.
std::string displayTried(char const *variableName, char const *answers, char const *report) {
    // An unset DISPLAY ends the line at once. An unset WAYLAND_DISPLAY does not: the library's
    // report of what it tried still follows.
    std::string line = variable(variableName);
    if (std::strcmp(variableName, "DISPLAY") == 0 && !std::getenv("DISPLAY")) return line;
    line += "; " + text(report);
    if (!probe(answers)) line += "; not used";
    return line;
}

// The two overloads let the int settings and the text probes share one layout, with values
// starting in the same column. A null text prints as "(none)", so callers need not check.
void row(char const *name, long value) { answerf("  %-28s %ld", name, value); }
void row(char const *name, char const *value) { answerf("  %-28s %s", name, value ? value : "(none)"); }
void environmentRow(char const *name) {
    char const *value = std::getenv(name);
    row(name, value ? value : "(unset)");
}
// Installed and usable are separate findings: a program can be present and still not be usable
// here. The second number is printed as the caller's probe gave it.
void tool(char const *program, int usable) {
    answerf("  %-28s installed %d  usable now %d", program, gulvex_installed(program), usable);
}
// Prints the raw number instead of going through probe(), so that answers above 1 stay visible;
// the perl row needs this, as 2 is its usable value.
void probeRow(char const *name) { row(name, static_cast<long>(gulvex_probe(name))); }
void probeRow(char const *shown, char const *name) { row(shown, static_cast<long>(gulvex_probe(name))); }
void textRow(char const *shown, char const *name) { row(shown, gulvex_probeText(name)); }

// Every probe's answer, as the library sees it.
void details() {
    answer("");
    answer("probe details:");
    environmentRow("SSH_TTY");
    environmentRow("XDG_SESSION_DESKTOP");
    probeRow("isTerminalRunning");
    row("gvx_isDarwin", gvx_isDarwin());
    probeRow("graphicMode");
    probeRow("xDisplayAnswers");
    probeRow("waylandDisplayAnswers");
    row("gulvex_silent", gulvex_silent);
    row("gulvex_allowCursesDialogs", gulvex_allowCursesDialogs);
    row("gulvex_forceConsole", gulvex_forceConsole);
    row("gulvex_assumeGraphicDisplay", gulvex_assumeGraphicDisplay);
    row("gulvex_portalFirst", gulvex_portalFirst);
    tool("osascript", gulvex_probe("osascriptPresent"));
    tool("kdialog", gvx_kdialogPresent());
    tool("zenity", gvx_zenityPresent());
    tool("matedialog", gvx_matedialogPresent());
    tool("qarma", gvx_qarmaPresent());
    tool("yad", gvx_yadPresent());
    tool("xprop", gvx_xpropPresent());
    tool("gxmessage", gulvex_probe("gxmessagePresent"));
    tool("gmessage", gulvex_probe("gmessagePresent"));
    tool("xmessage", gulvex_probe("xmessagePresent"));
    tool("gdialog", gulvex_probe("gdialogPresent"));
    tool("Xdialog", gulvex_probe("xdialogPresent"));
    tool("notify-send", gulvex_probe("notifysendPresent"));
    tool("dunstify", gulvex_probe("dunstifyPresent"));
    tool("dunst", gulvex_probe("dunstPresent"));
    tool("whiptail", gulvex_probe("whiptailPresent"));
    row("gvx_zenity3Present", gvx_zenity3Present());
    row("gvx_kdialogPresent", gvx_kdialogPresent());
    row("gvx_shellementaryPresent", gvx_shellementaryPresent());
    row("isDialogVersionBetter09b", isDialogVersionBetter09b());
    probeRow("python3 with tkinter", "tkinter3Present");
    probeRow("python2 with tkinter", "tkinter2Present");
    probeRow("python with dbus", "pythonDbusPresent");
    probeRow("perl Net::DBus (2 = usable)", "perlDbusPresent");
    textRow("terminal command prefix", "terminalCommand");
    textRow("dialog program", "dialogCommand");
    textRow("gPython3Name", "gPython3Name");
    textRow("gPython2Name", "gPython2Name");
    textRow("gPythonName", "gPythonName");
}

int run(bool json) {
    // Gathered before the output form is chosen, so the text and the JSON describe the same
    // choices.
    std::vector<Choice> const all = choices();
    if (json) {
        nlohmann::json j;
        j["version"] = gulvex_version;
        char const *d = std::getenv("DISPLAY");
        char const *w = std::getenv("WAYLAND_DISPLAY");
        j["display"] = {{"available", probe("displayAtHand")},
                        {"DISPLAY", d ? nlohmann::json(d) : nlohmann::json()},
                        {"WAYLAND_DISPLAY", w ? nlohmann::json(w) : nlohmann::json()},
                        {"session", text("sessionType")},
                        {"x", {{"answers", probe("xDisplayAnswers")}, {"tried", text("xDisplay")}}},
                        {"wayland", {{"answers", probe("waylandDisplayAnswers")}, {"tried", text("waylandDisplay")}}}};
        // "window" says only that a terminal command was found, even when standard output is
        // itself a terminal; inNewWindow() is stricter.
        j["terminal"] = {{"standardOutput", onTerminal()}, {"available", probe("consoleAtHand")},
                         {"window", gulvex_probeText("terminalCommand") != nullptr}};
        j["settings"] = {{"console", gulvex_forceConsole != 0}, {"curses", gulvex_allowCursesDialogs != 0},
                         {"assumeDisplay", gulvex_assumeGraphicDisplay != 0}, {"portalFirst", gulvex_portalFirst != 0}};
        char const *reason = gulvex_probeText("portalUnusableReason");
        j["dbus"] = {{"library", probe("dbusLibraryLoaded")}, {"sessionBus", probe("sessionBusAnswers")}};
        j["portal"] = {{"version", gulvex_probe("portalFileChooserVersion")},
                       {"unusable", reason ? nlohmann::json(reason) : nlohmann::json()},
                       {"sandbox", probe("insideSandbox")}};
        // Made an array explicitly, since a default json value is null and would be written so if
        // nothing were added. The text form's "none" becomes a null program with canShow false.
        nlohmann::json dialogs = nlohmann::json::array();
        for (Choice const &c : all)
            dialogs.push_back({{"dialog", c.dialog},
                               {"program", c.program == "none" ? nlohmann::json() : nlohmann::json(c.program)},
                               {"canShow", c.program != "none"},
                               {"why", c.why},
                               {"better", c.better.empty() ? nlohmann::json() : nlohmann::json(c.better)}});
        j["dialogs"] = dialogs;
        // The JSON form returns right after this, so the verbose details are not added and the
        // output remains a single object.
        answer(j.dump(2));
        return kConfirmed;
    }
    answer(std::string("morlank ") + gulvex_version);
    answer("display:   " + display());
    answer("session:   " + text("sessionType"));
    answer("X:         " + displayTried("DISPLAY", "xDisplayAnswers", "xDisplay"));
    answer("Wayland:   " + displayTried("WAYLAND_DISPLAY", "waylandDisplayAnswers", "waylandDisplay"));
    answer("terminal:  " + terminalSeen());
    answer("D-Bus:     " + dbusSeen());
    answer("portal:    " + portal());
    answer(std::string("settings:  --console ") + (gulvex_forceConsole ? "on" : "off") + ", --curses " +
           (gulvex_allowCursesDialogs ? "on" : "off"));
    answer("");
    // The header uses the same widths as the rows below, 8 and 16 columns, so a change to one
    // format must be made to the other.
    answerf("%-8s %-16s %s", "dialog", "program", "why");
    for (Choice const &c : all) answerf("%-8s %-16s %s", c.dialog.c_str(), c.program.c_str(), c.why.c_str());
    bool header = false;
    // Several dialogs often share one piece of advice. Each text is printed once, at its first
    // appearance: three dialogs that would all gain from zenity give one line.
    std::vector<std::string> seen;
    for (Choice const &c : all) {
        if (c.better.empty()) continue;
        bool repeated = false;
        for (std::string const &s : seen) repeated = repeated || s == c.better;
        if (repeated) continue;
        seen.push_back(c.better);
        // The heading waits for the first piece of advice, so it does not appear when every dialog
        // is served well.
        if (!header) answer(""), answer("for better dialogs:"), header = true;
        answer("  " + c.better);
    }
    if (gulvex_verbose) details();
    // The status reports that the diagnosis was made, not its outcome: it is the same when some
    // dialogs have no program.
    return kConfirmed;
}

}  // namespace

void addDoctor(CLI::App &app, Runner &chosen) {
    // add_flag keeps a reference to this bool and the job reads it later, so it lives on the heap,
    // shared with the closures, instead of on this function's stack.
    auto json = std::make_shared<bool>(false);
    CLI::App *c = app.add_subcommand("doctor", "show which program each dialog uses here, and what would do better");
    c->add_flag("--json", *json, "the same as a JSON object");
    c->footer("With --verbose (before the command) every probe's answer follows.");
    // The callback only stores the job, leaving the caller to run it. chosen is captured by
    // reference and must therefore outlive the parsing.
    c->callback([&chosen, json] { chosen = [json] { return run(*json); }; });
}

}  // namespace morlank
