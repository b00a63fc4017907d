#include "backends/sound.hpp"

namespace gvx {

std::string afplayBeep(std::string const &soundFile) { return "afplay " + soundFile; }
std::string osascriptBeep() { return "osascript -e 'tell application \"System Events\" to beep'"; }
std::string pactlTone() {
    return "thnum=$(pactl load-module module-sine frequency=440);sleep .3;pactl unload-module $thnum";
}
std::string speakerTestBeep() { return "( speaker-test -t sine -f 440 > /dev/tty )& pid=$!;sleep .5; kill -9 $pid"; }
std::string beepExeBeep() { return "beep.exe 440 300"; }
std::string soxBeep() { return "play -q -n synth .3 sine 440"; }
std::string beepToolBeep() { return "beep -f 440 -l 300"; }
// The escape is quoted: the shell drops a bare backslash, and printf then
// writes the letter "a" instead of the bell.
std::string terminalBell() { return "printf '\\a' > /dev/tty"; }

}  // namespace gvx
