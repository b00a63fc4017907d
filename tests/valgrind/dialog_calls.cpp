// Makes the dialog call of one fault case (tests/support/faults.cpp), or of
// one case of the dialogs that do not block, in this very process, so that
// valgrind, which does not follow the commands the library starts, watches
// the library itself.
//   dialog_calls --count     prints the number of cases
//   dialog_calls N           runs case N; exit 0 when it gave its result
#include "gulvex.h"
#include "support/displays.hpp"
#include "support/faults.hpp"
#include "support/scenario.hpp"

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>

namespace {

using testkit::FaultCase;
using testkit::Reply;
using testkit::StandIns;

// What a handle answered, "code:button:text", the handle then freed.
std::string taken(gulvex_handle *h) {
    int button = -1;
    char const *text = nullptr;
    unsigned char rgb[3] = {0, 0, 0};
    int const code = gulvex_handleTake(h, &button, &text, rgb, nullptr);
    std::string r = std::to_string(code) + ":" + std::to_string(button) + ":" + testkit::orNull(text);
    if (rgb[0] || rgb[1] || rgb[2])
        r += ":" + std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2]);
    gulvex_handleFree(h);
    return r;
}

// A zenity answering every dialog at once; with `waits`, one that waits
// until it is ended.
std::function<void(StandIns &, testkit::Environment &)> zenity(bool waits = false) {
    return [waits](StandIns &s, testkit::Environment &) {
        std::string const script = waits ? "exec /bin/sleep 300"
                                         : "case \" $* \" in *--color-selection*) echo 'rgb(1,2,3)' ;; "
                                           "*--directory*) echo /tmp ;; *--file-selection*) echo /etc/hostname ;; *--entry*) echo typed ;; esac";
        s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version"}, Reply{"", 0, "", "", script}});
    };
}

// The dialogs that do not block: every dialog answered through its handle,
// a cancel while the program runs, a handle freed unanswered or untaken.
std::vector<FaultCase> handleCases() {
    return {
        {"handle: message box", zenity(),
         [](StandIns const &) { return taken(gulvex_startMessageBox("T", "M", "yesno", "info", 1)); }, "0:1:(null)"},
        {"handle: input box", zenity(), [](StandIns const &) { return taken(gulvex_startInputBox("T", "M", "D")); },
         "0:0:typed"},
        {"handle: save and open with patterns", zenity(),
         [](StandIns const &) {
             char const *patterns[] = {"*.txt", "*.md"};
             return taken(gulvex_startSaveFileDialog("T", "/tmp/", 2, patterns, "Texts")) + " " +
                    taken(gulvex_startOpenFileDialog("T", "/etc/", 2, patterns, "Texts", 1));
         },
         "0:0:/etc/hostname 0:0:/etc/hostname"},
        {"handle: folder", zenity(), [](StandIns const &) { return taken(gulvex_startSelectFolderDialog("T", "/")); },
         "0:0:/tmp"},
        {"handle: colour", zenity(),
         [](StandIns const &) { return taken(gulvex_startColorChooser("T", "#102030", nullptr)); }, "0:0:#010203:1,2,3"},
        {"handle: query", zenity(),
         [](StandIns const &) {
             gulvex_handle *const h = gulvex_startInputBox("gulvex_query", nullptr, nullptr);
             char const *text = nullptr;
             int const code = gulvex_handleTake(h, nullptr, &text, nullptr, nullptr);
             gulvex_handleFree(h);
             return std::to_string(code) + (text == GULVEX_QUERY_MARKER ? ":marker" : ":other");
         },
         "0:marker"},
        {"handle: cancelled while its program runs", zenity(true),
         [](StandIns const &) {
             gulvex_handle *const h = gulvex_startInputBox("T", "M", "D");
             gulvex_handleCancel(h);
             return taken(h);
         },
         std::to_string(GULVEX_CANCELLED) + ":0:(null)"},
        {"handle: freed while its program runs, and freed answered but untaken", zenity(true),
         [](StandIns const &) {
             gulvex_handleFree(gulvex_startMessageBox("T", "M", "ok", "info", 1));
             gulvex_handle *const query = gulvex_startMessageBox("gulvex_query", "M", "ok", "info", 1);
             pollfd ready{gulvex_handleDescriptor(query), POLLIN, 0};
             ::poll(&ready, 1, -1);
             gulvex_handleFree(query);
             gulvex_handleFree(nullptr);
             return std::string("freed");
         },
         "freed"},
    };
}

}  // namespace

int main(int argc, char **argv) {
    auto cases = testkit::faultCases();
    for (FaultCase &c : handleCases()) cases.push_back(std::move(c));
    if (argc == 2 && std::string(argv[1]) == "--count") {
        std::printf("%zu\n", cases.size());
        return 0;
    }
    if (argc != 2) return 2;
    std::size_t const index = std::strtoul(argv[1], nullptr, 10);
    if (index >= cases.size()) return 2;
    testkit::FaultCase const &c = cases[index];
    int status = 1;
    {
        testkit::StandIns s;
        testkit::Environment env = testkit::faultEnvironment(s);
        c.setup(s, env);
        // The case's DISPLAY answers, as in the scenarios of the fast suite.
        testkit::AnsweringSession const displays(env, true, false);
        for (auto const &[name, value] : env) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        // The consoles read the end of input at once.
        if (!std::freopen("/dev/null", "r", stdin)) return 2;
        std::string expected = c.expected;
        for (std::size_t at; (at = expected.find("@ROOT@")) != std::string::npos;) expected.replace(at, 6, s.root());
        std::string const got = c.call(s);
        if (got == expected) status = 0;
        else std::fprintf(stderr, "%s: wanted [%s] got [%s]\n", c.name.c_str(), expected.c_str(), got.c_str());
    }
    return status;
}
