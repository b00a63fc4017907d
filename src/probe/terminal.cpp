// Terminal emulator and curses tool discovery.
#include "probe/probes.hpp"

#include "core/call.hpp"
#include "core/program.hpp"
#include "gulvex.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gvx {
namespace {

// '*' marks "not yet probed"; an empty text records "none".
std::string terminalPrefix = "*";
// Kept apart from the X prefix because the two tables give different options, and a process may
// see its displays change between calls; each prefix is searched for on first need.
std::string waylandTerminalPrefix = "*";
std::string dialogName = "*";
Presence whiptail("whiptail");

constexpr char kXtermOptions[] = " -fa 'DejaVu Sans Mono' -fs 10 -title morlank -e ";

// The options begin and end with a space, so program, options and shell join into one command
// prefix without further separators.
struct Emulator {
    char const *program;
    char const *options;
};

// Order is preference: the search stops at the first program found.
constexpr Emulator kEmulators[] = {
    {"xterm", kXtermOptions},   {"terminator", " -x "},     {"lxterminal", " -e "},
    {"konsole", " -e "},        {"kterm", " -e "},          {"tilix", " -e "},
    {"xfce4-terminal", " -x "}, {"mate-terminal", " -x "},  {"Eterm", " -e "},
    {"evilvte", " -e "},        {"pterm", " -e "},
};

// Up to three numbers after the first digit, separated by runs of " ,.-".
void versionNumbers(std::string const &line, long numbers[3]) {
    // Numbers that are not found stay 0, so a line without digits yields 0, 0, 0.
    numbers[0] = numbers[1] = numbers[2] = 0;
    std::size_t pos = line.find_first_of("0123456789");
    for (int i = 0; i < 3 && pos != std::string::npos && pos < line.size(); ++i) {
        numbers[i] = std::strtol(line.c_str() + pos, nullptr, 10);
        pos = line.find_first_not_of("0123456789", pos);
        if (pos == std::string::npos) break;
        pos = line.find_first_not_of(" ,.-", pos);
        // A letter ends the scan: "3.6.2" gives 3, 6, 2, but "3.x" gives 3, 0, 0.
        if (pos == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[pos]))) break;
    }
}

// The emulators that draw on Wayland themselves, for a session where no X
// display answers: each with its own options for the title and the command.
constexpr Emulator kWaylandEmulators[] = {
    {"terminator", " -T morlank -x "},     {"lxterminal", " -t morlank -e "},
    {"konsole", " -p tabtitle=morlank -e "}, {"tilix", " -t morlank -e "},
    {"xfce4-terminal", " -T morlank -x "}, {"mate-terminal", " -t morlank -x "},
};

// The pointer refers into the given string, so it holds only while that string lives unchanged;
// pass the file's cached strings, not a temporary.
char const *noneOr(std::string const &text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

bool gnomeTerminalVersionUsable(std::string const &versionLine) {
    long v[3];
    versionNumbers(versionLine, v);
    // All zeros means no version was read, as with the empty line a failed start leaves; without
    // this test it would pass as older than 3.
    if (v[0] == 0 && v[1] == 0 && v[2] == 0) return false;
    // Accepts everything up to 3.6: 2.32 and 3.6.2 pass, 3.7 and 3.44 do not.
    return v[0] < 3 || (v[0] == 3 && v[1] <= 6);
}

// Splits the line into major, minor, a letter and a date. For "0.9b-20031126" that is 0, 9, 'b'
// and 20031126, which passes by one day; "1.3" passes on its major number alone.
bool dialogVersionBetter09b(std::string const &versionLine) {
    std::size_t const first = versionLine.find_first_of("0123456789");
    if (first == std::string::npos) return false;
    char const *text = versionLine.c_str() + first;
    static constexpr char kSeparators[] = " ,.-";
    static constexpr char kMinorSkip[] = " ,.-abcdefghijklmnopqrstuvxyz";

    long const major = std::strtol(text, nullptr, 10);
    long minor = 0, date = 0;
    char letter = '\0';
    if (char const *end = std::strpbrk(text, kSeparators)) {
        char const *minorStart = end + 1 + std::strspn(end + 1, kMinorSkip);
        std::size_t const minorLength = std::strcspn(minorStart, kMinorSkip);
        minor = std::isdigit(static_cast<unsigned char>(*minorStart)) ? std::strtol(minorStart, nullptr, 10) : 0;
        letter = minorStart[minorLength];
        // At the end of the text there is nothing to step over: adding 1 would move past the
        // terminator.
        if (letter != '\0') {
            char const *dateStart = minorStart + minorLength + 1;
            dateStart += std::strspn(dateStart, kSeparators);
            date = std::labs(std::strtol(dateStart, nullptr, 10));
        }
    }
    if (major > 0) return true;
    return minor == 9 && letter == 'b' && date > 20031125;
}

char const *dialogCommand() {
    if (dialogName != "*") return noneOr(dialogName);
    // "None" is recorded before the search, so a null returned below is also what later calls get.
    dialogName.clear();
    if (!gulvex_allowCursesDialogs) return nullptr;
    if (gvx_isDarwin() && detectPresence("/opt/local/bin/dialog")) {
        dialogName = "/opt/local/bin/dialog";
        return dialogName.c_str();
    }
    if (detectPresence("dialog")) {
        dialogName = "dialog";
        return dialogName.c_str();
    }
    return nullptr;
}

int whiptailPresent() {
    // The flag is read on every call and comes before the lookup, so a cached answer does not
    // override it.
    if (!gulvex_allowCursesDialogs) return 0;
    return whiptail.installed();
}

namespace {

// Gives the shell that runs the script, with the space before its quoted text. Plain sh is enough
// only when a curses tool is there; on null both callers record that no terminal can be used.
char const *scriptShell() {
    if (detectPresence("bash")) return "bash -c ";
    if (dialogCommand() || whiptailPresent()) return "sh -c ";
    return nullptr;
}

char const *waylandTerminalCommand() {
    if (waylandTerminalPrefix != "*") return noneOr(waylandTerminalPrefix);
    waylandTerminalPrefix.clear();
    char const *shell = scriptShell();
    if (!shell) return nullptr;
    for (Emulator const &emulator : kWaylandEmulators) {
        if (detectPresence(emulator.program)) {
            // With konsole and bash this makes "konsole -p tabtitle=morlank -e bash -c ".
            waylandTerminalPrefix = std::string(emulator.program) + emulator.options + shell;
            break;
        }
    }
    return noneOr(waylandTerminalPrefix);
}

char const *installedTerminalCommand() {
    if (terminalPrefix != "*") return noneOr(terminalPrefix);
    terminalPrefix.clear();
    char const *shell = scriptShell();
    if (!shell) return nullptr;

    // On macOS only this xterm is considered; the table below is not searched.
    if (gvx_isDarwin()) {
        if (detectPresence("/opt/X11/bin/xterm")) terminalPrefix = std::string("/opt/X11/bin/xterm") + kXtermOptions + shell;
        return noneOr(terminalPrefix);
    }
    for (Emulator const &emulator : kEmulators) {
        if (detectPresence(emulator.program)) {
            terminalPrefix = std::string(emulator.program) + emulator.options + shell;
            return terminalPrefix.c_str();
        }
    }
    // Tried last, and the only emulator here that has to be started to learn whether it can be
    // used.
    if (detectPresence("gnome-terminal")) {
        ShortageWatch const watch;
        std::optional<std::string> line = firstLineOfProgram({"gnome-terminal", "--version"}, ErrorOutput::Inherited);
        if (gnomeTerminalVersionUsable(line.value_or("")))
            terminalPrefix = std::string("gnome-terminal --disable-factory -x ") + shell;
        // The cache is a text, which the watch's answer() cannot reset, so the "not yet probed"
        // mark is put back by hand.
        if (watch.sawShortage()) {
            terminalPrefix = "*";  // asked again by the next call
            return nullptr;
        }
    }
    return noneOr(terminalPrefix);
}

}  // namespace

// Which emulator is installed is probed once; whether its window can open is
// asked on every call, like the graphic gate.
// Where only Wayland answers, the emulators that speak it.
char const *terminalCommand() {
    if (!displayAtHand()) return nullptr;
    // An X display takes precedence when both kinds answer.
    return xAtHand() ? installedTerminalCommand() : waylandTerminalCommand();
}

// When standard output is a terminal, no emulator is searched for.
bool terminalAtHand() { return isTerminalRunning() || terminalCommand() != nullptr; }

}  // namespace gvx

// The version of dialog does not change while the process runs, so the
// answer is kept like the other probes'.
extern "C" int isDialogVersionBetter09b(void) {
    gvx::OneCallAtATime const oneCall;
    static int cache = -1;
    // Asked before the cache is consulted: without a dialog program the answer is 0 and the cache
    // stays unprobed.
    char const *name = gvx::dialogCommand();
    if (!name) return 0;
    int level = cache;
    if (level < 0) {
        gvx::ShortageWatch const watch;
        std::optional<std::string> line = gvx::firstLineOfProgram({name, "--version"}, gvx::ErrorOutput::Inherited);
        cache = line && gvx::dialogVersionBetter09b(*line) ? 1 : 0;
        // After a shortage this call still returns the 0 just stored, while the cache goes back to
        // -1 and the next call starts dialog again.
        level = watch.answer(cache);
    }
    return level;
}
