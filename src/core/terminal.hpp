// Terminal settings of a prompt's input (standard input unless told
// otherwise), changed for one prompt and always put back.
#pragma once

#include <termios.h>

namespace gvx {

class StdinMode {
public:
    enum Kind {
        KeyByKey,  // canonical input off, one byte per read, no time limit; echo as it was
        Hidden,    // echo off, line-by-line input as it was
    };
    // Saves the settings of `fd` and applies the change; does nothing when
    // `fd` is not a terminal.
    explicit StdinMode(Kind kind, int fd = 0);
    ~StdinMode() { restore(); }
    StdinMode(StdinMode const &) = delete;
    StdinMode &operator=(StdinMode const &) = delete;

    // Puts the saved settings back (once; later calls do nothing).
    void restore();
    bool active() const { return saved_; }

private:
    struct termios original_ {};
    bool saved_ = false;
    int fd_ = 0;
};

}  // namespace gvx
