// morlank doctor: which program each dialog uses here and why, what to
// install for a better one, and (with --verbose) every probe's answer.
#include "tool.hpp"

#include "core/console.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace morlank {
namespace {

struct Choice {
    std::string dialog, program, why, better;
};

bool isOneOf(std::string const &word, std::initializer_list<char const *> words) {
    for (char const *w : words)
        if (word == w) return true;
    return false;
}

bool notificationWord(std::string const &w);
// Every word that names neither a terminal prompt, a curses program, a
// notification standing in, nor nothing, names a graphic program.
bool graphicWord(std::string const &w) {
    return !isOneOf(w, {"basicinput", "dialog", "whiptail", "no_solution", ""}) && !notificationWord(w);
}
bool notificationWord(std::string const &w) {
    return isOneOf(w, {"python-dbus", "perl-dbus", "notifysend", "dunst"});
}

std::string terminalSeen() {
    if (::isatty(1)) return "standard output is a terminal";
    if (gvx::consoleAtHand()) return "the controlling terminal (/dev/tty)";
    return "none";
}

std::string why(std::string const &word) {
    if (word == "applescript") return "AppleScript through osascript";
    if (graphicWord(word)) return "installed, and a display is at hand";
    if (notificationWord(word)) return "a desktop notification stands in";
    if (word == "dialog" || word == "whiptail")
        return ::isatty(1) ? "curses program in this terminal (--curses)" : "curses program in a new terminal window (--curses)";
    if (word == "basicinput") {
        if (gvx::terminalCommand()) return "a prompt in a new terminal window";
        if (gvx::consoleAtHand()) return "a prompt on this terminal";
    }
    return "nothing can show it: no usable program, no display and no terminal";
}

// What would serve the dialog better, or nothing when it is served well.
std::string better(std::string const &dialog, std::string const &word) {
    if (graphicWord(word)) return "";
    if (dialog == "notify" && (notificationWord(word) || word == "kdialog" || word == "yad")) return "";
    if (!gvx::displayAtHand()) {
        if (word == "dialog" || word == "whiptail") return "";
        if (!gvx::consoleAtHand()) return "run it in a terminal, or where a display is at hand";
        if (!gvx::detectPresence("dialog")) return "install dialog (Debian package dialog) and use --curses";
        return "use --curses: dialog draws the dialogs in the terminal";
    }
    if (dialog == "notify") return "install notify-send (Debian package libnotify-bin)";
    return "install zenity (Debian package zenity)";
}

std::vector<Choice> choices() {
    std::vector<Choice> out;
    queryEveryDialog([&](char const *dialog) {
        std::string const word = gulvex_response[0] ? gulvex_response : "no_solution";
        out.push_back({dialog, word, why(word), better(dialog, word)});
    });
    return out;
}

std::string display() {
    char const *d = std::getenv("DISPLAY");
    if (d) return std::string("yes (DISPLAY=") + d + ")";
    if (gulvex_assumeGraphicDisplay) return "assumed";
    if (gvx::displayAtHand()) return "yes (macOS)";
    return "no (DISPLAY is not set)";
}

void row(char const *name, long value) { answerf("  %-28s %ld", name, value); }
void row(char const *name, char const *value) { answerf("  %-28s %s", name, value ? value : "(none)"); }
void environmentRow(char const *name) {
    char const *value = std::getenv(name);
    row(name, value ? value : "(unset)");
}
void tool(char const *program, int usable) {
    answerf("  %-28s installed %d  usable now %d", program, gvx::detectPresence(program), usable);
}

// Every probe's answer, as the library sees it.
void details() {
    using namespace gvx;
    answer("");
    answer("probe details:");
    environmentRow("SSH_TTY");
    environmentRow("XDG_SESSION_DESKTOP");
    row("isTerminalRunning", isTerminalRunning());
    row("gvx_isDarwin", gvx_isDarwin());
    row("graphicMode", graphicMode());
    row("gulvex_silent", gulvex_silent);
    row("gulvex_allowCursesDialogs", gulvex_allowCursesDialogs);
    row("gulvex_forceConsole", gulvex_forceConsole);
    row("gulvex_assumeGraphicDisplay", gulvex_assumeGraphicDisplay);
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
    row("gvx_zenity3Present", gvx_zenity3Present());
    row("gvx_kdialogPresent", gvx_kdialogPresent());
    row("gvx_shellementaryPresent", gvx_shellementaryPresent());
    row("isDialogVersionBetter09b", isDialogVersionBetter09b());
    row("python3 with tkinter", tkinter3Present());
    row("python2 with tkinter", tkinter2Present());
    row("python with dbus", pythonDbusPresent());
    row("perl Net::DBus (2 = usable)", perlDbusPresent());
    row("terminal command prefix", terminalCommand());
    row("dialog program", dialogCommand());
    row("gPython3Name", gPython3Name);
    row("gPython2Name", gPython2Name);
    row("gPythonName", gPythonName);
}

int run(bool json) {
    std::vector<Choice> const all = choices();
    if (json) {
        nlohmann::json j;
        j["version"] = gulvex_version;
        char const *d = std::getenv("DISPLAY");
        j["display"] = {{"available", gvx::displayAtHand()}, {"DISPLAY", d ? nlohmann::json(d) : nlohmann::json()}};
        j["terminal"] = {{"standardOutput", ::isatty(1) == 1}, {"available", gvx::consoleAtHand()},
                         {"window", gvx::terminalCommand() != nullptr}};
        j["settings"] = {{"console", gulvex_forceConsole != 0}, {"curses", gulvex_allowCursesDialogs != 0},
                         {"assumeDisplay", gulvex_assumeGraphicDisplay != 0}};
        nlohmann::json dialogs = nlohmann::json::array();
        for (Choice const &c : all)
            dialogs.push_back({{"dialog", c.dialog},
                               {"program", c.program},
                               {"canShow", canShow(c.program.c_str())},
                               {"why", c.why},
                               {"better", c.better.empty() ? nlohmann::json() : nlohmann::json(c.better)}});
        j["dialogs"] = dialogs;
        answer(j.dump(2));
        return kConfirmed;
    }
    answer(std::string("morlank ") + gulvex_version);
    answer("display:   " + display());
    answer("terminal:  " + terminalSeen());
    answer(std::string("settings:  --console ") + (gulvex_forceConsole ? "on" : "off") + ", --curses " +
           (gulvex_allowCursesDialogs ? "on" : "off"));
    answer("");
    answerf("%-8s %-16s %s", "dialog", "program", "why");
    for (Choice const &c : all) answerf("%-8s %-16s %s", c.dialog.c_str(), c.program.c_str(), c.why.c_str());
    bool header = false;
    std::vector<std::string> seen;
    for (Choice const &c : all) {
        if (c.better.empty()) continue;
        bool repeated = false;
        for (std::string const &s : seen) repeated = repeated || s == c.better;
        if (repeated) continue;
        seen.push_back(c.better);
        if (!header) answer(""), answer("for better dialogs:"), header = true;
        answer("  " + c.better);
    }
    if (gulvex_verbose) details();
    return kConfirmed;
}

}  // namespace

void addDoctor(CLI::App &app, Runner &chosen) {
    auto json = std::make_shared<bool>(false);
    CLI::App *c = app.add_subcommand("doctor", "show which program each dialog uses here, and what would do better");
    c->add_flag("--json", *json, "the same as a JSON object");
    c->footer("With --verbose (before the command) every probe's answer follows.");
    c->callback([&chosen, json] { chosen = [json] { return run(*json); }; });
}

}  // namespace morlank
