// Notifications delivered to a real dunst on the test's private session
// bus, and read back from it; and the beep through the real sox.
#include "dialogs.hpp"

namespace e2e {
namespace {

constexpr char const *kTitle = "E2E Note";
constexpr char const *kMessage = "line one\nline two";

struct Notifier : RealBackend {
    std::string summary;
    std::string body;
};

std::vector<Notifier> notifiers() {
    return {
        // notify-send gets one summary line and no body.
        {{"notifysend", "notifysend", {"notify-send"}, {}}, "E2E Note | line one | line two", ""},
        {{"python", "python-dbus", {"python3"}, {}}, kTitle, kMessage},
        {{"perl", "perl-dbus", {"perl"}, {}}, kTitle, kMessage},
        // kdialog keeps the blank the command puts after the message.
        {{"kdialog", "kdialog", {"kdialog"}, {}}, kTitle, std::string(kMessage) + " "},
    };
}

class RealNotifier : public E2eTest, public ::testing::WithParamInterface<Notifier> {};

TEST_P(RealNotifier, DeliversTitleAndMessageToTheDaemon) {
    Notifier const &n = GetParam();
    session->startDunst();
    Programs const programs(n.programs);
    Call call(*session, {"notifyPopup", kTitle, kMessage, "info"}, optionsFor(n, programs));
    CallReport const r = call.finish(Millis(30000));
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_EQ(r.value("backend"), n.word) << r.describe();
    EXPECT_EQ(r.value("result"), "1") << r.describe();
    std::vector<Notification> const got = session->notifications(1);
    ASSERT_EQ(got.size(), 1u) << r.describe() << session->logs();
    EXPECT_EQ(got[0].summary, n.summary);
    EXPECT_EQ(got[0].body, n.body);
}

INSTANTIATE_TEST_SUITE_P(Real, RealNotifier, ::testing::ValuesIn(notifiers()),
                         [](auto const &info) { return info.param.name; });

// sox's play sounds the beep; ALSA's null device takes the tone.
TEST_F(E2eTest, BeepPlaysThroughSox) {
    Programs programs{"sox", "play"};
    CallOptions options{{{"AUDIODEV", "null"}}, {{"gulvex_verbose", 1}}, false};
    options.env["PATH"] = programs.path();
    Call call(*session, {"beep"}, options);
    CallReport const r = call.finish(Millis(20000));
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_NE(r.output.find("lDialogString: play -q -n synth .3 sine 440\n"), std::string::npos) << r.describe();
    EXPECT_EQ(r.errors.find("FAIL"), std::string::npos) << r.describe();
}

}  // namespace
}  // namespace e2e
