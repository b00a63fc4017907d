// gulvex_beep: one short tone through the first usable sound program.
#include "message/beep.hpp"

#include "core/runner.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gvx {

std::string beepSoundFile = "/System/Library/Sounds/Ping.aiff";

namespace {

// A sound program that only has to be installed (no display needed).
struct SoundTool {
    char const *program;
    int cache = -1;

    explicit SoundTool(char const *name) : program(name) {}
    bool operator()() {
        if (cache < 0) cache = detectPresence(program);
        return cache == 1;
    }
};

SoundTool pactl("pactl"), speakerTest("speaker-test"), beepExe("beep.exe"), sox("sox"), beepTool("beep");

int afplayCache = -1;

// 0 absent, 1 afplay without its sound file, 2 both.
int afplayPresent() {
    if (afplayCache < 0) {
        afplayCache = detectPresence("afplay");
        if (afplayCache) {
            // The test prints nothing when the file exists.
            if (!firstLineOf("test -e " + beepSoundFile + " || echo Ping")) afplayCache = 2;
            if (gulvex_verbose) std::printf("afplay %d\n", afplayCache);
        }
    }
    return graphicMode() ? afplayCache : 0;
}

// Copied when the handler is installed: the handler reads nothing that the
// rest of the program may be changing.
volatile std::sig_atomic_t traceSignal = 0;

// Writes the decimal digits of a small non-negative number.
std::size_t formatNumber(char *out, int number) {
    char digits[12];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && n < sizeof digits);
    for (std::size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    return n;
}

// Puts back the SIGINT disposition that the program had, whichever way the
// tone ends.
class SigintDuringTone {
public:
    SigintDuringTone() {
        traceSignal = gulvex_verbose != 0;
        struct sigaction action {};
        action.sa_handler = beepInterruptHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        installed_ = ::sigaction(SIGINT, &action, &saved_) == 0;
    }
    ~SigintDuringTone() {
        if (installed_) ::sigaction(SIGINT, &saved_, nullptr);
    }
    SigintDuringTone(SigintDuringTone const &) = delete;
    SigintDuringTone &operator=(SigintDuringTone const &) = delete;

private:
    struct sigaction saved_ {};
    bool installed_ = false;
};

constexpr char kPactlTone[] = "thnum=$(pactl load-module module-sine frequency=440);sleep .3;pactl unload-module $thnum";

// The commands in the order they are tried; the probes of a row run only
// when the rows above it did not apply.
struct BeepRow {
    bool (*applies)();
    std::string (*command)();
    bool tone = false;  // plays until unloaded: SIGINT must unload it
};

BeepRow const kBeepRows[] = {
    {[] { return osascriptPresent() == 1 && afplayPresent() >= 2; }, [] { return "afplay " + beepSoundFile; }},
    {[] { return osascriptPresent() == 1; },
     [] { return std::string("osascript -e 'tell application \"System Events\" to beep'"); }},
    {[] { return pactl(); }, [] { return std::string(kPactlTone); }, true},
    {[] { return speakerTest(); },
     [] { return std::string("( speaker-test -t sine -f 440 > /dev/tty )& pid=$!;sleep .5; kill -9 $pid"); }},
    {[] { return beepExe(); }, [] { return std::string("beep.exe 440 300"); }},
    {[] { return sox(); }, [] { return std::string("play -q -n synth .3 sine 440"); }},
    {[] { return beepTool(); }, [] { return std::string("beep -f 440 -l 300"); }},
};

constexpr char kTerminalBell[] = "printf \\a > /dev/tty";

}  // namespace

// Runs in the middle of anything, so it only uses async-signal-safe calls:
// a child made with _Fork (no fork handlers) runs the unload through
// /bin/sh with a fixed argument list, its output thrown away; the trace
// line is assembled in a local buffer and written with write(2).
void beepInterruptHandler(int signalNumber) {
    int const savedErrno = errno;
    pid_t const child = ::_Fork();
    if (child == 0) {
        int const null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        char const *argv[] = {"sh", "-c", "pactl unload-module module-sine", nullptr};
        ::execve("/bin/sh", const_cast<char *const *>(argv), environ);
        ::_exit(127);
    }
    if (child > 0)
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    if (traceSignal) {
        static constexpr char kPrefix[] = "morlank caught signal ";
        char line[64];
        std::size_t n = sizeof kPrefix - 1;
        for (std::size_t i = 0; i < n; ++i) line[i] = kPrefix[i];
        n += formatNumber(line + n, signalNumber);
        line[n++] = '\n';
        if (::write(1, line, n) < 0) {}
    }
    errno = savedErrno;
}

}  // namespace gvx

extern "C" void gulvex_beep(void) {
    using namespace gvx;
    std::string command = kTerminalBell;
    bool tone = false;
    for (BeepRow const &row : kBeepRows) {
        if (!row.applies()) continue;
        command = row.command();
        tone = row.tone;
        break;
    }
    if (!tone) {
        runWithoutReading(command);
        return;
    }
    SigintDuringTone sigint;
    runWithoutReading(command);
}
