// Desktop dialog tool probes.
#include "probe/probes.hpp"

#include "core/environment.hpp"
#include "core/interpreters.hpp"
#include "core/program.hpp"
#include "gulvex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gvx {

char gPython3Name[16];
char gPython2Name[16];

namespace {

// A tool that only has to be installed, then usable under the graphic gate.
struct GatedTool {
    char const *program;
    int cache = -1;

    explicit GatedTool(char const *name) : program(name) {}

    int operator()() {
        if (cache < 0) cache = detectPresence(program);
        if (!cache) return 0;
        return graphicMode();
    }
};

GatedTool qarma("qarma"), matedialog("matedialog"), xprop("xprop"), zenity("zenity"), yad("yad"),
    xmessage("xmessage"), gxmessage("gxmessage"), gmessage("gmessage"), gdialog("gdialog"), xdialog("Xdialog");

int zenityClassCache = -1;
int zenityMajorCache = 0;
int kdialogCache = -1;
int python3Cache = -1;
int python2Cache = -1;
int tkinter3Cache = -1;
int tkinter2Cache = -1;

// kdialog answers an option it knows, given without its value, with a
// complaint about the missing value; an option it does not know with
// "Unknown option".
bool kdialogAccepts(char const *option) {
    std::optional<std::string> line = firstLineOfProgram({"kdialog", option}, ErrorOutput::WithOutput);
    return line && line->find("Unknown") == std::string::npos;
}

int pythonPresent(int &cache, char *name, char const *program, char const *traceName) {
    if (cache < 0) {
        cache = 0;
        std::snprintf(name, 16, "%s", program);
        if (detectPresence(name)) cache = 1;
        if (gulvex_verbose) {
            std::printf("l%sPresent %d\n", traceName, cache);
            std::printf("g%sName %s\n", traceName, name);
        }
    }
    return cache;
}

int tkinterGate(int cache) {
    if (!cache || !graphicMode()) return 0;
    if (gvx_isDarwin() && remoteLogin()) return 0;
    return 1;
}

}  // namespace

int zenityVersionClass(std::string const &line) {
    int const major = std::atoi(line.c_str());
    int const minor = line.size() > 2 ? std::atoi(line.c_str() + 2) : 0;
    if (major >= 3) return minor > 17 ? 5 : minor > 9 ? 4 : 3;
    if (major == 2 && minor >= 32) return 2;
    return 0;
}

int xmessagePresent() { return xmessage(); }
int gxmessagePresent() { return gxmessage(); }
int gmessagePresent() { return gmessage(); }
int gdialogPresent() { return gdialog(); }
int xdialogPresent() { return xdialog(); }

int python3Present() { return pythonPresent(python3Cache, gPython3Name, "python3", "Python3"); }
int python2Present() { return pythonPresent(python2Cache, gPython2Name, "python2", "Python2"); }

// The probe script prints 0 when the module does not import, nothing when
// it does; an interpreter that fails to start at all is not usable either.
int tkinter3Present() {
    if (tkinter3Cache < 0) {
        tkinter3Cache = 0;
        if (python3Present())
            tkinter3Cache = programPrintsNothingAndSucceeds(
                {gPython3Name, "-S", "-c", std::string("try:\n\t") + kPythonPathGuard + "import tkinter;\nexcept:\n\tprint(0);"},
                ErrorOutput::Discarded);
        if (gulvex_verbose) std::printf("lTkinter3Present %d\n", tkinter3Cache);
    }
    return tkinterGate(tkinter3Cache);
}

int tkinter2Present() {
    if (tkinter2Cache < 0) {
        tkinter2Cache = 0;
        if (python2Present())
            tkinter2Cache = programPrintsNothingAndSucceeds(
                {gPython2Name, "-S", "-c", std::string("try:\n\t") + kPythonPathGuard + "import Tkinter;\nexcept:\n\tprint 0;"},
                ErrorOutput::Discarded);
        if (gulvex_verbose) std::printf("lTkinter2Present %d graphicMode %d \n", tkinter2Cache, graphicMode());
    }
    return tkinterGate(tkinter2Cache);
}

bool zenity4() {
    gvx_zenity3Present();
    return graphicMode() && zenityMajorCache >= 4;
}

}  // namespace gvx

extern "C" {

int gvx_qarmaPresent(void) { return gvx::qarma(); }
int gvx_matedialogPresent(void) { return gvx::matedialog(); }
int gvx_shellementaryPresent(void) { return 0; }
int gvx_xpropPresent(void) { return gvx::xprop(); }
int gvx_zenityPresent(void) { return gvx::zenity(); }
int gvx_yadPresent(void) { return gvx::yad(); }

int gvx_zenity3Present(void) {
    using namespace gvx;
    if (zenityClassCache < 0) {
        zenityClassCache = 0;
        if (gvx_zenityPresent()) {
            if (std::optional<std::string> line = firstLineOfProgram({"zenity", "--version"}, ErrorOutput::Inherited)) {
                zenityClassCache = zenityVersionClass(*line);
                zenityMajorCache = std::atoi(line->c_str());
                if (gulvex_verbose) std::printf("zenity type %d\n", zenityClassCache);
            }
        }
    }
    return graphicMode() ? zenityClassCache : 0;
}

int gvx_kdialogPresent(void) {
    using namespace gvx;
    if (kdialogCache < 0) {
        if (gvx_zenityPresent()) {
            char const *desktop = std::getenv("XDG_SESSION_DESKTOP");
            if (!desktop || (std::strcmp(desktop, "KDE") != 0 && std::strcmp(desktop, "lxqt") != 0)) {
                kdialogCache = 0;
                return 0;
            }
        }
        kdialogCache = detectPresence("kdialog");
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
    }
    return graphicMode() ? kdialogCache : 0;
}

}  // extern "C"
