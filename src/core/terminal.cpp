#include "core/terminal.hpp"

#include <unistd.h>

namespace gvx {

StdinMode::StdinMode(Kind kind) {
    if (::tcgetattr(0, &original_) != 0) return;
    saved_ = true;
    struct termios changed = original_;
    if (kind == KeyByKey) {
        changed.c_lflag &= static_cast<tcflag_t>(~ICANON);
        changed.c_cc[VMIN] = 1;
        changed.c_cc[VTIME] = 0;
    } else {
        changed.c_lflag &= static_cast<tcflag_t>(~ECHO);
    }
    ::tcsetattr(0, TCSANOW, &changed);
}

void StdinMode::restore() {
    if (!saved_) return;
    ::tcsetattr(0, TCSANOW, &original_);
    saved_ = false;
}

}  // namespace gvx
