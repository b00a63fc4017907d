// Desktop dialog tool probes.
#include "probe/probes.hpp"

#include "core/call.hpp"
#include "core/environment.hpp"
#include "core/interpreters.hpp"
#include "core/program.hpp"
#include "gulvex.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

namespace gvx {

char gPython3Name[16];
char gPython2Name[16];

namespace {

Presence qarma("qarma"), matedialog("matedialog"), xprop("xprop"), zenity("zenity"), yad("yad"),
    xmessage("xmessage"), gxmessage("gxmessage"), gmessage("gmessage"), gdialog("gdialog"), xdialog("Xdialog");

Presence kdialogProgram("kdialog");

int zenityClassCache = -1;
// The class alone cannot tell zenity 4 from zenity 3, so the major number is kept too; it is 0
// until a version line has been read.
int zenityMajorCache = 0;
int kdialogCache = -1;
int python3Cache = -1;
int python2Cache = -1;

// kdialog answers an option it knows, given without its value, with a
// complaint about the missing value; an option it does not know with
// "Unknown option".  One that finds no display to draw on complains about
// that and aborts: it says nothing of the option.
bool kdialogAccepts(char const *option) {
    std::vector<std::string> added;
    if (kdialogNeedsWayland()) added.push_back("QT_QPA_PLATFORM=wayland");
    ProgramAnswer const answer = runProgram({"kdialog", option}, ErrorOutput::WithOutput, Status::Needed, added);
    // Killed by a signal is an abort, but for SIGPIPE: only the first line is
    // read, and a kdialog that says more (Qt 6 warns of a C locale in three
    // lines before it names the option) ends when it writes to the closed
    // pipe.
    if (answer.status && WIFSIGNALED(*answer.status) && WTERMSIG(*answer.status) != SIGPIPE) return false;
    if (!answer.firstLine) return false;
    std::string const &line = *answer.firstLine;
    for (char const *failure : {"Unknown", "could not connect to display", "platform plugin", "wl_display"})
        if (line.find(failure) != std::string::npos) return false;
    return true;
}

int pythonPresent(int &cache, char *name, char const *program, char const *traceName) {
    if (cache < 0) {
        cache = 0;
        // The name is written whether or not the program is found, so only the cache tells
        // presence. The 16 is the size of both name buffers.
        std::snprintf(name, 16, "%s", program);
        if (detectPresence(name)) cache = 1;
        if (gulvex_verbose) {
            std::printf("l%sPresent %d\n", traceName, cache);
            std::printf("g%sName %s\n", traceName, name);
        }
    }
    return cache;
}

// One python's tkinter probe: its interpreter (named by the interpreter's
// own presence probe), the import that must succeed and the trace line.
struct TkinterProbe {
    int (*pythonPresent)();
    char const *interpreter;
    char const *import;     // the end of the script's try block
    char const *traceName;  // "Tkinter3": the trace line starts "lTkinter3Present"
    bool traceGraphicMode;  // the trace line tells the graphic gate too
    int cache = -1;
};

// The module is tkinter in Python 3 and Tkinter in Python 2. Each text closes the try block it is
// appended to, so except must start its line.
TkinterProbe tkinter3{python3Present, gPython3Name, "import tkinter;\nexcept:\n\tprint(0);", "Tkinter3", false};
TkinterProbe tkinter2{python2Present, gPython2Name, "import Tkinter;\nexcept:\n\tprint 0;", "Tkinter2", true};

// Tk draws on X only (Xwayland counts), and natively on macOS.
int tkinterGate(int cache) {
    if (!cache || !graphicMode() || !xAtHand()) return 0;
    if (gvx_isDarwin() && remoteLogin()) return 0;
    return 1;
}

// The probe script prints 0 when the module does not import, nothing when
// it does; an interpreter that fails to start at all is not usable either.
int tkinterPresent(TkinterProbe &probe) {
    int level = probe.cache;
    if (level < 0) {
        ShortageWatch const watch;
        probe.cache = 0;
        // Must come first: it writes the interpreter name the command below uses. When it answers
        // 0, the 0 stored above stands and no interpreter is started.
        if (probe.pythonPresent())
            probe.cache = programPrintsNothingAndSucceeds(
                {probe.interpreter, "-S", "-c", std::string("try:\n\t") + kPythonPathGuard + probe.import},
                ErrorOutput::Discarded);
        if (gulvex_verbose && probe.traceGraphicMode)
            std::printf("l%sPresent %d graphicMode %d \n", probe.traceName, probe.cache, graphicMode());
        else if (gulvex_verbose)
            std::printf("l%sPresent %d\n", probe.traceName, probe.cache);
        level = watch.answer(probe.cache);
    }
    return tkinterGate(level);
}

}  // namespace

// "3.44.0" gives major 3 and minor 44, hence 5; "3.8.0" gives 3 and "2.32.1" gives 2. The minor is
// read from the third character, which relies on a one-digit major and a one-character separator.
int zenityVersionClass(std::string const &line) {
    int const major = std::atoi(line.c_str());
    int const minor = line.size() > 2 ? std::atoi(line.c_str() + 2) : 0;
    if (major >= 3) return minor > 17 ? 5 : minor > 9 ? 4 : 3;
    if (major == 2 && minor >= 32) return 2;
    return 0;
}

int xmessagePresent() { return xmessage.onXDisplay(); }
int gxmessagePresent() { return gxmessage.onXDisplay(); }
int gmessagePresent() { return gmessage.onXDisplay(); }
int gdialogPresent() { return gdialog.onXDisplay(); }
int xdialogPresent() { return xdialog.onXDisplay(); }

int python3Present() { return pythonPresent(python3Cache, gPython3Name, "python3", "Python3"); }
int python2Present() { return pythonPresent(python2Cache, gPython2Name, "python2", "Python2"); }

int tkinter3Present() { return tkinterPresent(tkinter3); }
int tkinter2Present() { return tkinterPresent(tkinter2); }

std::string installedDialogPrograms() {
    std::string names;
    for (Presence *program : {&zenity, &kdialogProgram, &yad, &matedialog, &qarma, &xdialog, &gxmessage, &xmessage})
        if (program->foundInstalled()) names += (names.empty() ? "" : ", ") + std::string(program->name());
    return names;
}

bool kdialogNeedsWayland() { return !xDisplayAnswers() && !isSet("QT_QPA_PLATFORM") && !gvx_isDarwin(); }

bool zenity4() {
    // Called for its side effect: it fills zenityMajorCache, which would otherwise still be 0.
    gvx_zenity3Present();
    return graphicMode() && zenityMajorCache >= 4;
}

}  // namespace gvx

extern "C" {

int gvx_qarmaPresent(void) { return gvx::qarma.onDisplay(); }
int gvx_matedialogPresent(void) { return gvx::matedialog.onDisplay(); }
int gvx_shellementaryPresent(void) { return 0; }
int gvx_xpropPresent(void) { return gvx::xprop.onXDisplay(); }
int gvx_zenityPresent(void) { return gvx::zenity.onDisplay(); }
int gvx_yadPresent(void) { return gvx::yad.onDisplay(); }

int gvx_zenity3Present(void) {
    // gulvex_notifyPopup reaches this probe while it holds its own OneCallAtATime, so the two must
    // be able to nest.
    gvx::OneCallAtATime const oneCall;
    using namespace gvx;
    int level = zenityClassCache;
    if (level < 0) {
        ShortageWatch const watch;
        zenityClassCache = 0;
        if (gvx_zenityPresent()) {
            if (std::optional<std::string> line = firstLineOfProgram({"zenity", "--version"}, ErrorOutput::Inherited)) {
                zenityClassCache = zenityVersionClass(*line);
                zenityMajorCache = std::atoi(line->c_str());
                if (gulvex_verbose) std::printf("zenity type %d\n", zenityClassCache);
            }
        }
        level = watch.answer(zenityClassCache);
    }
    return graphicMode() ? level : 0;
}

int gvx_kdialogPresent(void) {
    gvx::OneCallAtATime const oneCall;
    using namespace gvx;
    int level = kdialogCache;
    if (level < 0) {
        ShortageWatch const watch;
        if (gvx_zenityPresent()) {
            char const *desktop = std::getenv("XDG_SESSION_DESKTOP");
            if (!desktop || (std::strcmp(desktop, "KDE") != 0 && std::strcmp(desktop, "lxqt") != 0)) {
                kdialogCache = 0;
                return 0;
            }
        }
        // Without a display kdialog is looked up but not started to ask
        // about its options (it would abort); they are asked, and the
        // level kept, once a display answers.
        if (!graphicMode()) {
            kdialogProgram.installed();
            return 0;
        }
        kdialogCache = kdialogProgram.installed() ? 1 : 0;
        if (kdialogCache && !remoteLogin()) {
            if (kdialogAccepts("--attach")) {
                kdialogCache = 2;
                if (gulvex_verbose) std::printf("kdialog-attach %d\n", 2);
            }
            if (kdialogCache == 2) {
                kdialogCache = 1;
                if (kdialogAccepts("--passivepopup")) {
                    kdialogCache = 2;
                    if (gulvex_verbose) std::printf("kdialog-popup %d\n", 2);
                }
            }
        }
        level = watch.answer(kdialogCache);
    }
    return graphicMode() ? level : 0;
}

}  // extern "C"
