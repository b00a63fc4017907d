// The file chooser of xdg-desktop-portal, called in process over D-Bus:
// the save, open and select-folder dialogs of a sandbox (and of desktops
// whose own programs are missing).
#pragma once

#include "core/dispatch.hpp"
#include "core/environment.hpp"
#include "file/texts.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gvx {

// --- pure parts ---

// The path the portal gives the request of `uniqueName` made with
// `token`: "/org/freedesktop/portal/desktop/request/1_42/<token>" for ":1.42".
std::string portalRequestPath(std::string const &uniqueName, std::string const &token);

// A glob that matches without regard to case, as the other backends match
// the caller's patterns: "*.txt" -> "*.[tT][xX][tT]".  Letters inside a
// bracket expression stay as they are.
std::string caseFreeGlob(std::string const &pattern);

// The local path of a "file://" URI, percent-decoded; nothing for another
// scheme, a host other than "localhost", a malformed escape, a NUL, or a
// path that is not absolute.
std::optional<std::string> pathOfFileUri(std::string const &uri);

// What the portal's answer becomes: code 0 with its URIs -> their paths,
// each whole (a "|" or a line break in a name is the name's own); nothing
// for a cancel (1, 2, any other code), a refused URI, or several URIs for
// a single choice.
std::optional<std::vector<std::string>> portalAnswerNames(std::uint32_t code, std::vector<std::string> const &uris,
                                                          bool multiple);

// --- the portal on the bus ---

// The version of the FileChooser interface, asked once per process (0: not
// usable: no libdbus, no bus, no portal service, a frontend without a
// backend, no answer within the activation time-out).
std::uint32_t portalFileChooserVersion();
// Why the portal is not usable ("" when it is).
std::string portalUnusableReason();
// Usable for the dialog `kind` (the folder dialog needs version 3).
bool portalServes(FileKind kind);
// The portal row comes first: inside a sandbox, or gulvex_portalFirst set
// (GULVEX_PORTAL_FIRST=1 at the first question).
bool portalFirst();

// Shows the chooser for `t` and waits for the user's answer (no time
// limit: a chooser without an answer is a window the user still has open).
// Failed when the call could not be made; the dialog then goes on with
// the next backend.  SIGTERM, SIGINT or SIGHUP during the wait close the
// request and end the call as a cancel; the signal is then raised again
// under the disposition the caller had, so its handler (or the default
// action) still follows.  A started dialog's cancel (core/cancel.hpp)
// closes the request and ends the call as a cancel the same way.
InProcessAnswer portalFileDialog(FileTexts const &t);

}  // namespace gvx
