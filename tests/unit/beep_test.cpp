// The beep: the order of the sound programs, the afplay sound-file probe,
// and SIGINT while the pactl tone plays.
#include "gulvex.h"
#include "message/beep.hpp"
#include "standin_env.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace testkit;
using standin_env::desktop;

namespace {

using Args = std::vector<std::string>;

// Does nothing when it runs. The tests only compare its address with what sigaction reports, so
// installing it must be the last change the host makes before the beep.
void hostHandler(int) {}

// The traced commands of a verbose run, in order.
std::vector<std::string> tracedCommands(std::string const &output) {
    std::vector<std::string> out;
    std::string const prefix = "lDialogString: ";
    for (std::size_t at = 0; (at = output.find(prefix, at)) != std::string::npos;) {
        // A command ends at the first newline after its prefix, so one that spanned several lines
        // would be cut there. Without a final newline, end is npos: substr then takes the rest of
        // the output, and the next find starts at npos and stops the loop.
        std::size_t const end = output.find('\n', at);
        out.push_back(output.substr(at + prefix.size(), end - at - prefix.size()));
        at = end;
    }
    return out;
}

// Beeps once under verbose with a host SIGINT handler installed and reports
// whether that handler is still in place afterwards.
std::string beepAsHost(std::string const &soundFile) {
    // The sound path, the host's handler and the verbose flag must all be set before gulvex_beep:
    // the path decides whether afplay can serve, and the flag makes the command appear in the
    // output that tracedCommands reads.
    gvx::beepSoundFile = soundFile;
    std::signal(SIGINT, hostHandler);
    gulvex_verbose = 1;
    gulvex_beep();
    // The struct keyword is needed because sigaction also names the function. Passing a null new
    // action turns the call into a pure query, so looking at the handler doesn't replace it.
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    return now.sa_handler == hostHandler ? "host handler kept" : "host handler lost";
}

}  // namespace

// Most cases install several programs at once, so the expected one has to win over the others
// present: with sox, play and beep installed, the sox command must be chosen. A new program in the
// library's order needs a case that also installs its lower-ranked neighbours.
TEST(Beep, FirstUsableProgramServesInOrder) {
    struct Case {
        char const *name;
        std::vector<char const *> programs;
        // Written over the desktop environment entry by entry, so a name given here replaces the
        // one from desktop(s). An entry may also carry no value, as DISPLAY does in the remote
        // shell case.
        std::map<std::string, std::optional<std::string>> env;
        // Whether the sound file exists when the beep runs. The first two cases differ only in
        // this, and it moves the choice from afplay to osascript.
        bool soundFile;
        std::string command;
        char const *called;  // the stand-in that sounds the beep
        Args args;
    };
    std::vector<Case> const cases = {
        {"afplay with its sound", {"osascript", "afplay", "pactl"}, {{"GVX_TEST_SYSNAME", "Darwin"}}, true,
         "afplay SOUND", "afplay", {"SOUND"}},
        {"afplay without its sound", {"osascript", "afplay", "pactl"}, {{"GVX_TEST_SYSNAME", "Darwin"}}, false,
         "osascript -e 'tell application \"System Events\" to beep'", "osascript",
         {"-e", "tell application \"System Events\" to beep"}},
        {"macOS over a remote shell",
         {"osascript", "afplay"},
         {{"GVX_TEST_SYSNAME", "Darwin"}, {"SSH_TTY", "/dev/pts/3"}, {"DISPLAY", std::nullopt}},
         true, "printf '\\a' > /dev/tty", nullptr, {}},
        {"pactl before sox", {"pactl", "sox", "play"}, {}, false,
         "thnum=$(pactl load-module module-sine frequency=440);sleep .3;pactl unload-module $thnum", "pactl",
         {"unload-module", "42"}},
        {"speaker-test", {"speaker-test", "beep.exe", "beep"}, {}, false,
         "( speaker-test -t sine -f 440 > /dev/tty )& pid=$!;sleep .5; kill -9 $pid", nullptr, {}},
        {"beep.exe", {"beep.exe", "sox", "play", "beep"}, {}, false, "beep.exe 440 300", "beep.exe", {"440", "300"}},
        {"sox", {"sox", "play", "beep"}, {}, false, "play -q -n synth .3 sine 440", "play",
         {"-q", "-n", "synth", ".3", "sine", "440"}},
        {"beep", {"beep"}, {}, false, "beep -f 440 -l 300", "beep", {"-f", "440", "-l", "300"}},
        {"nothing", {}, {}, false, "printf '\\a' > /dev/tty", nullptr, {}},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.name);
        StandIns s;
        for (char const *p : c.programs) {
            // pactl answers 42 to load-module and nothing to its other calls. The shell command
            // captures that number in thnum, which is how the later unload-module gets its
            // argument.
            if (std::string(p) == "pactl") s.add(p, {{"42\n", 0, "", "load-module", ""}, {}});
            else s.add(p);
        }
        std::string const sound = s.file("Ping.aiff");
        if (c.soundFile) writeFile(sound, "");
        Scenario sc = desktop(s);
        for (auto const &[k, v] : c.env) sc.env[k] = v;
        Outcome const o = runScenario(sc, [&] { return beepAsHost(sound); });
        std::string command = c.command;
        if (command == "afplay SOUND") command = "afplay " + sound;
        // The whole list is compared, so a second traced command, such as a fallback tried after
        // the first program, would fail the case too.
        EXPECT_EQ(tracedCommands(o.output), (std::vector<std::string>{command}));
        if (c.called) {
            ASSERT_FALSE(s.callsOf(c.called).empty());
            Args expected = c.args;
            if (!expected.empty() && expected[0] == "SOUND") expected[0] = sound;
            // The last call is the one that counts. For pactl it is the unload with 42, which
            // shows that the number printed by load-module travelled through the shell; the load
            // call before it isn't compared.
            EXPECT_EQ(s.callsOf(c.called).back().args, expected);
        }
        // The host's handler survives every beep, pactl's included.
        EXPECT_EQ(o.value, "host handler kept");
    }
}

namespace {

// A child that sends this process Ctrl-C's SIGINT once the file `started`
// exists (the stand-in tone has begun), or after five seconds.
void interruptOnceStarted(std::string const &started) {
    pid_t const host = getpid();
    if (fork() == 0) {
        for (int i = 0; i < 500 && !fileExists(started); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(host, SIGINT);
        _exit(0);
    }
}

}  // namespace

// Ctrl-C while the tone plays unloads it at once, leaves the library's
// caller running and gives it its own handler back.
TEST(Beep, InterruptDuringTheToneUnloadsItAndRestoresTheHostsHandler) {
    StandIns s;
    std::string const started = s.file("tone-started");
    s.add("pactl", {{"42\n", 0, "", "load-module", "touch '" + started + "'; sleep 1"}, {}});
    Outcome const o = runScenario(desktop(s), [&] {
        interruptOnceStarted(started);
        return beepAsHost(s.file("none"));
    });
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.value, "host handler kept");
    EXPECT_NE(o.output.find("morlank caught signal 2\n"), std::string::npos);
    auto const calls = s.callsOf("pactl");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].args, (Args{"unload-module", "module-sine"}));
    EXPECT_EQ(calls[2].args, (Args{"unload-module", "42"}));
}

TEST(Beep, DefaultDispositionStaysWhenTheHostHadNone) {
    StandIns s;
    s.add("pactl", {{"42\n", 0, "", "load-module", ""}, {}});
    Outcome const o = runScenario(desktop(s), [] {
        // Ignoring is neither the default nor a handler function, so a beep that put back SIG_DFL,
        // or left a handler of its own behind, would report "changed".
        std::signal(SIGINT, SIG_IGN);
        gulvex_beep();
        struct sigaction now {};
        sigaction(SIGINT, nullptr, &now);
        return now.sa_handler == SIG_IGN ? "ignored" : "changed";
    });
    EXPECT_EQ(o.value, "ignored");
}

// The unload that Ctrl-C runs from the signal handler holds none of the
// descriptors the caller left without close-on-exec, as no program the
// library starts does.
TEST(Beep, TheUnloadRunFromTheSignalHandlerHoldsNothingOfTheCallers) {
    StandIns s;
    std::string const started = s.file("tone-started");
    std::string const log = s.file("fds.log");
    s.add("pactl", {{"42\n", 0, "", "load-module", "touch '" + started + "'; sleep 1"},
                    {"", 0, "", "unload-module",
                     "for n in 20 21 22 23; do [ -e /proc/$$/fd/$n ] && printf '%s:%s ' \"$2\" $n >>'" + log +
                         "'; done; :"}});
    Outcome const o = runScenario(desktop(s), [&] {
        int ends[2];
        if (::pipe(ends) != 0) std::abort();
        int const held[] = {::open("/etc/passwd", O_RDONLY), ::open("/dev/null", O_WRONLY), ends[0], ends[1]};
        for (int i = 0; i < 4; ++i)
            if (held[i] < 0 || ::dup2(held[i], 20 + i) != 20 + i) std::abort();
        interruptOnceStarted(started);
        return beepAsHost(s.file("none"));
    });
    EXPECT_EQ(o.value, "host handler kept");
    auto const calls = s.callsOf("pactl");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].args, (Args{"unload-module", "module-sine"}));
    EXPECT_EQ(readFile(log), "");
}
