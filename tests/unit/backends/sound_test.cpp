// The sound programs' builders, checked through the arguments each program
// receives from /bin/sh (a stand-in records them).
#include "backends/sound.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

using testkit::argvOf;
using testkit::StandIns;
using Args = std::vector<std::string>;

TEST(SoundBuilders, ArgvOfEachPlayer) {
    struct Case {
        std::string command;
        char const *program;
        Args argv;
    } const cases[] = {
        {gvx::afplayBeep("/System/Library/Sounds/Ping.aiff"), "afplay", {"/System/Library/Sounds/Ping.aiff"}},
        {gvx::osascriptBeep(), "osascript", {"-e", "tell application \"System Events\" to beep"}},
        {gvx::speakerTestBeep(), "speaker-test", {"-t", "sine", "-f", "440"}},
        {gvx::beepExeBeep(), "beep.exe", {"440", "300"}},
        {gvx::soxBeep(), "play", {"-q", "-n", "synth", ".3", "sine", "440"}},
        {gvx::beepToolBeep(), "beep", {"-f", "440", "-l", "300"}},
    };
    for (Case const &c : cases) EXPECT_EQ(argvOf(c.command, c.program), c.argv) << c.command;
}

// The tone's module is unloaded by the number its loading printed.
TEST(SoundBuilders, PactlToneIsLoadedThenUnloaded) {
    StandIns s;
    s.add("pactl", {{"42\n", 0, "", "load-module"}, {}});
    EXPECT_EQ(s.runShell(gvx::pactlTone()).status, 0);
    auto const calls = s.callsOf("pactl");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args, (Args{"load-module", "module-sine", "frequency=440"}));
    EXPECT_EQ(calls[1].args, (Args{"unload-module", "42"}));
}

// The terminal's bell writes the BEL character itself, not a letter.
TEST(SoundBuilders, TerminalBellWritesTheBellCharacter) {
    StandIns s;
    std::string const written = s.root() + "/tty";
    std::string line = gvx::terminalBell();
    std::size_t const tty = line.find("/dev/tty");
    ASSERT_NE(tty, std::string::npos);
    line.replace(tty, 8, written);
    EXPECT_EQ(s.runShell(line).status, 0);
    EXPECT_EQ(testkit::readFile(written), "\a");
}
