#include "backends/window_attach.hpp"

namespace gvx {

// The case patterns open with "(": a bare ")" inside "$(...)" ends the
// substitution early in some shells (posh).
std::string attachOption(bool delayed) {
    return std::string(" $(") + (delayed ? "sleep .01;" : "") +
           "w=$(xprop -root 32x '\t$0' _NET_ACTIVE_WINDOW 2>/dev/null | cut -f 2);"
           "case $w in (0x0|*[!0-9a-fA-Fx]*) ;; (0x?*) echo --attach=$w;; esac)";
}

}  // namespace gvx
