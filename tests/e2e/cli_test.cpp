// The morlank tool in a shell script: each answer captured by $(...) holds
// the answer and nothing else, typed on a terminal (tmux, no display) and
// given to the real zenity (Xvfb); the statuses are the documented ones.
#include "fixture.hpp"

#include <thread>

namespace e2e {
namespace {

#ifdef MORLANK_PROGRAM
constexpr char kTool[] = MORLANK_PROGRAM;
#else
constexpr char kTool[] = "";
#endif

struct Captured {
    std::string answer;  // what $(...) held
    std::string status;  // the tool's exit status
};

// A bash line that captures the tool's answer and status into files.
std::string captureScript(std::vector<std::string> const &args, std::string const &answerFile,
                          std::string const &statusFile) {
    std::vector<std::string> argv{kTool};
    argv.insert(argv.end(), args.begin(), args.end());
    return "x=$(" + shellJoin(argv) + "); s=$?; printf '%s' \"$x\" >" + shellJoin({answerFile}) + "; echo $s >" +
           shellJoin({statusFile});
}

std::optional<Captured> collect(std::string const &answerFile, std::string const &statusFile, Millis timeout) {
    if (!waitUntil([&] { return testkit::readFile(statusFile).find('\n') != std::string::npos; }, timeout))
        return std::nullopt;
    std::string status = testkit::readFile(statusFile);
    status.pop_back();
    return Captured{testkit::readFile(answerFile), status};
}

struct TerminalCase {
    std::string name;
    std::vector<std::string> args;
    bool inputPrompt;  // an input-box prompt (ends with Enter)
    std::string waitFor;
    std::string typed;   // then Enter, unless it is a single key of a yes/no prompt
    std::string answer;  // "@DIR@" stands for the session's directory
    std::string status;
};

void PrintTo(TerminalCase const &c, std::ostream *out) { *out << c.name; }

std::string withDir(std::string text, std::string const &dir) {
    for (std::size_t at = text.find("@DIR@"); at != std::string::npos; at = text.find("@DIR@", at + dir.size()))
        text.replace(at, 5, dir);
    return text;
}

class CliOnTerminal : public E2eTest, public ::testing::WithParamInterface<TerminalCase> {};

// No display and no dialog program: the prompts appear on the terminal the
// script runs in, although the script's $(...) holds the tool's standard
// output.
TEST_P(CliOnTerminal, CapturedAnswerHoldsOnlyTheAnswer) {
    if (!*kTool) GTEST_SKIP() << "the tool is not built";
    TerminalCase const &c = GetParam();
    std::string const dir = session->root();
    Programs programs{};
    std::string const answerFile = session->file("answer"), statusFile = session->file("status");
    std::vector<std::string> args;
    for (std::string const &a : c.args) args.push_back(withDir(a, dir));
    Tmux tmux(*session);
    tmux.start({systemProgram("bash"), "-c", captureScript(args, answerFile, statusFile)},
               {{"PATH", programs.path()}, {"DISPLAY", std::nullopt}});
    ASSERT_TRUE(tmux.waitFor(c.waitFor)) << tmux.screen();
    // The tool says in one line why no window shows; the library's warning
    // box, which waits for Enter, never comes.
    EXPECT_EQ(tmux.screen().find("missing software!"), std::string::npos) << tmux.screen();
    tmux.type(withDir(c.typed, dir));
    if (c.inputPrompt) tmux.keys({"Enter"});
    std::optional<Captured> const got = collect(answerFile, statusFile, Millis(15000));
    ASSERT_TRUE(got) << tmux.screen();
    EXPECT_EQ(got->answer, withDir(c.answer, dir)) << tmux.screen();
    EXPECT_EQ(got->status, c.status) << tmux.screen();
    if (c.args[0] == "password") {
        EXPECT_EQ(tmux.screen().find(c.typed), std::string::npos) << "echoed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Real, CliOnTerminal,
    ::testing::Values(
        TerminalCase{"input", {"input", "Login", "Your name?"}, true, "Your name?", "Ann Lee", "Ann Lee", "0"},
        TerminalCase{"password", {"password", "--title", "Login", "--text", "Password?"}, true, "Password?", "s3cret",
                     "s3cret", "0"},
        TerminalCase{"yes", {"message", "--type", "yesno", "Backup", "Start now?"}, false, "y/n:", "y", "", "0"},
        TerminalCase{"no", {"message", "--type", "yesno", "Backup", "Start now?"}, false, "y/n:", "n", "", "1"},
        TerminalCase{"no_of_yesnocancel", {"message", "--print-answer", "--type", "yesnocancel", "Backup", "Start now?"}, false,
                     "[Y]es/[N]o/[C]ancel:", "n", "2", "2"},
        TerminalCase{"save", {"save", "--title", "Export"}, true, "(esc+enter to cancel)", "@DIR@/report.csv",
                     "@DIR@/report.csv", "0"}),
    [](auto const &info) { return info.param.name; });

// --- under a display, the real zenity ---

struct WindowCase {
    std::string name;
    std::vector<std::string> args;  // the window is titled "CLI E2E"
    std::vector<std::string> typed;  // typed, then the keys below
    std::vector<std::string> keys;
    std::string answer;
    std::string status;
};

void PrintTo(WindowCase const &c, std::ostream *out) { *out << c.name; }

class CliOnDisplay : public E2eTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(CliOnDisplay, CapturedAnswerHoldsOnlyTheAnswer) {
    if (!*kTool) GTEST_SKIP() << "the tool is not built";
    WindowCase const &c = GetParam();
    std::string const dir = session->root() + "/files";
    ::mkdir(dir.c_str(), 0755);
    testkit::writeFile(dir + "/a.txt", "a");
    Programs programs{"zenity"};
    std::vector<std::string> args;
    for (std::string const &a : c.args) args.push_back(withDir(a, dir));
    std::string const answerFile = session->file("answer"), statusFile = session->file("status");
    Launch launch;
    launch.argv = {systemProgram("bash"), "-c", captureScript(args, answerFile, statusFile)};
    launch.env = {{"PATH", programs.path()}};
    launch.stderrFile = session->file("stderr");
    Process &script = session->start(launch);
    std::optional<std::string> window = x.waitWindow("CLI E2E", Millis(30000), [&] { return !script.running(); });
    ASSERT_TRUE(window) << testkit::readFile(session->file("stderr"));
    x.focus(*window);
    // zenity's file chooser lets an immediate Return go to its completion,
    // and on a loaded machine GTK 4 may not have chosen the file yet: the
    // key goes again while the window stays.
    std::this_thread::sleep_for(Millis(700));
    for (std::string const &t : c.typed) x.type(t);
    x.pressUntilGone("CLI E2E", c.keys);
    std::optional<Captured> const got = collect(answerFile, statusFile, Millis(20000));
    ASSERT_TRUE(got) << session->screenshot("-stuck");
    EXPECT_EQ(got->answer, withDir(c.answer, dir));
    EXPECT_EQ(got->status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Real, CliOnDisplay,
    ::testing::Values(
        WindowCase{"input", {"input", "CLI E2E", "Your name?"}, {"Ann Lee"}, {"Return"}, "Ann Lee", "0"},
        WindowCase{"password", {"password", "--title", "CLI E2E", "--text", "Password?"}, {"s3cret"}, {"Return"}, "s3cret", "0"},
        WindowCase{"yes", {"message", "--print-answer", "--type", "yesno", "--title", "CLI E2E", "--text", "Go on?"}, {},
                   {"Return"}, "1", "0"},
        WindowCase{"no", {"message", "--type", "yesno", "--title", "CLI E2E", "--text", "Go on?"}, {}, {"Escape"}, "", "1"},
        WindowCase{"save", {"save", "--title", "CLI E2E", "--path", "@DIR@/new.csv"}, {}, {"Return"}, "@DIR@/new.csv", "0"},
        WindowCase{"open", {"open", "--title", "CLI E2E", "--path", "@DIR@/a.txt"}, {}, {"alt+o"}, "@DIR@/a.txt", "0"},
        WindowCase{"cancelled_open", {"open", "--title", "CLI E2E", "--path", "@DIR@/a.txt"}, {}, {"Escape"}, "", "1"},
        WindowCase{"color", {"color", "--title", "CLI E2E", "--default", "#12ab9f"}, {}, {"alt+s"}, "#12ab9f 18 171 159",
                   "0"}),
    [](auto const &info) { return info.param.name; });

// --- the beep, through the real sox ---

// ALSA's null device takes the tone, sox warns that it cannot encode for
// it and plays: a beep, and the warning stays off the script's standard
// error.  A device that does not exist makes ALSA complain and sox fail:
// status 1 and the tool's own line alone.
TEST_F(E2eTest, CliBeepThroughSox) {
    if (!*kTool) GTEST_SKIP() << "the tool is not built";
    struct Case {
        char const *device;
        int status;
        char const *line;
    } const cases[] = {{"null", 0, ""},
                       {"morlank-no-such-device", 1,
                        "morlank beep: the sound program failed (morlank --verbose beep shows its output)\n"}};
    for (Case const &c : cases) {
        SCOPED_TRACE(c.device);
        Programs programs{"sox", "play"};
        Launch launch;
        launch.argv = {kTool, "beep"};
        launch.env = {{"PATH", programs.path()}, {"AUDIODEV", c.device}};
        launch.stderrFile = session->file(std::string("beep-") + c.device);
        Process &beep = session->start(launch);
        std::optional<int> const status = beep.wait(Millis(20000));
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, c.status);
        EXPECT_EQ(testkit::readFile(launch.stderrFile), c.line);
    }
}

}  // namespace
}  // namespace e2e
