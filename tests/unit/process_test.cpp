// What the programs the library starts receive of the caller's process:
// descriptors, and what a start that failed for a passing shortage leaves
// behind.
#include "core/program.hpp"
#include "core/runner.hpp"
#include "gulvex.h"
#include "standin_env.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace testkit;
using standin_env::desktop;

namespace {

// The descriptors the caller below leaves open, away from those of the
// scenario's own pipes and of the shell reading a stand-in's script.
constexpr int kHeld[] = {20, 21, 22, 23};

// A stand-in line that lists which of them the program holds, into the file
// $FDLOG, as "<first argument>:<descriptor> ".
std::string const kListDescriptors =
    "for n in 20 21 22 23; do [ -e /proc/$$/fd/$n ] && printf '%s:%s ' \"$1\" $n >>\"$FDLOG\"; done";

// Leaves a descriptor without close-on-exec at `at`: what a caller that
// opens files the plain way holds.
void holdAt(int fd, int at) {
    if (fd < 0 || ::dup2(fd, at) != at) std::abort();
    if (fd != at) ::close(fd);
}

}  // namespace

// A secret file, a listening socket and a pipe that the caller left open
// without close-on-exec reach neither a probe nor a dialog program.
TEST(ProgramsStart, HoldNothingOfTheCallersDescriptors) {
    StandIns s;
    s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version", kListDescriptors},
                     Reply{"typed\n", 0, "", "", kListDescriptors}});
    Scenario sc = desktop(s);
    std::string const log = s.root() + "/fds.log";
    sc.env["FDLOG"] = log;
    Outcome const o = runScenario(sc, [] {
        holdAt(::open("/etc/passwd", O_RDONLY), kHeld[0]);
        int const listening = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(listening, 1) != 0)
            std::abort();
        holdAt(listening, kHeld[1]);
        int ends[2];
        if (::pipe(ends) != 0) std::abort();
        holdAt(ends[0], kHeld[2]);
        holdAt(ends[1], kHeld[3]);
        return orNull(gulvex_inputBox("T", "Name", ""));
    });
    EXPECT_EQ(o.value, "typed");
    EXPECT_EQ(testkit::readFile(log), "");
    EXPECT_FALSE(s.callsOf("zenity").empty());
}

// A program left running in the background (yad's notification, for five
// seconds) holds none of the caller's descriptors: a script that reads the
// caller's error output through a pipe, x=$(prog 2>&1), gets its end at once.
TEST(ProgramsStart, ABackgroundNotificationKeepsNoPipeOpen) {
    StandIns s;
    s.add("yad", {Reply{"", 0, "", "--notification", "sleep 6"}, Reply{"", 0, "", "--version", ""}});
    Outcome const o = runScenario(desktop(s), [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) std::abort();
        int const savedError = ::dup(2);
        ::dup2(ends[1], 2);
        ::dup2(ends[1], 1);
        ::close(ends[1]);
        int const shown = gulvex_notifyPopup("T", "M", "info");
        ::dup2(savedError, 1);
        ::dup2(savedError, 2);
        auto const started = std::chrono::steady_clock::now();
        char byte;
        while (::read(ends[0], &byte, 1) > 0) {}
        bool const atOnce = std::chrono::steady_clock::now() - started < std::chrono::seconds(3);
        return std::to_string(shown) + (atOnce ? " end at once" : " end after the notification");
    });
    EXPECT_EQ(o.value, "1 end at once");
}

// A probe whose program could not be started because the caller had run out
// of descriptors keeps no answer: once descriptors are free again, the next
// call asks again and shows its dialog.  The display is taken as graphic,
// so that the starved call gets as far as the probes (a display check cut
// short by the shortage would end it before them).
TEST(ProgramsStart, AProbeThatFoundNoDescriptorIsAskedAgain) {
    StandIns s;
    s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version", ""}, Reply{"typed\n", 0, "", "", ""}});
    Outcome const o = runScenario(desktop(s), [] {
        gulvex_assumeGraphicDisplay = 1;
        std::vector<int> taken;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
        if (errno != EMFILE) std::abort();
        std::string const starved = orNull(gulvex_inputBox("T", "Name", ""));
        for (int fd : taken) ::close(fd);
        return starved + "|" + orNull(gulvex_inputBox("T", "Name", ""));
    });
    EXPECT_EQ(o.value, "(null)|typed");
    std::size_t versionProbes = 0;
    for (Call const &c : s.callsOf("zenity"))
        if (!c.args.empty() && c.args[0] == "--version") ++versionProbes;
    EXPECT_EQ(versionProbes, 1u);
}

// A command's standard input filled by the library: every byte arrives, in a
// text larger than a pipe holds, and a command that stops reading neither
// blocks the call nor ends the caller by SIGPIPE.
TEST(ProgramsStart, StandardInputFromTheLibrary) {
    struct Case {
        char const *name;
        char const *command;
        std::string input;
        std::string lastLine;
    } const cases[] = {
        {"read whole", "wc -c", std::string(300000, 'x'), "300000"},
        {"an empty input ends at once", "wc -c", "", "0"},
        {"never read", "echo done", std::string(300000, 'x'), "done"},
        {"read in part", "head -c 10 >/dev/null; echo part", std::string(300000, 'x'), "part"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        Scenario sc;
        Outcome const o = runScenario(sc, [&c] {
            ::signal(SIGPIPE, SIG_DFL);  // as a caller has it (the test kit ignores it)
            gvx::LastLine const line = gvx::runForLastLine(c.command, 1024, c.input);
            return line.text;
        });
        std::string trimmed = o.value;
        trimmed.erase(0, trimmed.find_first_not_of(' '));
        EXPECT_EQ(trimmed, c.lastLine);
    }
}

// A probe's program that does not answer within the time-out is ended, with
// the program it started, and gives no answer: the dialog is not held for
// ever by a program stuck on a display or a bus.
TEST(ProgramsStart, AProbeProgramIsBoundedInTime) {
    struct Case {
        char const *name;
        char const *script;  // $1: where it writes its pids
        gvx::Status status;
        char const *expected;
    } const cases[] = {
        {"silent", "/bin/sleep 8 & echo $$ $! >\"$1\"; wait", gvx::Status::Needed, "timed out, no line"},
        {"silent, no status needed", "/bin/sleep 8 & echo $$ $! >\"$1\"; wait", gvx::Status::NotNeeded,
         "timed out, no line"},
        {"a line, then it lingers", "/bin/sleep 8 & echo $$ $! >\"$1\"; echo v1; wait", gvx::Status::Needed,
         "timed out, line v1"},
        {"a line and its end", "echo $$ >\"$1\"; echo v2", gvx::Status::Needed, "status 0, line v2"},
    };
    for (Case const &c : cases) {
        StandIns s;
        std::string const pids = s.file("pids");
        Outcome const o = runScenario(desktop(s), [&] {
            auto const start = std::chrono::steady_clock::now();
            gvx::ProgramAnswer const a =
                gvx::runProgram({"/bin/sh", "-c", c.script, "sh", pids}, gvx::ErrorOutput::Inherited, c.status, {}, 300);
            long const ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            std::string r = a.timedOut ? "timed out" : a.status ? "status " + std::to_string(WEXITSTATUS(*a.status)) : "no status";
            r += a.firstLine ? ", line " + a.firstLine->substr(0, a.firstLine->size() - 1) : ", no line";
            if (ms > 2000) r += "; took " + std::to_string(ms) + " ms";
            std::string const text = readFile(pids);
            for (std::size_t at = 0; at < text.size();) {
                std::size_t end = text.find_first_of(" \n", at);
                if (end == std::string::npos) end = text.size();
                if (end > at) {
                    pid_t const pid = static_cast<pid_t>(std::stol(text.substr(at, end - at)));
                    bool ended = false;
                    auto endedNow = [pid] {
                        // A zombie has ended; it waits only for its parent.
                        std::string const stat = readFile("/proc/" + std::to_string(pid) + "/stat");
                        std::size_t const close = stat.rfind(')');
                        return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
                    };
                    for (int i = 0; i < 100 && !(ended = endedNow()); ++i) ::usleep(10 * 1000);
                    if (!ended) {
                        r += "; " + std::to_string(pid) + " still runs";
                        ::kill(pid, SIGKILL);
                    }
                }
                at = end + 1;
            }
            return r;
        });
        EXPECT_EQ(o.value, c.expected) << c.name << "\n" << o.describe();
    }
}
