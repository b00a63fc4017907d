// e2e_call: makes one library call in a fresh process and reports what it
// returned, so that a test can drive the real dialog meanwhile, from a
// pseudo-terminal of tmux as well as under X.
//
//   e2e_call [--result FILE] [--set SETTING=VALUE]... [--query] [--input-first TITLE] [--cd DIR] CALL ARGS...
//
// CALL is "probes" (prints name=value for the probes the tests rely on) or
// "messageBox TITLE MESSAGE TYPE ICON DEFAULT", "colorChooser TITLE HEX"
// (reports the answer and rgb=R,G,B), "notifyPopup TITLE MESSAGE ICON" or
// "beep", "inputBox TITLE MESSAGE DEFAULT" (reports the answer; a null
// DEFAULT asks for a password) (the text NULL stands for a null text).  --query first asks the same call with the title
// "gulvex_query" and reports the backend word as backend=WORD.  The report
// goes to FILE (written whole, then renamed into place) or standard output;
// the call's own standard output stays what the library sees.
// --input-first (file dialogs and colour chooser) asks an input box titled
// TITLE after the query and before the call, reports its answer as
// first=TEXT, and after the call reports what the input box's answer buffer
// holds then as inputBuffer=TEXT.  --cd makes DIR the working directory
// of the call (after the report file is named).  Every report ends with
// the call's gulvex_lastError: lastError=CODE and why=MESSAGE.  With E2E_WITHOUT_LIBDBUS
// set, the library finds no libdbus (as on a machine without it), so the
// rows below its D-Bus rows can be reached with a notification daemon on
// the bus.
#include "core/dbus.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

char const *textArg(char const *arg) { return std::strcmp(arg, "NULL") == 0 ? nullptr : arg; }

std::string orNull(char const *text) { return text ? text : "(null)"; }

// Cancels the started dialog `h` once the file `signal` exists (or the
// dialog has ended first), takes its outcome and frees it: the report's
// lines of a cancelled text dialog.
std::string cancelOnceExists(gulvex_handle *h, char const *signal) {
    while (::access(signal, F_OK) != 0 && !gulvex_handleReady(h)) ::usleep(20 * 1000);
    std::string report = std::string("readyBeforeCancel=") + (gulvex_handleReady(h) ? "1" : "0") + "\n";
    gulvex_handleCancel(h);
    char const *text = nullptr;
    report += "result=" + std::to_string(gulvex_handleTake(h, nullptr, &text, nullptr, nullptr)) + "\ntext=" +
              orNull(text) + "\n";
    gulvex_handleFree(h);
    return report;
}

int usage() {
    std::fprintf(stderr,
                 "usage: e2e_call [--result FILE] [--set SETTING=VALUE]... [--query] [--input-first TITLE] [--cd DIR] probes\n"
                 "       e2e_call [options] messageBox TITLE MESSAGE TYPE ICON DEFAULT\n"
                 "       e2e_call [options] colorChooser TITLE HEX | notifyPopup TITLE MESSAGE ICON | beep\n"
                 "       e2e_call [options] inputBox TITLE MESSAGE DEFAULT\n");
    return 2;
}

std::string probes() {
    std::string out;
    auto line = [&](char const *name, std::string const &value) { out += std::string(name) + "=" + value + "\n"; };
    line("gvx_zenity3Present", std::to_string(gvx_zenity3Present()));
    line("gvx_kdialogPresent", std::to_string(gvx_kdialogPresent()));
    line("isDialogVersionBetter09b", std::to_string(isDialogVersionBetter09b()));
    line("tkinter3Present", std::to_string(gvx::tkinter3Present()));
    line("gPython3Name", gvx::gPython3Name);
    line("pythonDbusPresent", std::to_string(gvx::pythonDbusPresent()));
    line("gPythonName", gvx::gPythonName);
    line("perlDbusPresent", std::to_string(gvx::perlDbusPresent()));
    line("dunstPresent", std::to_string(gvx::dunstPresent()));
    line("notifysendPresent", std::to_string(gvx::notifysendPresent()));
    line("terminalCommand", orNull(gvx::terminalCommand()));
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (std::getenv("E2E_WITHOUT_LIBDBUS") != nullptr) gvx::dbus::hideLibraryForTests(true);
    std::string resultFile;
    bool query = false;
    char const *inputFirst = nullptr;
    char const *workingDirectory = nullptr;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        std::string const option = argv[i];
        if (option == "--query") query = true;
        else if (option == "--result" && i + 1 < argc) resultFile = argv[++i];
        else if (option == "--input-first" && i + 1 < argc) inputFirst = argv[++i];
        else if (option == "--cd" && i + 1 < argc) workingDirectory = argv[++i];
        else if (option == "--set" && i + 1 < argc) {
            std::string const setting = argv[++i];
            std::size_t const eq = setting.find('=');
            if (eq == std::string::npos) return usage();
            gulvex_setGlobalInt(setting.substr(0, eq).c_str(), std::atoi(setting.c_str() + eq + 1));
        } else return usage();
    }
    if (i >= argc) return usage();
    if (workingDirectory && ::chdir(workingDirectory) != 0) return usage();
    std::vector<char const *> const args(argv + i + 1, argv + argc);
    std::string const call = argv[i];

    std::string report;
    auto askFirst = [&] {
        if (inputFirst) report += "first=" + orNull(gulvex_inputBox(inputFirst, "First answer", "")) + "\n";
    };
    auto reportBuffer = [&] {
        if (inputFirst) report += "inputBuffer=" + orNull(gulvex_inputBox(nullptr, nullptr, nullptr)) + "\n";
    };
    if (call == "probes" && args.empty()) {
        report = probes();
    } else if (call == "messageBox" && args.size() == 5) {
        int const defaultButton = std::atoi(args[4]);
        if (query) {
            gulvex_messageBox("gulvex_query", textArg(args[1]), textArg(args[2]), textArg(args[3]), defaultButton);
            report += std::string("backend=") + gulvex_response + "\n";
        }
        int const result =
            gulvex_messageBox(textArg(args[0]), textArg(args[1]), textArg(args[2]), textArg(args[3]), defaultButton);
        report += "result=" + std::to_string(result) + "\n";
    } else if (call == "colorChooser" && args.size() == 2) {
        unsigned char const grey[3] = {128, 128, 128};
        unsigned char rgb[3] = {0, 0, 0};
        if (query) {
            gulvex_colorChooser("gulvex_query", textArg(args[1]), grey, nullptr);
            report += std::string("backend=") + gulvex_response + "\n";
        }
        askFirst();
        char const *answer = gulvex_colorChooser(textArg(args[0]), textArg(args[1]), grey, rgb);
        report += "result=" + orNull(answer) + "\nrgb=" + std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," +
                  std::to_string(rgb[2]) + "\n";
        reportBuffer();
    } else if (call == "notifyPopup" && args.size() == 3) {
        if (query) {
            gulvex_notifyPopup("gulvex_query", textArg(args[1]), textArg(args[2]));
            report += std::string("backend=") + gulvex_response + "\n";
        }
        int const result = gulvex_notifyPopup(textArg(args[0]), textArg(args[1]), textArg(args[2]));
        report += "result=" + std::to_string(result) + "\n";
    } else if (call == "inputBox" && args.size() == 3) {
        if (query) {
            char const *marker = gulvex_inputBox("gulvex_query", textArg(args[1]), textArg(args[2]));
            report += std::string("backend=") + gulvex_response + "\nmarker=" +
                      (marker == GULVEX_QUERY_MARKER ? "1" : marker ? "text" : "0") + "\n";
        }
        report += "result=" + orNull(gulvex_inputBox(textArg(args[0]), textArg(args[1]), textArg(args[2]))) + "\n";
    } else if (call == "cancelInputBox" && args.size() == 4) {
        // cancelInputBox TITLE MESSAGE DEFAULT FILE: the input box through a
        // handle, cancelled once FILE exists.
        report += cancelOnceExists(gulvex_startInputBox(textArg(args[0]), textArg(args[1]), textArg(args[2])), args[3]);
    } else if (call == "cancelOpenFileDialog" && args.size() == 3) {
        // cancelOpenFileDialog TITLE PATH FILE: the open dialog through a
        // handle, cancelled once FILE exists.
        report += cancelOnceExists(
            gulvex_startOpenFileDialog(textArg(args[0]), textArg(args[1]), 0, nullptr, nullptr, 0), args[2]);
    } else if (call == "beep" && args.empty()) {
        gulvex_beep();
        report += "result=done\n";
    } else if ((call == "saveFileDialog" && args.size() >= 3) || (call == "openFileDialog" && args.size() >= 4) ||
               (call == "selectFolderDialog" && args.size() == 2)) {
        // saveFileDialog TITLE PATH DESCRIPTION [PATTERN]...
        // openFileDialog TITLE PATH DESCRIPTION MULTIPLE [PATTERN]...
        // selectFolderDialog TITLE PATH
        bool const open = call == "openFileDialog";
        std::vector<char const *> patterns;
        if (call != "selectFolderDialog") patterns.assign(args.begin() + (open ? 4 : 3), args.end());
        int const count = static_cast<int>(patterns.size());
        auto show = [&](char const *title) -> char const * {
            if (call == "saveFileDialog")
                return gulvex_saveFileDialog(title, textArg(args[1]), count, patterns.data(), textArg(args[2]));
            if (open)
                return gulvex_openFileDialog(title, textArg(args[1]), count, patterns.data(), textArg(args[2]),
                                             std::atoi(args[3]));
            return gulvex_selectFolderDialog(title, textArg(args[1]));
        };
        if (query) {
            show("gulvex_query");
            report += std::string("backend=") + gulvex_response + "\n";
        }
        askFirst();
        report += "result=" + orNull(show(textArg(args[0]))) + "\n";
        reportBuffer();
    } else {
        return usage();
    }

    char const *why = nullptr;
    int const code = gulvex_lastError(&why);
    report += "lastError=" + std::to_string(code) + "\nwhy=" + orNull(why) + "\n";
    std::fflush(stdout);
    if (resultFile.empty()) {
        std::fputs(report.c_str(), stdout);
        return 0;
    }
    std::string const partial = resultFile + ".part";
    std::FILE *f = std::fopen(partial.c_str(), "w");
    if (!f) return 3;
    std::fputs(report.c_str(), f);
    std::fclose(f);
    return std::rename(partial.c_str(), resultFile.c_str()) == 0 ? 0 : 3;
}
