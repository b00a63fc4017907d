// The beep's internal pieces that the tests reach.
#pragma once

#include <string>

namespace gvx {

// The alert sound that afplay plays on macOS, "/System/Library/Sounds/Ping.aiff".
// Only the tests point it elsewhere, before the first beep of a process.
extern std::string beepSoundFile;

// The SIGINT handler while the pactl tone plays: unloads the tone.
void beepInterruptHandler(int signalNumber);

}  // namespace gvx
