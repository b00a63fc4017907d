#include "backends/window_attach.hpp"

#include "probe/probes.hpp"

#include <cstdlib>
#include <cstring>

namespace gvx {

// The case patterns open with "(": a bare ")" inside "$(...)" ends the
// substitution early in some shells (posh).  A real id has a digit other
// than 0 after its "0x".
std::string attachOption(bool delayed) {
    return std::string(" $(") + (delayed ? "sleep .01;" : "") +
           "w=$(xprop -root 32x '\t$0' _NET_ACTIVE_WINDOW 2>/dev/null | cut -f 2);"
           "case $w in (*[!0-9a-fA-Fx]*|0x*x*) ;; (0x*[1-9a-fA-F]*) echo --attach=$w;; esac)";
}

namespace {

// The first backend a toolkit's variable names ("x11,wayland": x11).
bool firstIs(char const *variable, char const *backend) {
    char const *value = std::getenv(variable);
    if (!value) return false;
    std::size_t const length = std::strlen(backend);
    return std::strncmp(value, backend, length) == 0 && (value[length] == '\0' || value[length] == ',' ||
                                                         value[length] == ';' || value[length] == ':');
}

}  // namespace

bool attachCanWork(Toolkit toolkit) {
    bool const forcedToX = toolkit == Toolkit::Gtk ? firstIs("GDK_BACKEND", "x11") : firstIs("QT_QPA_PLATFORM", "xcb");
    if (!forcedToX && waylandDisplayAnswers()) return false;
    return xDisplayAnswers();
}

}  // namespace gvx
