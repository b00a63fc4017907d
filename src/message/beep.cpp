// gulvex_beep: one short tone through the first usable sound program.
#include "message/beep.hpp"

#include "backends/sound.hpp"
#include "core/dispatch.hpp"
#include "core/errors.hpp"
#include "core/outcome.hpp"
#include "core/process.hpp"
#include "core/runner.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace gvx {

std::string beepSoundFile = "/System/Library/Sounds/Ping.aiff";

namespace {

// The sound programs that only have to be installed (no display needed).
Presence pactl("pactl"), speakerTest("speaker-test"), beepExe("beep.exe"), sox("sox"), beepTool("beep");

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

// A beep has no texts.
struct Beep {};

// What only the beep's rows differ in.
struct BeepDetail {
    bool tone = false;  // plays until unloaded: SIGINT must unload it
};

using Row = Backend<Beep, BeepDetail>;

// The players in the order they are tried; the probes of a row run only
// when the rows above it did not apply.  The query word is the player.
Row const kOrder[] = {
    Row::command("afplay", [](Beep const &) { return osascriptPresent() == 1 && afplayPresent() >= 2; },
                 [](Beep const &) { return afplayBeep(beepSoundFile); }),
    Row::command("osascript", [](Beep const &) { return osascriptPresent() == 1; },
                 [](Beep const &) { return osascriptBeep(); }),
    Row::command("pactl", [](Beep const &) { return pactl.installed(); }, [](Beep const &) { return pactlTone(); })
        .with({true}),
    Row::command("speaker-test", [](Beep const &) { return speakerTest.installed(); },
                 [](Beep const &) { return speakerTestBeep(); }),
    Row::command("beep.exe", [](Beep const &) { return beepExe.installed(); }, [](Beep const &) { return beepExeBeep(); }),
    Row::command("sox", [](Beep const &) { return sox.installed(); }, [](Beep const &) { return soxBeep(); }),
    Row::command("beep", [](Beep const &) { return beepTool.installed(); }, [](Beep const &) { return beepToolBeep(); }),
};

}  // namespace

// Runs in the middle of anything, so it only uses async-signal-safe calls:
// the unload runs through /bin/sh with a fixed argument list, its output
// thrown away (core/process's start for a signal handler); the trace line
// is assembled in a local buffer and written with write(2).
void beepInterruptHandler(int signalNumber) {
    int const savedErrno = errno;
    runFromSignalHandler(kPactlUnloadTone);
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

namespace gvx {
namespace {

// True when the player's last error line is no warning: sox prints
// "play WARN alsa: ..." and plays, but "play FAIL ..." and the ALSA and
// PulseAudio errors mean that nothing was heard.
bool failureLine(std::string const &line) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) return false;
    for (char const *word : {"WARN", "Warn", "warn"})
        if (line.find(word) != std::string::npos) return false;
    return true;
}

// A beep has no Cancel: every status but 0 is a failure of its player.
constexpr CancelStatuses kBeepEnds{0};

// Runs a player's command (or the bell's) and records how it failed.
void sound(Row const *row) {
    LastLine const end = runForLastLine(row ? row->build(Beep{}) : terminalBell(), 256);
    if (!row) {
        if (!end.started || end.status != 0)
            recordError(ErrorCode::NoBackend,
                        "no sound program is installed (pactl, speaker-test, sox, beep, ...), and no terminal for "
                        "its bell");
        return;
    }
    if (recordCommandEnd(row->word, {end.started, end.startError, end.status, end.errorLine, std::nullopt}, kBeepEnds))
        return;
    if (failureLine(end.errorLine)) recordError(ErrorCode::ProgramFailed, std::string(row->word) + " failed: " + end.errorLine);
}

}  // namespace
}  // namespace gvx

static void beepCall(void) {
    using namespace gvx;
    Row const *row = firstUsable(kOrder, Beep{});
    // No player: the terminal's bell.
    if (!row || !row->detail.tone) {
        sound(row);
        return;
    }
    SigintDuringTone sigint;
    sound(row);
}

extern "C" void gulvex_beep(void) {
    gvx::OneCallAtATime const oneCall;
    gvx::DialogCall const record;
    beepCall();
}
