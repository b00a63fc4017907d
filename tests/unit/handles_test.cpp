// Dialogs that do not block: a started dialog answers through its handle as
// the blocking call would, its descriptor becomes readable only then, a
// cancel ends the program and every program it started and wipes the answer
// files, a console prompt wakes on a cancel, and a forked child never shares
// a handle's state with its parent.
#include "core/call.hpp"
#include "core/tempfiles.hpp"
#include "gulvex.h"
#include "standin_env.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace testkit;
using standin_env::desktop;

namespace {

// A zenity that waits until a line comes through the pipe $GATE, then
// answers each dialog from its title ("t3": the entry "t3", the files
// $ANSWERS/ft3, the folder $ANSWERS/dt3, the colour rgb(3,3,3), Yes).
std::string const kGatedZenity = R"(t=; kind=; folder=
for a; do
  case $a in
    --title=*) t=${a#--title=} ;;
    --entry|--color-selection|--file-selection|--question) kind=$a ;;
    --directory) folder=1 ;;
  esac
done
read go <"$GATE"
case $kind in
  --entry) printf '%s\n' "$t" ;;
  --color-selection) n=${t#t}; printf 'rgb(%s,%s,%s)\n' "$n" "$n" "$n" ;;
  --file-selection) if [ -n "$folder" ]; then printf '%s\n' "$ANSWERS/d$t"; else printf '%s\n' "$ANSWERS/f$t"; fi ;;
esac)";

bool readableWithin(int fd, int milliseconds) {
    pollfd one{fd, POLLIN, 0};
    int n;
    while ((n = ::poll(&one, 1, milliseconds)) < 0 && errno == EINTR) {}
    return n > 0;
}

void openGate(std::string const &gate) {
    int const fd = ::open(gate.c_str(), O_WRONLY);
    if (fd < 0) return;
    (void)::write(fd, "\n", 1);
    ::close(fd);
}

// What a handle answered, as one line.
std::string taken(gulvex_handle *h) {
    int button = -1;
    char const *text = nullptr;
    unsigned char rgb[3] = {0, 0, 0};
    char const *message = nullptr;
    int const code = gulvex_handleTake(h, &button, &text, rgb, &message);
    char const *lastMessage = nullptr;
    int const last = gulvex_lastError(&lastMessage);
    std::string line = "code " + std::to_string(code) + " button " + std::to_string(button) + " text " +
                       (text == GULVEX_QUERY_MARKER ? "(marker)" : orNull(text)) + " rgb " +
                       std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2]);
    if (last != code || std::string(lastMessage) != message) line += " (this thread's last error differs)";
    return line;
}

bool gone(pid_t pid) {
    if (pid <= 0) return false;
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    // A zombie has ended; it waits only for its parent.
    std::string const stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    std::size_t const close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// A program sent SIGKILL ends once it is next scheduled, which on a loaded
// machine may come a moment after the call that sent it has returned.
bool goneWithin2s(pid_t pid) {
    for (int i = 0; i < 200; ++i, ::usleep(10 * 1000))
        if (gone(pid)) return true;
    return false;
}

pid_t pidIn(std::string const &file) {
    std::string const text = readFile(file);
    return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
}

// Waits until `file` holds a pid (the stand-in is up); false after 10 s.
bool awaitPid(std::string const &file) {
    for (int i = 0; i < 1000 && pidIn(file) == 0; ++i) ::usleep(10 * 1000);
    return pidIn(file) != 0;
}

}  // namespace

TEST(Handles, AnswerAsTheBlockingCallsDoOnlyOnceReady) {
    struct Case {
        char const *name;
        std::function<gulvex_handle *()> start;
        bool shown;  // a program is run (and waits for the gate)
        std::string answer;
    } const cases[] = {
        {"message box", [] { return gulvex_startMessageBox("t1", "M", "yesno", "question", 0); }, true,
         "code 0 button 1 text (null) rgb 0,0,0"},
        {"input box", [] { return gulvex_startInputBox("t2", "M", "x"); }, true, "code 0 button 0 text t2 rgb 0,0,0"},
        {"save", [] { return gulvex_startSaveFileDialog("t3", "", 0, nullptr, nullptr); }, true,
         "code 0 button 0 text $ANSWERS/ft3 rgb 0,0,0"},
        {"open", [] {
             char const *patterns[] = {"*.txt", nullptr};
             return gulvex_startOpenFileDialog("t4", "", 2, patterns, "Texts", 0);
         }, true, "code 0 button 0 text $ANSWERS/ft4 rgb 0,0,0"},
        {"folder", [] { return gulvex_startSelectFolderDialog("t5", ""); }, true,
         "code 0 button 0 text $ANSWERS/dt5 rgb 0,0,0"},
        {"colour", [] {
             unsigned char const start[3] = {1, 2, 3};
             return gulvex_startColorChooser("t6", nullptr, start);
         }, true, "code 0 button 0 text #060606 rgb 6,6,6"},
        {"query", [] { return gulvex_startInputBox("gulvex_query", nullptr, nullptr); }, false,
         "code 0 button 0 text (marker) rgb 0,0,0"},
    };
    StandIns s;
    s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version", ""}, Reply{"", 0, "", "", kGatedZenity}});
    std::string const answers = s.root() + "/answers";
    std::string const gate = s.file("gate");
    ::mkdir(answers.c_str(), 0700);
    ::mkfifo(gate.c_str(), 0600);
    for (char const *t : {"ft3", "ft4"}) ::close(::open((answers + "/" + t).c_str(), O_CREAT | O_WRONLY, 0600));
    ::mkdir((answers + "/dt5").c_str(), 0700);
    Scenario sc = desktop(s);
    sc.env["ANSWERS"] = answers;
    sc.env["GATE"] = gate;
    for (Case const &c : cases) {
        Outcome const o = runScenario(sc, [&] {
            gulvex_handle *const h = c.start();
            if (!h) return std::string("no handle");
            int const fd = gulvex_handleDescriptor(h);
            std::string r;
            if (c.shown && (readableWithin(fd, 300) || gulvex_handleReady(h))) r += "ready before the answer; ";
            if (c.shown) openGate(gate);
            if (!readableWithin(fd, 10000)) r += "never ready; ";
            if (!gulvex_handleReady(h)) r += "readable but not ready; ";
            r += taken(h);
            if (taken(h) != r.substr(r.find("code"))) r += " (a second take differs)";
            gulvex_handleFree(h);
            return r;
        });
        std::string expected = c.answer;
        std::size_t const at = expected.find("$ANSWERS");
        if (at != std::string::npos) expected.replace(at, 8, answers);
        EXPECT_EQ(o.value, expected) << c.name << "\n" << o.describe();
    }
}

// The stand-in notes its own pid, starts a child it waits for and, in a
// window's group, one that it leaves behind (a subshell's background job,
// which the kernel hands to another parent as soon as the subshell ends, so
// that only the process group still ties it to the dialog), then waits.
TEST(Handles, CancelEndsTheProgramAndItsChildrenAndWipesTheAnswerFiles) {
    std::string const orphan = "( /bin/sleep 300 & echo $! >\"$PIDS/orphan\" ); ";
    std::string const waits = "echo $$ >\"$PIDS/program\"; /bin/sleep 300 & echo $! >\"$PIDS/child\"; wait";
    struct Case {
        char const *name;
        std::function<void(StandIns &)> setup;
        bool onTerminal;   // a curses program on the caller's terminal: it stays in the caller's group
        bool answerFiles;  // its answer goes through the answer files, where it has written a secret
        bool open = false;  // the open dialog (read whole) rather than the input box (its last line)
    } const cases[] = {
        {"zenity", [&](StandIns &s) {
             s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version", ""}, Reply{"", 0, "", "", orphan + waits}});
         }, false, false},
        // It and its children ignore SIGTERM: only the SIGKILL after the grace ends them.
        {"zenity deaf to SIGTERM", [&](StandIns &s) {
             s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version", ""}, Reply{"", 0, "", "", "trap '' TERM; " + orphan + waits}});
         }, false, false},
        {"Xdialog", [&](StandIns &s) {
             s.add("Xdialog", {Reply{"", 0, "", "", "printf secret >&2; " + orphan + waits}});
         }, false, true},
        {"dialog in a window", [&](StandIns &s) {
             // The window's script, run by bash with /dev/tty standing for /dev/null.
             Reply window;
             window.script = "while [ $# -gt 0 ] && [ \"$1\" != -e ]; do shift; done; shift 3\n"
                             "bash -c \"$(printf %s \"$1\" | sed 's#/dev/tty#/dev/null#g')\" </dev/null >/dev/null 2>&1";
             s.add("xterm", {window}).real("bash");
             s.add("dialog", {Reply{"", 0, "", "", "printf secret >&2; " + waits}});
         }, false, true, true},
        {"dialog on the terminal", [&](StandIns &s) {
             s.add("dialog", {Reply{"Version: 1.3-20230209\n", 0, "", "--version"},
                              Reply{"", 0, "", "", "printf secret >&2; " + waits}});
         }, true, true},
    };
    for (Case const &c : cases) {
        StandIns s;
        c.setup(s);
        std::string const pids = s.root() + "/pids";
        ::mkdir(pids.c_str(), 0700);
        Scenario sc = desktop(s);
        sc.env["PIDS"] = pids;
        if (c.onTerminal) sc.env["DISPLAY"] = std::nullopt;
        auto body = [&] {
            gulvex_allowCursesDialogs = 1;
            gvx::consoleWarningShown = 1;
            // Taken before the dialog starts: its thread owns the folder while it runs.
            std::string const answerFile = gvx::answerFile();
            std::string const answerFile0 = gvx::answerFile0();
            gulvex_handle *const h = c.open ? gulvex_startOpenFileDialog("T", "", 0, nullptr, nullptr, 0)
                                            : gulvex_startInputBox("T", "M", "D");
            std::string r;
            if (!awaitPid(pids + "/program") || !awaitPid(pids + "/child"))
                return std::string("the stand-in did not start");
            // The secret is written before the pids: it stands in the answer file now.
            if (c.answerFiles && readFile(answerFile).empty()) r += "no secret written; ";
            gulvex_handleCancel(h);
            if (!readableWithin(gulvex_handleDescriptor(h), 5000)) {
                r += "not ready after the cancel; ";
                // Ended by hand, so that the take below does not wait for ever.
                for (char const *name : {"program", "child", "orphan"})
                    if (pid_t const pid = pidIn(pids + "/" + name); pid > 0) ::kill(pid, SIGKILL);
            }
            char const *text = nullptr;
            int const code = gulvex_handleTake(h, nullptr, &text, nullptr, nullptr);
            r += "code " + std::to_string(code) + " text " + orNull(text);
            for (char const *name : {"program", "child", "orphan"}) {
                pid_t const pid = pidIn(pids + "/" + name);
                if (pid == 0 && std::string(name) == "orphan") continue;  // none in the caller's group
                if (!goneWithin2s(pid)) {
                    r += std::string("; ") + name + " still runs";
                    ::kill(pid, SIGKILL);
                }
            }
            if (fileExists(answerFile) || fileExists(answerFile0)) r += "; an answer file is left";
            gulvex_handleFree(h);
            return r;
        };
        Outcome const o = c.onTerminal ? runOnTerminal(sc, body, [](Terminal &) {}) : runScenario(sc, body);
        EXPECT_EQ(o.value, "code " + std::to_string(GULVEX_CANCELLED) + " text (null)")
            << c.name << (c.open ? " open" : "") << "\n" << o.describe() << o.output;
        EXPECT_FALSE(s.calls().empty()) << c.name;
    }
}

// A cancel outranks whatever the dialog's job ends with: this input box
// waits in the call queue behind another thread's dialog and is cancelled
// there, so that once its turn comes no program is started for it, which
// the job by itself reads as a program that could not start.
TEST(Handles, CancelOutranksWhatTheJobEndedWith) {
    StandIns s;
    s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version", ""}, Reply{"", 0, "", "", kGatedZenity}});
    std::string const gate = s.file("gate");
    ::mkfifo(gate.c_str(), 0600);
    Scenario sc = desktop(s);
    sc.env["GATE"] = gate;
    Outcome const o = runScenario(sc, [&] {
        std::string first;
        std::thread holder([&] { first = orNull(gulvex_inputBox("t1", "M", "x")); });
        // The other thread's dialog is up, and holds the queue, once zenity has been asked for it.
        for (int i = 0; i < 1000 && s.calls().size() < 2; ++i) ::usleep(10 * 1000);
        gulvex_handle *const h = gulvex_startInputBox("T", "M", nullptr);
        ::usleep(100 * 1000);
        gulvex_handleCancel(h);
        openGate(gate);
        holder.join();
        std::string const r = "first " + first + "; " + taken(h);
        gulvex_handleFree(h);
        return r;
    });
    EXPECT_EQ(o.value, "first t1; code " + std::to_string(GULVEX_CANCELLED) + " button 0 text (null) rgb 0,0,0")
        << o.describe();
}

// No program at all: the input box asks on the terminal, and a cancel
// ends the wait for the line at once, with the echo of the password prompt
// put back.
TEST(Handles, CancelWakesTheConsolePrompt) {
    StandIns s;
    Scenario sc;
    sc.env = {{"PATH", s.path()}, {"DISPLAY", std::nullopt}};
    Outcome const o = runOnTerminal(
        sc,
        [] {
            gvx::consoleWarningShown = 1;
            gulvex_handle *const h = gulvex_startInputBox("T", "M", nullptr);
            std::string r;
            if (readableWithin(gulvex_handleDescriptor(h), 500)) r += "ready before the cancel; ";
            gulvex_handleCancel(h);
            if (!readableWithin(gulvex_handleDescriptor(h), 3000)) r += "the prompt did not wake; ";
            r += "code " + std::to_string(gulvex_handleTake(h, nullptr, nullptr, nullptr, nullptr));
            struct termios t {};
            if (::tcgetattr(0, &t) == 0 && !(t.c_lflag & ECHO)) r += "; echo left off";
            gulvex_handleFree(h);
            return r;
        },
        [](Terminal &t) { t.waitFor("(esc+enter to cancel)"); });
    EXPECT_EQ(o.value, "code " + std::to_string(GULVEX_CANCELLED)) << o.describe() << o.output;
}

// A child forked while the dialog runs finds its handle answered at once;
// freeing it there cancels nothing in the parent, whose dialog answers.
TEST(Handles, AForkedChildLeavesTheDialogToItsParent) {
    StandIns s;
    s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version", ""}, Reply{"", 0, "", "", kGatedZenity}});
    std::string const gate = s.file("gate");
    ::mkfifo(gate.c_str(), 0600);
    Scenario sc = desktop(s);
    sc.env["GATE"] = gate;
    sc.env["ANSWERS"] = s.root();
    Outcome const o = runScenario(sc, [&] {
        gulvex_handle *const h = gulvex_startInputBox("t7", "M", "x");
        ::usleep(100 * 1000);
        pid_t const child = ::fork();
        if (child == 0) {
            // A take here would wait for ever on a dialog that is not this process's.
            if (!gulvex_handleReady(h) || !readableWithin(gulvex_handleDescriptor(h), 0)) ::_exit(1);
            int status = 0;
            if (gulvex_handleTake(h, nullptr, nullptr, nullptr, nullptr) != GULVEX_CANCELLED) status |= 2;
            gulvex_handleFree(h);
            ::_exit(status);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        std::string r = "child " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "; ";
        if (gulvex_handleReady(h) || readableWithin(gulvex_handleDescriptor(h), 0))
            r += "the parent's handle is ready before the answer; ";
        openGate(gate);
        r += taken(h);
        gulvex_handleFree(h);
        return r;
    });
    EXPECT_EQ(o.value, "child 0; code 0 button 0 text t7 rgb 0,0,0") << o.describe();
}

// The dialog's thread blocks every asynchronous signal for itself, but its
// programs get the mask of the thread that started the dialog, as the
// blocking call's programs do: here SIGUSR1 blocked and nothing else.  The
// mask is read from the command's shell (the stand-in's parent), since a
// shell clears it for the programs it runs.  What counts is that nothing
// beyond the caller's mask is blocked there (SIGTERM above all, by which a
// cancel ends the command): SIGCHLD is left out, which some shells (bash)
// block themselves while they wait for a program, and a shell may clear
// the caller's own bits too (mksh).
TEST(Handles, ProgramsGetTheStartingThreadsSignalMask) {
    StandIns s;
    s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version", ""},
                     Reply{"", 0, "", "", "/bin/sed -n 's/^SigBlk:\t*//p' /proc/$PPID/status"}});
    Outcome const o = runScenario(desktop(s), [] {
        sigset_t one;
        ::sigemptyset(&one);
        ::sigaddset(&one, SIGUSR1);
        ::pthread_sigmask(SIG_SETMASK, &one, nullptr);
        auto const beyondTheCallers = [](char const *mask) {
            if (!mask) return std::string("(null)");
            unsigned long long const bits =
                std::strtoull(mask, nullptr, 16) & ~(1ULL << (SIGCHLD - 1)) & ~(1ULL << (SIGUSR1 - 1));
            char shown[17];
            std::snprintf(shown, sizeof shown, "%016llx", bits);
            return std::string(shown);
        };
        std::string const blocking = beyondTheCallers(gulvex_inputBox("T", "M", "x"));
        gulvex_handle *const h = gulvex_startInputBox("T", "M", "x");
        char const *text = nullptr;
        gulvex_handleTake(h, nullptr, &text, nullptr, nullptr);
        std::string const started = beyondTheCallers(text);
        gulvex_handleFree(h);
        return "blocking " + blocking + ", started " + started;
    });
    EXPECT_EQ(o.value, "blocking 0000000000000000, started 0000000000000000") << o.describe();
}

// Ctrl-C on the caller's terminal while a window's program is shown.  A
// blocking call leaves the program in the terminal's foreground group, so
// the SIGINT reaches it as it reaches the caller; a started dialog's
// program runs in a group of its own, which the SIGINT misses and the
// handle's cancel ends.
TEST(Handles, CtrlCReachesTheProgramOfABlockingCallOnly) {
    for (bool started : {false, true}) {
        StandIns s;
        // Bounded, so that a program the SIGINT misses still ends the call.
        s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version", ""},
                         Reply{"", 0, "", "", "trap 'echo >\"$PIDS/int\"; exit 1' INT; echo $$ >\"$PIDS/program\"; "
                                              "/bin/sleep 4 & wait"}});
        std::string const pids = s.root() + "/pids";
        ::mkdir(pids.c_str(), 0700);
        Scenario sc = desktop(s);
        sc.env["PIDS"] = pids;
        Outcome const o = runOnTerminal(
            sc,
            [&] {
                static volatile std::sig_atomic_t interrupted = 0;
                std::signal(SIGINT, [](int) { interrupted = 1; });
                std::string r;
                if (!started) {
                    r = "answer " + orNull(gulvex_inputBox("T", "M", "x"));
                } else {
                    gulvex_handle *const h = gulvex_startInputBox("T", "M", "x");
                    for (int i = 0; i < 500 && !interrupted; ++i) ::usleep(10 * 1000);
                    ::usleep(300 * 1000);
                    if (fileExists(pids + "/int")) r += "the program got the SIGINT; ";
                    gulvex_handleCancel(h);
                    r += "code " + std::to_string(gulvex_handleTake(h, nullptr, nullptr, nullptr, nullptr));
                    if (!goneWithin2s(pidIn(pids + "/program"))) r += "; the program still runs";
                    gulvex_handleFree(h);
                }
                if (!interrupted) r += "; the caller got no SIGINT";
                if (!started && !fileExists(pids + "/int")) r += "; the program got no SIGINT";
                return r;
            },
            [&](Terminal &t) {
                if (awaitPid(pids + "/program")) t.type("\x03");
            });
        EXPECT_EQ(o.value, started ? "code " + std::to_string(GULVEX_CANCELLED) : std::string("answer (null)"))
            << (started ? "started" : "blocking") << "\n" << o.describe() << o.output;
    }
}
