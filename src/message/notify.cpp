// gulvex_notifyPopup: the backend order and the call.
#include "message/notify_commands.hpp"

#include "core/frame.hpp"
#include "core/runner.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "probe/probes.hpp"

#include <cstdlib>

namespace gvx {
namespace {

// An icon name holding quotes names no icon; the popup shows the plain
// information icon instead.
constexpr char kIconInsteadOfRejected[] = "info";

bool isSet(char const *variable) { return std::getenv(variable) != nullptr; }

// One row of the backend order.  `build` asks the probes that only its
// command needs, then hands over to the pure builder.
struct NotifyBackend {
    bool (*usable)();
    char const *word;
    std::string (*build)(NotifyTexts t);
};

// Over a remote shell only a dunst of that machine can show a popup (the
// call has already given up when there is none).
NotifyBackend const kNotifyBackends[] = {
    {[] { return isSet("SSH_TTY"); }, "dunst", [](NotifyTexts t) { return remoteNotifySendCommand(t); }},
    {[] { return osascriptPresent() != 0; }, "applescript",
     [](NotifyTexts t) {
         t.osx109 = isOsxVersionBetter109();
         return appleNotifyCommand(t);
     }},
    {[] { return gvx_kdialogPresent() != 0; }, "kdialog", [](NotifyTexts t) { return kdialogNotifyCommand(t); }},
    {[] { return gvx_yadPresent() != 0; }, "yad", [](NotifyTexts t) { return yadNotifyCommand(t); }},
    {[] { return perlDbusPresent() >= 2; }, "perl-dbus", [](NotifyTexts t) { return perlDbusNotifyCommand(t); }},
    {[] { return pythonDbusPresent() != 0; }, "python-dbus",
     [](NotifyTexts t) {
         t.python = gPythonName;
         return pythonDbusNotifyCommand(t);
     }},
    {[] { return notifysendPresent() != 0; }, "notifysend", [](NotifyTexts t) { return notifySendCommand(t); }},
    // Before version class 5 zenity has no usable notification.
    {[] { return gvx_zenity3Present() >= 5; }, "zenity",
     [](NotifyTexts t) {
         t.zenity4 = zenity4();
         t.silent = gulvex_silent != 0;
         return zenityNotifyCommand(t);
     }},
};

}  // namespace
}  // namespace gvx

extern "C" int gulvex_notifyPopup(char const *aTitle, char const *aMessage, char const *aIconType) {
    using namespace gvx;
    guard(aTitle, kInvalidTitle);
    guard(aMessage, kInvalidMessage);
    guard(aIconType, kIconInsteadOfRejected);

    if (isSet("SSH_TTY") && !dunstifyPresent() && !dunstPresent())
        return gulvex_messageBox(aTitle, aMessage, "ok", aIconType, 0);

    NotifyTexts texts;
    texts.title = str(aTitle);
    texts.message = str(aMessage);
    texts.icon = str(aIconType);
    for (NotifyBackend const &backend : kNotifyBackends) {
        if (!backend.usable()) continue;
        if (isQuery(aTitle)) {
            setResponse(backend.word);
            return 1;
        }
        return runWithoutReading(backend.build(texts)) ? 1 : 0;
    }
    return gulvex_messageBox(aTitle, aMessage, "ok", aIconType, 0);
}
