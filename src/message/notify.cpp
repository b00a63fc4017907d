// gulvex_notifyPopup: the backend order and the call.
#include "message/notification.hpp"

#include "backends/applescript.hpp"
#include "backends/kdialog.hpp"
#include "backends/notifiers.hpp"
#include "backends/yad.hpp"
#include "backends/zenity.hpp"
#include "core/call.hpp"
#include "core/dispatch.hpp"
#include "core/environment.hpp"
#include "core/runner.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "probe/answers.hpp"
#include "probe/probes.hpp"

namespace gvx {
namespace {

// An icon name holding quotes names no icon; the popup shows the plain
// information icon instead.
constexpr char kIconInsteadOfRejected[] = "info";

using Row = Backend<NotifyTexts>;

// Over a remote shell only a dunst of that machine can show a popup (the
// call has already given up when there is none).
Row const kOrder[] = {
    Row::command("dunst", [](NotifyTexts const &) { return remoteLogin(); }, remoteNotifySend),
    Row::command("applescript", Row::when<osascriptPresent>,
                 [](NotifyTexts const &t) { return appleNotify(t, isOsxVersionBetter109() != 0); }),
    Row::command("kdialog", Row::when<gvx_kdialogPresent>,
                 [](NotifyTexts const &t) { return onKdialogsDisplay(kdialogNotify(t)); }),
    Row::command("yad", Row::when<gvx_yadPresent>, yadNotify),
    Row::command("perl-dbus", [](NotifyTexts const &) { return perlDbus() == PerlDbus::Works; }, perlDbusNotify),
    Row::command("python-dbus", Row::when<pythonDbusPresent>,
                 [](NotifyTexts const &t) { return pythonDbusNotify(t, dbusPythonInterpreter()); }),
    Row::command("notifysend", Row::when<notifysendPresent>, notifySend),
    // Before version class 3.18 zenity has no usable notification.
    Row::command("zenity", [](NotifyTexts const &) { return zenityClass() >= ZenityClass::From3_18; },
                 [](NotifyTexts const &t) { return zenityNotify(t, zenityFacts(ZenityProgram::Zenity)); }),
};

}  // namespace
}  // namespace gvx

extern "C" int gulvex_notifyPopup(char const *aTitle, char const *aMessage, char const *aIconType) {
    gvx::OneCallAtATime const oneCall;
    using namespace gvx;
    guard(aTitle, kInvalidTitle);
    guard(aMessage, kInvalidMessage);
    // The icon type names an icon and is never shown: it stays guarded.
    if (gvx_quoteDetected(aIconType)) aIconType = kIconInsteadOfRejected;

    if (remoteLogin() && !dunstifyPresent() && !dunstPresent())
        return gulvex_messageBox(aTitle, aMessage, "ok", aIconType, 0);

    NotifyTexts const texts{str(aTitle), str(aMessage), str(aIconType)};
    Row const *row = firstUsable(kOrder, texts);
    if (!row) return gulvex_messageBox(aTitle, aMessage, "ok", aIconType, 0);
    if (isQuery(aTitle)) {
        answerQuery(*row);
        return 1;
    }
    // A notification prints no answer: the command is started and left.
    return runWithoutReading(row->build(texts)) ? 1 : 0;
}
