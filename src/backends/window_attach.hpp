// The option that attaches a dialog window to the active window, for
// kdialog, zenity and qarma.
#pragma once

#include <string>

namespace gvx {

// " $(w=$(xprop -root 32x '\t$0' _NET_ACTIVE_WINDOW 2>/dev/null | cut -f 2);case $w in ... echo --attach=$w;; esac)"
// It expands to "--attach=<id>" only when xprop reports a window id, and to
// nothing otherwise (no EWMH window manager).  The delayed form (zenity's)
// first waits a moment for the program's own window.
std::string attachOption(bool delayed);

}  // namespace gvx
