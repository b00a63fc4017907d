#include "support/faults.hpp"

#include "core/call.hpp"
#include "gulvex.h"
#include "support/fakes.hpp"
#include "support/scenario.hpp"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testkit {
namespace {

// Stand-in behaviours.
Reply crashes() { return Reply{"", 0, "", "", "kill -SEGV $$"}; }
// Unlike SEGV, KILL can't be caught or ignored, so the program has no chance to print or clean up.
Reply isKilled() { return Reply{"", 0, "", "", "kill -KILL $$"}; }
// With `lines` the text is whole lines of 21 bytes, 142858 of them, which makes 3000018 bytes;
// without it, one line of 3000000 bytes that never ends. The two forms tell a reader that stops at
// a line break from one that stops at a full buffer.
Reply printsMegabytes(bool lines) {
    std::string out;
    if (lines)
        while (out.size() < 3000000) out += "a line of the output\n";
    else
        out.assign(3000000, 'x');
    return Reply{out};
}
// `text` goes raw between single quotes in the shell line, so it must not hold a single quote
// itself. printf '%s' is what leaves the final line break out.
Reply printsWithoutLineBreak(std::string const &text, int status = 0) {
    return Reply{"", 0, "", "", "printf '%s' '" + text + "'; exit " + std::to_string(status)};
}

// The probes' questions get nothing (the zenity family its version).
Reply const kZenityVersion{"3.44.0\n", 0, "", "--version"};

// orNull keeps a failed call apart from an empty answer: the cases expect "(null)" for the one and
// "" for the other.
std::string input() { return orNull(gulvex_inputBox("T", "M", "D")); }
// The last argument is 1 while the failing cases expect "0", so a result that merely echoed that
// argument would be noticed.
std::string message(char const *type = "yesno") { return std::to_string(gulvex_messageBox("T", "M", type, "info", 1)); }
std::string openOne() { return orNull(gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 0)); }
std::string save() { return orNull(gulvex_saveFileDialog("T", nullptr, 0, nullptr, nullptr)); }
std::string folder() { return orNull(gulvex_selectFolderDialog("T", nullptr)); }
std::string colour() {
    unsigned char out[3] = {};
    return orNull(gulvex_colorChooser("T", "#102030", nullptr, out));
}

// The window's script run by bash, its terminal standing for /dev/null.
Reply windowRunner() {
    // Arguments up to -e are skipped, then -e and the two after it: from "-e bash -c SCRIPT" the
    // script is left as $1. With /dev/tty replaced by /dev/null, each read of the terminal meets
    // end of input at once instead of waiting. The script's output is thrown away and the status
    // is 0 whatever it did, so an answer can reach the caller only through what the script itself
    // stores.
    return Reply{"", 0, "", "",
                 "while [ $# -gt 0 ] && [ \"$1\" != -e ]; do shift; done; shift 3\n"
                 "bash -c \"$(printf %s \"$1\" | sed 's#/dev/tty#/dev/null#g')\" </dev/null >/dev/null 2>&1; exit 0"};
}

// An entry without a value stands for an unset variable, which is not the same as an empty one.
void noDisplay(Environment &e) { e["DISPLAY"] = std::nullopt; }

// Makes the working directory a folder that is then removed, and calls
// `dialog` there; "setup" when the folder could not be left that way.
std::string inRemovedFolder(StandIns const &s, std::string (*dialog)()) {
    // Removing the current directory leaves the process in a folder without a name, where getcwd
    // fails. The folder must be empty for rmdir to work.
    std::string const gone = s.file("gone");
    ::mkdir(gone.c_str(), 0755);
    // A failed mkdir shows up here as a failed chdir. "setup" equals none of the expected results,
    // so a broken preparation can't pass as a success.
    if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) return "setup";
    return dialog();
}

}  // namespace

Environment faultEnvironment(StandIns const &s) {
    return {{"PATH", s.path()},          {"HOME", s.root()},          {"DISPLAY", ":99"},
            {"SSH_TTY", std::nullopt},   {"XDG_SESSION_DESKTOP", std::nullopt}, {"GVX_TEST_SYSNAME", std::nullopt},
            {"PYTHONPATH", fakePythonPath()}, {"PERL5LIB", std::nullopt},  {"FAKE_TK_LOG", std::nullopt},
            {"FAKE_TK_ANSWER", std::nullopt}, {"LC_ALL", std::nullopt}};
}

std::vector<FaultCase> faultCases() {
    using E = Environment;
    auto program = [](std::string name, Reply r) {
        // The name and the reply are captured by value because the setup runs long after this
        // lambda's arguments are gone. For zenity the version reply comes first, so that the
        // question about the version is answered normally and the fault strikes the dialog itself.
        return [name, r](StandIns &s, E &) {
            if (name == "zenity") s.add(name, {kZenityVersion, r});
            else s.add(name, {r});
        };
    };
    std::vector<FaultCase> cases = {
        // ---- the backend program misbehaves ----
        {"input box, zenity crashes", program("zenity", crashes()), [](StandIns const &) { return input(); }, "(null)"},
        {"input box, zenity is killed", program("zenity", isKilled()), [](StandIns const &) { return input(); }, "(null)"},
        // Exit status 0 and no text: the user accepted an empty entry.
        {"input box, zenity prints nothing", program("zenity", Reply{}), [](StandIns const &) { return input(); }, ""},
        {"input box, zenity prints megabytes", program("zenity", printsMegabytes(false)),
         [](StandIns const &) { return input(); }, "(null)"},
        {"input box, zenity prints megabytes of lines", program("zenity", printsMegabytes(true)),
         [](StandIns const &) { return input(); }, "(null)"},
        {"input box, zenity prints no final line break", program("zenity", printsWithoutLineBreak("typed")),
         [](StandIns const &) { return input(); }, "typed"},
        // gxmessage reads a message beginning with "-" from its input.
        {"input box, gxmessage exits before reading",
         program("gxmessage", Reply{"", 0, "", "", "exit 0"}),
         [](StandIns const &) {
             // At 300001 bytes the message is larger than a Linux pipe's usual buffer of 64 KiB,
             // so the writer is still busy when the program exits and must cope with a broken
             // pipe.
             std::string const m = "-" + std::string(300000, 'm');
             return orNull(gulvex_inputBox("T", m.c_str(), "D"));
         },
         "(null)"},
        {"message box, zenity crashes", program("zenity", crashes()), [](StandIns const &) { return message(); }, "0"},
        {"message box, kdialog is killed", program("kdialog", isKilled()), [](StandIns const &) { return message(); }, "0"},
        {"message box, yad prints megabytes", program("yad", printsMegabytes(false)), [](StandIns const &) { return message(); }, "0"},
        {"message box, xmessage exits before reading",
         [](StandIns &s, E &) { s.add("xmessage", {Reply{"", 1, "", "", "exit 1"}}); },
         [](StandIns const &) {
             // The same oversized message for xmessage, whose exit status 1 must come out here as
             // 0.
             std::string const m = "-" + std::string(300000, 'm');
             return std::to_string(gulvex_messageBox("T", m.c_str(), "okcancel", "info", 1));
         },
         "0"},
        {"message box, python crashes",
         [](StandIns &s, E &e) {
             ::symlink("/usr/bin/python3", s.file("bin/python3").c_str());
             // A tkinter whose message box kills python.
             ::mkdir(s.file("py").c_str(), 0755);
             ::mkdir(s.file("py/tkinter").c_str(), 0755);
             // This package replaces tkinter completely, so it has to offer whatever the script
             // touches before the message box; otherwise python would end with an ordinary error
             // instead of a crash.
             writeFile(s.file("py/tkinter/__init__.py"), "class Tk:\n    def withdraw(self): pass\n");
             // Signal 11 is SIGSEGV on Linux. askyesno is the function that has to die because
             // message() asks a "yesno" question by default.
             writeFile(s.file("py/tkinter/messagebox.py"),
                       "import os\nYES='yes'\nNO='no'\ndef askyesno(**kw):\n    os.kill(os.getpid(), 11)\n");
             // Replaces the path to the recording fakes, whose tkinter would otherwise be imported
             // and answer normally.
             e["PYTHONPATH"] = s.file("py");
         },
         [](StandIns const &) { return message(); }, "0"},
        {"open dialog, kdialog crashes", program("kdialog", crashes()), [](StandIns const &) { return openOne(); }, "(null)"},
        {"open dialog, kdialog prints megabytes", program("kdialog", printsMegabytes(true)),
         [](StandIns const &) { return openOne(); }, "(null)"},
        {"open dialog, kdialog prints a path without a line break",
         [](StandIns &s, E &) {
             // The chosen file really exists, which leaves the absent line break as the only
             // unusual thing about the reply.
             writeFile(s.file("chosen.txt"), "x");
             s.add("kdialog", {printsWithoutLineBreak(s.file("chosen.txt"))});
         },
         [](StandIns const &) { return openOne(); }, "@ROOT@/chosen.txt"},
        {"save dialog, zenity is killed", program("zenity", isKilled()), [](StandIns const &) { return save(); }, "(null)"},
        {"save dialog, zenity prints megabytes", program("zenity", printsMegabytes(false)),
         [](StandIns const &) { return save(); }, "(null)"},
        {"folder dialog, yad prints megabytes", program("yad", printsMegabytes(false)),
         [](StandIns const &) { return folder(); }, "(null)"},
        {"folder dialog, yad crashes", program("yad", crashes()), [](StandIns const &) { return folder(); }, "(null)"},
        {"colour chooser, zenity crashes", program("zenity", crashes()), [](StandIns const &) { return colour(); }, "(null)"},
        {"colour chooser, zenity prints megabytes", program("zenity", printsMegabytes(true)),
         [](StandIns const &) { return colour(); }, "(null)"},
        {"colour chooser, zenity prints no final line break", program("zenity", printsWithoutLineBreak("#ff8000")),
         [](StandIns const &) { return colour(); }, "#ff8000"},
        // A notification is not waited for: it was shown once started.
        {"notification, notify-send crashes", program("notify-send", crashes()),
         [](StandIns const &) { return std::to_string(gulvex_notifyPopup("T", "M", "info")); }, "1"},

        // ---- the process's surroundings ----
        {"input box, standard output closed", program("zenity", Reply{"typed\n"}),
         [](StandIns const &) {
             ::close(1);
             // The lowest free descriptor is handed out first, so with 1 closed a pipe opened for
             // the dialog program may itself get number 1. The answer must still be read whole.
             return input();
         },
         "typed"},
        {"message box on the console, standard output closed",
         [](StandIns &, E &e) { noDisplay(e); },
         [](StandIns const &) {
             ::close(1);
             // Without a display the question falls to the console, and with its output closed it
             // must fail rather than wait for an answer.
             return message();
         },
         "0"},
        {"folder dialog in a terminal window, no HOME",
         [](StandIns &s, E &e) {
             // The window opens on the display; only the terminal programs are there.
             s.add("dialog", {Reply{"", 0, "/tmp/"}}).add("xterm", {windowRunner()}).real("bash");
             e["HOME"] = std::nullopt;
         },
         [](StandIns const &) {
             // A global of the library that stays set for the rest of the process.
             gulvex_allowCursesDialogs = 1;
             return folder();
         },
         "/tmp/"},
        {"input box, no HOME", [](StandIns &s, E &e) { s.add("zenity", {kZenityVersion, Reply{"typed\n"}}), e["HOME"] = std::nullopt; },
         [](StandIns const &) { return input(); }, "typed"},
        // The shell's own search path finds this machine's programs, which
        // have no display to show on.
        {"message box, no PATH and no display",
         [](StandIns &, E &e) { e["PATH"] = std::nullopt, noDisplay(e); }, [](StandIns const &) { return message(); }, "0"},
        {"input box, no PATH and no display",
         [](StandIns &, E &e) { e["PATH"] = std::nullopt, noDisplay(e); }, [](StandIns const &) { return input(); }, "(null)"},
        {"input box, python under a locale that is not UTF-8",
         [](StandIns &s, E &e) {
             ::symlink("/usr/bin/python3", s.file("bin/python3").c_str());
             // LC_ALL overrides LANG, and both are set so that neither can bring back a UTF-8
             // locale.
             e["LC_ALL"] = "C";
             e["LANG"] = "C";
             // The fake dialog gives this answer, so getting "x" back shows that the script came
             // through a title and a message holding both UTF-8 and invalid bytes such as \xff.
             e["FAKE_TK_ANSWER"] = "x";
         },
         [](StandIns const &) { return orNull(gulvex_inputBox("caf\xc3\xa9 \xff", "\xe6\x97\xa5 \x80", "D")); }, "x"},
        {"input box, zenity under a locale that is not UTF-8",
         [](StandIns &s, E &e) { s.add("zenity", {kZenityVersion, Reply{"caf\xc3\xa9 \xff\n"}}), e["LC_ALL"] = "C"; },
         [](StandIns const &) { return input(); }, "caf\xc3\xa9 \xff"},
        {"open dialog, working directory removed",
         [](StandIns &s, E &) {
             writeFile(s.file("chosen.txt"), "x");
             // The path is absolute, so it needs no working directory and must come back unchanged
             // although the current one is gone.
             s.add("kdialog", {Reply{s.file("chosen.txt") + "\n"}});
         },
         [](StandIns const &s) { return inRemovedFolder(s, openOne); },
         "@ROOT@/chosen.txt"},
        {"save dialog through the input box, working directory removed",
         [](StandIns &s, E &) { s.add("gxmessage", {Reply{s.file("new.txt") + "\n", 2}}); },
         [](StandIns const &s) { return inRemovedFolder(s, save); },
         "@ROOT@/new.txt"},

        // ---- every console and terminal prompt ends on end of input ----
        {"message box on the console, end of input", [](StandIns &, E &e) { noDisplay(e); },
         [](StandIns const &) { return message() + "|" + message("ok") + "|" + message("yesnocancel"); }, "0|0|0"},
        {"message box in a terminal window, end of input",
         [](StandIns &s, E &) { s.add("xterm", {windowRunner()}).real("bash"); },
         [](StandIns const &) { return message() + "|" + message("ok") + "|" + message("okcancel"); }, "0|0|0"},
        {"input box in a terminal window, end of input",
         [](StandIns &s, E &) { s.add("xterm", {windowRunner()}).real("bash"); },
         [](StandIns const &) {
             // Set before the first call, so that the library takes its console warning as already
             // given.
             gvx::consoleWarningShown = 1;
             // The second box passes null where the first passes "D", and each must fail by
             // itself. C++ doesn't fix the order in which the operands of + are evaluated, so no
             // call joined this way may depend on another having run before it.
             return input() + "|" + orNull(gulvex_inputBox("T", "M", nullptr));
         },
         "(null)|(null)"},
        {"input box on the console, end of input", [](StandIns &, E &e) { noDisplay(e); },
         [](StandIns const &) { return input() + "|" + input() + "|" + orNull(gulvex_inputBox("T", "M", nullptr)); },
         "(null)|(null)|(null)"},
        {"file dialogs and colour chooser on the console, end of input", [](StandIns &, E &e) { noDisplay(e); },
         [](StandIns const &) { return save() + "|" + openOne() + "|" + folder() + "|" + colour(); },
         "(null)|(null)|(null)|(null)"},
    };
    return cases;
}

}  // namespace testkit
