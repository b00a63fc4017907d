// Presence probe, operating-system and terminal tests, and the graphic gate.
#include "probe/probes.hpp"

#include "core/call.hpp"
#include "core/environment.hpp"
#include "core/program.hpp"
#include "core/text.hpp"
#include "gulvex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>
#include <unistd.h>

namespace gvx {
namespace {

int darwinCache = -1;
int terminalCache = -1;
int osascriptCache = -1;
int osx109Cache = -1;

}  // namespace

bool presentFromLine(char const *name, std::optional<std::string> line) {
    if (!line || line->find(':') != std::string::npos || line->compare(0, 3, "no ") == 0) return false;
    chompOne(*line);
    // A name that is not a file (an alias, a function) or a dangling link
    // does not resolve, and counts as absent.
    char *resolved = ::realpath(line->c_str(), nullptr);
    if (!resolved) return false;
    bool const present = std::strstr(resolved, name) != nullptr;
    std::free(resolved);
    return present;
}

// The shell's "command -v" search, done in this process: the same line as
// the shell would print, read the same way.
int detectPresence(char const *name) {
    std::optional<std::string> line = commandPath(name);
    if (line) *line += '\n';
    int const present = presentFromLine(name, line) ? 1 : 0;
    if (gulvex_verbose) std::printf("detectPresence %s %d\n", name, present);
    return present;
}

}  // namespace gvx

extern "C" int gvx_isDarwin(void) {
    if (gvx::darwinCache < 0) {
        struct utsname name {};
        gvx::darwinCache = ::uname(&name) == 0 && std::strcmp(name.sysname, "Darwin") == 0;
    }
    return gvx::darwinCache;
}

namespace gvx {

int isTerminalRunning() {
    if (terminalCache < 0) {
        terminalCache = ::isatty(1) ? 1 : 0;
        if (gulvex_verbose) std::printf("isTerminalRunning %d\n", terminalCache);
    }
    return terminalCache;
}

// A DISPLAY whose server does not answer is no display: a program started
// on it fails, and what it prints is no answer.  Wayland is asked first: a
// compositor that starts Xwayland when its X socket is first connected to
// would start it for nothing.
bool displayAtHand() {
    if (gulvex_assumeGraphicDisplay || waylandDisplayAnswers() || xDisplayAnswers()) return true;
    return gvx_isDarwin() && !isSet("SSH_TTY");
}

bool xAtHand() {
    if (gulvex_assumeGraphicDisplay || xDisplayAnswers()) return true;
    return gvx_isDarwin() && !remoteLogin();
}

int graphicMode() {
    if (gulvex_forceConsole && (isTerminalRunning() || terminalCommand())) return 0;
    if (gulvex_assumeGraphicDisplay) return 1;
    if (waylandDisplayAnswers() || xDisplayAnswers()) return 1;
    if (!gvx_isDarwin()) return 0;
    return remoteLogin() ? 0 : 1;
}

int osascriptPresent() {
    if (osascriptCache < 0) {
        if (remoteLogin()) consoleWarningNotNeeded();
        osascriptCache = detectPresence("osascript");
    }
    if (!osascriptCache || !graphicMode()) return 0;
    return remoteLogin() ? 0 : 1;
}

int isOsxVersionBetter109() {
    int level = osx109Cache;
    if (level < 0) {
        ShortageWatch const watch;
        osx109Cache = 0;
        std::optional<std::string> line =
            firstLineOfProgram({"osascript", "-e", "set osver to system version of (system info)"}, ErrorOutput::Inherited);
        int major = 0, minor = 0, value = 0;
        if (line && std::sscanf(line->c_str(), "%d.%d", &major, &minor) == 2) {
            value = major * 100 + minor;
            if (value >= 1009) osx109Cache = 1;
        }
        if (gulvex_verbose) std::printf("Osx10 = %d, %d = %s\n", osx109Cache, value, line ? line->c_str() : "");
        level = watch.answer(osx109Cache);
    }
    return level;
}

}  // namespace gvx
