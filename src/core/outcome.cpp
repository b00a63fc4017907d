#include "core/outcome.hpp"

#include "core/errors.hpp"
#include "probe/probes.hpp"

#include <cstring>
#include <string_view>
#include <sys/wait.h>

namespace gvx {
namespace {

// What GTK (2, 3, 4), Qt, Tk and the Xlib programs print when the display
// cannot be opened: GTK exits 1 then, as it does for Cancel, so this line
// is what tells them apart.
constexpr char const *kDisplayFailures[] = {
    "cannot open display",        // GTK 2/3 ("cannot open display: :9"), Xlib tools
    "Can't open display",         // xmessage, xprop and other Xlib programs
    "Failed to open display",     // GTK 4
    "could not connect to display",  // Qt ("could not connect to display :9")
    "couldn't connect to display",   // Tk ("couldn't connect to display ":9"")
    "no display name and no $DISPLAY",  // Tk without DISPLAY
    "Unable to init server",      // GTK 2 on a refused connection
};

std::string withLine(std::string text, std::string const &line) {
    if (!line.empty()) text += ": " + line;
    return text;
}

std::string signalText(int number) {
    char const *name = ::strsignal(number);
    return "signal " + std::to_string(number) + (name ? std::string(" (") + name + ")" : std::string());
}

}  // namespace

bool displayFailureLine(std::string const &line) {
    for (char const *phrase : kDisplayFailures)
        if (line.find(phrase) != std::string::npos) return true;
    return false;
}

bool recordCommandEnd(char const *program, CommandEnd const &end, CancelStatuses cancels) {
    std::string const name = program;
    auto fail = [](std::string message) {
        recordError(ErrorCode::ProgramFailed, std::move(message));
        return true;
    };
    if (!end.started)
        return fail("the command of " + name + " could not be started: " + std::strerror(end.startError));
    if (end.status < 0) return false;
    if (WIFSIGNALED(end.status)) return fail(name + " was killed by " + signalText(WTERMSIG(end.status)));
    if (!WIFEXITED(end.status)) return false;
    int code = WEXITSTATUS(end.status);
    if (displayFailureLine(end.errorLine)) return fail(name + " could not open its display: " + end.errorLine);
    std::string who = name;
    std::string line = end.errorLine;
    if (end.windowStatus) {
        // The line inside the window got to its end, so the terminal did
        // its part whatever its own status; the program wrote its error
        // output in the window.
        code = *end.windowStatus;
        who = name + " in its terminal window";
        line.clear();
    }
    if (code == 0) return false;
    if (code == 127) return fail(withLine(who + " was not found (status 127)", line));
    if (code == 126) return fail(withLine(who + " could not be run (status 126)", line));
    if (code > 128 && code < 128 + 65) return fail(who + " was killed by " + signalText(code - 128));
    if (!cancels.known() || cancels.has(code)) return false;
    if (cancels.cancelPhrase && line.find(cancels.cancelPhrase) != std::string::npos) return false;
    return fail(withLine(who + " ended with status " + std::to_string(code) + ", which is no answer", line));
}

void recordCancelled() { recordError(ErrorCode::Cancelled, "the user cancelled the dialog"); }

void recordNoBackend() {
    std::string missing;
    if (!displayAtHand()) missing = "no display (DISPLAY is not set)";
    else if (!graphicMode()) missing = "no usable graphic display";
    else missing = "none of its graphic programs is installed (zenity, kdialog, yad, python3-tkinter, xmessage, ...)";
    missing += "; no terminal (standard input and output are no terminal and /dev/tty cannot be opened, or no "
               "terminal window program is installed)";
    recordError(ErrorCode::NoBackend, "no program can show this dialog here: " + missing);
}

}  // namespace gvx
