// gulvex_notifyPopup: the backend order and the call.
#include "message/notification.hpp"

#include "backends/applescript.hpp"
#include "backends/desktop_notifications.hpp"
#include "backends/kdialog.hpp"
#include "backends/notifiers.hpp"
#include "backends/yad.hpp"
#include "backends/zenity.hpp"
#include "core/call.hpp"
#include "core/errors.hpp"
#include "core/outcome.hpp"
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

// How an in-process row sends; false lets the next row try.
struct Sender {
    bool (*send)(NotifyTexts const &) = nullptr;
};

using Row = Backend<NotifyTexts, Sender>;

// Over a remote shell only a dunst of that machine can show a popup (the
// call has already given up when there is none).
//
// The desktop's notification service, reached in process, comes before
// every program: it is what the desktop shows every other notification
// with, it needs nothing installed, and it costs no program start (yad's
// tray icon, further down, is not shown at all by most desktops of today).
// Inside a sandbox the portal carries it to the host.
Row const kOrder[] = {
    Row::command("dunst", [](NotifyTexts const &) { return remoteLogin(); }, remoteNotifySend),
    Row::command("applescript", Row::when<osascriptPresent>,
                 [](NotifyTexts const &t) { return appleNotify(t, isOsxVersionBetter109() != 0); }),
    Row::inProcess("portal", notificationPortalReachable).with({sendPortalNotification}),
    Row::inProcess("dbus", notificationServiceRuns).with({sendNotification}),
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

static int notifyPopupCall(char const *aTitle, char const *aMessage, char const *aIconType) {
    using namespace gvx;
    guard(aTitle, kInvalidTitle);
    guard(aMessage, kInvalidMessage);
    // The icon type names an icon and is never shown: it stays guarded.
    if (gvx_quoteDetected(aIconType)) aIconType = kIconInsteadOfRejected;

    if (remoteLogin() && !dunstifyPresent() && !dunstPresent())
        return gulvex_messageBox(aTitle, aMessage, "ok", aIconType, 0);

    NotifyTexts const texts{str(aTitle), str(aMessage), str(aIconType)};
    // The bus connection a D-Bus row's question opens lasts for this call.
    struct EndOfCall {
        ~EndOfCall() { endNotificationCall(); }
    } const endOfCall;
    // The rows are asked in order, as firstUsable asks them; an in-process
    // row whose service does not take the notification hands it on to the
    // rows below.
    for (Row const &row : kOrder) {
        if (!row.usable(texts)) continue;
        if (isQuery(aTitle)) {
            answerQuery(row);
            return 1;
        }
        if (row.runs == Runs::InProcess) {
            if (row.detail.send(texts)) return 1;
            continue;
        }
        // A notification prints no answer: the command is started and left.
        if (runWithoutReading(row.build(texts))) return 1;
        recordError(ErrorCode::ProgramFailed, std::string("the command of ") + row.word + " could not be started");
        return 0;
    }
    return gulvex_messageBox(aTitle, aMessage, "ok", aIconType, 0);
}

extern "C" int gulvex_notifyPopup(char const *aTitle, char const *aMessage, char const *aIconType) {
    gvx::OneCallAtATime const oneCall;
    gvx::DialogCall const record;
    return notifyPopupCall(aTitle, aMessage, aIconType);
}
