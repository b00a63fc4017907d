// The probe answers by name.  The exported probes answer with numbers (0
// absent, 1 present, 2+ a richer level); inside the library the levels read
// as what they mean.  Each function here asks the exported probe, so the
// caching and the graphic gate stay the probe's own.
#pragma once

namespace gvx {

// What the installed zenity can do, by its version (0 when absent or older
// than 2.32).
enum class ZenityClass : int {
    None = 0,
    From2_32 = 2,  // a colour selection
    From3_0 = 3,   // --icon-name
    From3_10 = 4,  // --attach
    From3_18 = 5,  // a usable --notification
};
ZenityClass zenityClass();

// kdialog and the options it accepts.
enum class KdialogLevel : int {
    None = 0,
    Plain = 1,            // installed; no --attach (or a remote login, which does not ask)
    AttachAndPopup = 2,   // --attach and --passivepopup
};
KdialogLevel kdialogLevel();

// perl with Net::DBus that reaches the notification service.
enum class PerlDbus : int {
    None = 0,
    PerlOnly = 1,  // perl, but the module or the service is missing
    Works = 2,
};
PerlDbus perlDbus();

// ---- what the probes leave behind ----
// The interpreters the probes settled on, for the commands that run them.
// Each probe writes its name as it runs (python3Present and python2Present,
// which the tkinter probes ask first; pythonDbusPresent, which tries python
// 2, then python 3); the commands read them only through these, once the
// probe has answered yes.
char const *python3Interpreter();
char const *python2Interpreter();
char const *dbusPythonInterpreter();  // the python whose dbus module reaches the service

}  // namespace gvx
