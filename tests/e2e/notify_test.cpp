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

// The programs' rows are reached with the library's own D-Bus rows out of
// the way (no libdbus for the call, as on a machine without it).
EnvChanges const kWithoutLibdbus{{"E2E_WITHOUT_LIBDBUS", "1"}};

std::vector<Notifier> notifiers() {
    return {
        // In process, with nothing on PATH; dunst reads markup in the body,
        // so what it shows is what was given.
        {{"dbus", "dbus", {}, {}}, kTitle, kMessage},
        {{"dbusMarkup", "dbus", {}, {{"GULVEX_EXACT_TEXTS", "1"}}}, "Tom & \"Jerry\" <b>", "a < b && c > d\n<i>x</i>"},
        // notify-send gets one summary line and no body.
        {{"notifysend", "notifysend", {"notify-send"}, kWithoutLibdbus}, "E2E Note | line one | line two", ""},
        {{"python", "python-dbus", {"python3"}, kWithoutLibdbus}, kTitle, kMessage},
        {{"perl", "perl-dbus", {"perl"}, kWithoutLibdbus}, kTitle, kMessage},
        // kdialog keeps the blank the command puts after the message.
        {{"kdialog", "kdialog", {"kdialog"}, kWithoutLibdbus}, kTitle, std::string(kMessage) + " "},
    };
}

class RealNotifier : public E2eTest, public ::testing::WithParamInterface<Notifier> {};

TEST_P(RealNotifier, DeliversTitleAndMessageToTheDaemon) {
    Notifier const &n = GetParam();
    session->startDunst();
    Programs const programs(n.programs);
    // A case whose texts are its own shows them; the others show kTitle
    // and kMessage, which some programs reshape.
    bool const ownTexts = n.word == "dbus" && n.summary != kTitle;
    std::string const title = ownTexts ? n.summary : kTitle;
    std::string const message = ownTexts ? n.body : kMessage;
    Call call(*session, {"notifyPopup", title, message, "info"}, optionsFor(n, programs));
    CallReport const r = call.finish(Millis(30000));
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    EXPECT_EQ(r.value("backend"), n.word) << r.describe();
    EXPECT_EQ(r.value("result"), "1") << r.describe();
    std::vector<Notification> const got = session->notifications(1);
    ASSERT_EQ(got.size(), 1u) << r.describe() << session->logs();
    EXPECT_EQ(got[0].summary, n.summary);
    // dunst reads markup in the body: the library's row escapes it, and
    // what dunst draws is the text as given.
    if (n.word == "dbus")
        EXPECT_EQ(got[0].message, n.summary + "\n" + n.body);
    else
        EXPECT_EQ(got[0].body, n.body);
}

INSTANTIATE_TEST_SUITE_P(Real, RealNotifier, ::testing::ValuesIn(notifiers()),
                         [](auto const &info) { return info.param.name; });

#ifdef MORLANK_PROGRAM
// The tool, with nothing on its PATH, reaches the daemon in process.
TEST_F(E2eTest, ToolNotifiesThroughTheBus) {
    session->startDunst();
    Programs const programs(std::vector<std::string>{});
    Launch launch;
    launch.argv = {MORLANK_PROGRAM, "notify", "--title", kTitle, "--text", "a & b <c>"};
    launch.env = {{"PATH", programs.path()}};
    launch.stderrFile = session->file("tool-notify");
    Process &tool = session->start(launch);
    std::optional<int> const status = tool.wait(Millis(20000));
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << testkit::readFile(launch.stderrFile);
    std::vector<Notification> const got = session->notifications(1);
    ASSERT_EQ(got.size(), 1u) << session->logs();
    EXPECT_EQ(got[0].appname, "morlank");
    EXPECT_EQ(got[0].message, std::string(kTitle) + "\na & b <c>");
}
#endif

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
