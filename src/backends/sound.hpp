// The sound players the beep can use, and the line that makes each of them
// play one short tone.
#pragma once

#include <string>

namespace gvx {

// afplay /System/Library/Sounds/Ping.aiff
std::string afplayBeep(std::string const &soundFile);
// osascript -e 'tell application "System Events" to beep'
std::string osascriptBeep();
// A 440 Hz sine loaded into PulseAudio for .3 s; it plays until unloaded,
// which kPactlUnloadTone does (from a signal handler too).
std::string pactlTone();
inline constexpr char kPactlUnloadTone[] = "pactl unload-module module-sine";
// ( speaker-test -t sine -f 440 > /dev/tty )& pid=$!;sleep .5; kill -9 $pid
std::string speakerTestBeep();
// beep.exe 440 300
std::string beepExeBeep();
// play -q -n synth .3 sine 440  (sox)
std::string soxBeep();
// beep -f 440 -l 300
std::string beepToolBeep();
// printf \a > /dev/tty  (the terminal's bell, when no player is there)
std::string terminalBell();

}  // namespace gvx
