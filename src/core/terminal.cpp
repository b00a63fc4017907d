/*
 * Switches a terminal's input mode at once and keeps the settings read beforehand, so that the
 * destructor or an earlier restore can bring them back.
 */
#include "core/terminal.hpp"

#include <unistd.h>

namespace gvx {

StdinMode::StdinMode(Kind kind, int fd) : fd_(fd) {
    if (::tcgetattr(fd_, &original_) != 0) return;
    saved_ = true;
    struct termios changed = original_;
    if (kind == KeyByKey) {
        changed.c_lflag &= static_cast<tcflag_t>(~ICANON);
        changed.c_cc[VMIN] = 1;
        changed.c_cc[VTIME] = 0;
    } else {
        changed.c_lflag &= static_cast<tcflag_t>(~ECHO);
    }
    ::tcsetattr(fd_, TCSANOW, &changed);
}

void StdinMode::restore() {
    if (!saved_) return;
    ::tcsetattr(fd_, TCSANOW, &original_);
    // Cleared so that the destructor cannot undo settings made after an explicit restore.
    saved_ = false;
}

}  // namespace gvx
