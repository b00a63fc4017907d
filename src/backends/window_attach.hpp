// The option that attaches a dialog window to the active window, for
// kdialog, zenity and qarma.
#pragma once

#include <string>

namespace gvx {

// " $(w=$(xprop -root 32x '\t$0' _NET_ACTIVE_WINDOW 2>/dev/null | cut -f 2);case $w in ... echo --attach=$w;; esac)"
// It expands to "--attach=<id>" only when xprop reports a real window id
// (not 0x0, which is what an X server reports while a window of another
// display has the focus), and to nothing otherwise (no EWMH window
// manager).  The delayed form (zenity's) first waits a moment for the
// program's own window.
std::string attachOption(bool delayed);

enum class Toolkit { Gtk, Qt };

// Attaching can work: an X display answers and the program will draw on
// it, that is no Wayland display answers, or the caller forced the
// program's toolkit to X (GDK_BACKEND=x11, QT_QPA_PLATFORM=xcb).  Where
// only Wayland answers, X is not asked at all: a compositor that starts
// Xwayland on demand would start it for nothing.
bool attachCanWork(Toolkit toolkit);

}  // namespace gvx
