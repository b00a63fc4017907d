// The notification senders' builders (notify-send, python's dbus module,
// perl's Net::DBus), checked through the arguments the program receives
// from /bin/sh (a stand-in records them).
#include "backends/notifiers.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

using namespace gvx;
using testkit::argvOf;
using Args = std::vector<std::string>;

// The exact line is the point here: it documents the python command and
// the environment it runs in.
TEST(NotifyBuilders, GoldenLineOfThePythonSender) {
    EXPECT_EQ(pythonDbusNotify({"T", "a\nb", "info"}, "python3"),
              "PYTHONUTF8=1 python3 -c \"import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import dbus;"
              "bus=dbus.SessionBus();notif=bus.get_object('org.freedesktop.Notifications','/org/freedesktop/Notifications');"
              "notify=dbus.Interface(notif,'org.freedesktop.Notifications');"
              "notify.Notify('',0,'info','T','a\\\\nb','','',5000)\"");
}

// One summary line: line breaks become " | ", tabs two blanks; a summary
// starting with "-" follows the end of the options.
TEST(NotifyBuilders, NotifySendArgv) {
    struct Case {
        NotifyTexts t;
        Args argv;
    } const cases[] = {
        {{"T", "a\n\tb\nc\td", "info"}, {"-i", "info", "T | a |  b | c  d"}},
        {{"", "-x", ""}, {"--", "-x"}},
        {{"-T", "M", "info"}, {"-i", "info", "--", "-T | M"}},
        {{"T", "$HOME `id`", ""}, {"T | $HOME `id`"}},
    };
    for (Case const &c : cases) EXPECT_EQ(argvOf(notifySend(c.t), "notify-send"), c.argv) << c.t.message;
}

// Over a remote shell the title and the message are two arguments.
TEST(NotifyBuilders, RemoteNotifySendArgv) {
    struct Case {
        NotifyTexts t;
        Args argv;
    } const cases[] = {
        {{"Build", "line one\nline two", "warning"}, {"Build", "line one\nline two"}},
        {{"", "M", ""}, {"M"}},
        {{"-T", "M", ""}, {"--", "-T", "M"}},
        {{"T", "-M", ""}, {"--", "T", "-M"}},
    };
    for (Case const &c : cases) EXPECT_EQ(argvOf(remoteNotifySend(c.t), "notify-send"), c.argv) << c.t.message;
}

TEST(NotifyBuilders, DbusSendersArgv) {
    std::string const guard = "import sys;sys.path=[p for p in sys.path if p[:1]=='/'];";
    std::string const python = guard +
                               "import dbus;bus=dbus.SessionBus();notif=bus.get_object('org.freedesktop.Notifications',"
                               "'/org/freedesktop/Notifications');notify=dbus.Interface(notif,"
                               "'org.freedesktop.Notifications');notify.Notify('',0,";
    EXPECT_EQ(argvOf(pythonDbusNotify({"Build", "line one\nline two", "warning"}, "python3"), "python3"),
              (Args{"-c", python + "'warning','Build','line one\\nline two','','',5000)"}));
    // An empty icon is an empty name.
    EXPECT_EQ(argvOf(pythonDbusNotify({"T", "M", ""}, "python3"), "python3"),
              (Args{"-c", python + "'','T','M','','',5000)"}));
    EXPECT_EQ(argvOf(perlDbusNotify({"Build", "line one\nline two", "warning"}), "perl"),
              (Args{"-e", "BEGIN{@INC=grep{m{^/}}@INC}use Net::DBus;my $sessionBus = Net::DBus->session;"
                          "my $notificationsService = $sessionBus->get_service('org.freedesktop.Notifications');"
                          "my $notificationsObject = $notificationsService->get_object('/org/freedesktop/Notifications',"
                          "'org.freedesktop.Notifications');my $notificationId;$notificationId = "
                          "$notificationsObject->Notify(shift, 0, 'warning', 'Build', 'line one\nline two', [], {}, -1);"}));
}
