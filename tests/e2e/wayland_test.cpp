// The real programs under a headless Wayland compositor (weston), through
// the library and through the tool, with DISPLAY unset; then the sessions
// where X is there only in name: weston's Xwayland, started lazily, beside
// a native window, and a DISPLAY with no server behind it.
//
// How the dialogs are answered: through the accessibility bus, by
// atspi_answer.py (python3-pyatspi), which presses a button or fills a
// text field by name, whatever the display the window is drawn on.
// Measured before choosing: on weston's headless backend every program
// (zenity 3.44 on GTK 3, zenity 4 on GTK 4, yad 0.40, kdialog on Qt 5 and
// Qt 6) exposes its buttons and fields by their labels, and a press or a
// text set there answers it within 0.2-0.5 s (GTK 4 marks no control
// enabled, which the driver allows for); key injection is no way in here, since the headless backend has
// no seat to send keys from, and on sway wtype's Return and Tab did not
// reach GTK 3.  Qt exposes its widgets only with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 (the session sets it).
#include "dialogs.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace e2e {
namespace {

#ifdef MORLANK_PROGRAM
constexpr char kTool[] = MORLANK_PROGRAM;
#else
constexpr char kTool[] = "";
#endif

// Runs the accessibility driver: {TITLE, VERB, ARGS...}, while `waiting`
// holds (the dialog's caller has not ended).  A failure says what the
// driver saw (the windows shown, or the window's tree).
bool accessible(Session &session, std::vector<std::string> const &args,
                std::function<bool()> const &waiting = [] { return true; }) {
    static int counter = 0;
    std::string const log = session.file("atspi-driver" + std::to_string(++counter) + ".err");
    std::vector<std::string> argv{systemProgram("python3"), E2E_ATSPI_SCRIPT, "--timeout", "20"};
    argv.insert(argv.end(), args.begin(), args.end());
    Process driver({argv, {}, "", log, -1});
    waitUntil([&] { return !driver.running() || !waiting(); }, Millis(30000));
    // A caller that ended may have shown its answer a moment before.
    std::optional<int> const status = driver.wait(Millis(1000));
    if (status == 0) return true;
    ADD_FAILURE() << "the accessibility driver " << (status ? "failed: " : "was stopped: ") << testkit::readFile(log);
    return false;
}

// The arguments of the running programs named `program` whose arguments
// hold `word`.
std::vector<std::vector<std::string>> runningWith(std::string const &program, std::string const &word) {
    std::vector<std::vector<std::string>> out;
    DIR *proc = ::opendir("/proc");
    if (!proc) return out;
    while (dirent *entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::string const line = testkit::readFile(std::string("/proc/") + entry->d_name + "/cmdline");
        std::vector<std::string> argv;
        for (std::size_t at = 0; at < line.size();) {
            std::size_t const end = line.find('\0', at);
            argv.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? line.size() : end + 1;
        }
        if (argv.empty() || argv[0].substr(argv[0].rfind('/') + 1) != program) continue;
        for (std::string const &arg : argv)
            if (arg.find(word) != std::string::npos) {
                out.push_back(argv);
                break;
            }
    }
    ::closedir(proc);
    return out;
}

struct Program {
    std::string name;
    std::string word;                   // its query word
    std::vector<std::string> programs;  // on PATH
    // The labels the program gives the buttons: yes, no, the input box's
    // OK, the save dialog's and the open dialog's accepting button ('|'
    // between the labels of different versions).
    std::string yes, no, ok, save, open;
};

std::vector<Program> const &programs() {
    static std::vector<Program> const list = {
        {"zenity", "zenity", {"zenity", "xprop"}, "Yes", "No", "OK", "OK|Save", "OK|Open"},
        {"yad", "yad", {"yad", "xprop"}, "Yes", "No", "OK", "OK", "OK"},
        {"kdialog", "kdialog", {"kdialog", "xprop"}, "Yes", "No", "OK", "Save", "Open"},
    };
    return list;
}

enum class Way { Library, Tool };

struct Dialog {
    std::string name;
    std::string title;
    // The answer: a text for the first field (or "" for none), then the
    // button to press (given the program's labels).
    std::string typed;
    std::function<std::string(Program const &)> button;
    CallArgs call;                        // through the library ("@DIR@" the session's folder)
    std::vector<std::string> tool;        // through the tool
    std::string result;                   // the library's answer
    std::string printed;                  // the tool's standard output
    int status;                           // the tool's exit status
};

std::vector<Dialog> const &dialogs() {
    static std::vector<Dialog> const list = {
        {"yes", "WL Box", "", [](Program const &p) { return p.yes; },
         {"messageBox", "WL Box", "Shall we go on?", "yesno", "question", "1"},
         {"message", "--type", "yesno", "--title", "WL Box", "--text", "Shall we go on?"}, "1", "", 0},
        {"no", "WL Box", "", [](Program const &p) { return p.no; },
         {"messageBox", "WL Box", "Shall we go on?", "yesno", "question", "0"},
         {"message", "--type", "yesno", "--title", "WL Box", "--text", "Shall we go on?"}, "0", "", 1},
        {"input", "WL Input", "Zoë Ann", [](Program const &p) { return p.ok; },
         {"inputBox", "WL Input", "Your name?", ""}, {"input", "WL Input", "Your name?"}, "Zoë Ann", "Zoë Ann", 0},
        {"save", "WL Save", "@DIR@/new.txt", [](Program const &p) { return p.save; },
         {"saveFileDialog", "WL Save", "@DIR@/", ""}, {"save", "--title", "WL Save", "--path", "@DIR@/"},
         "@DIR@/new.txt", "@DIR@/new.txt", 0},
        {"open", "WL Open", "", [](Program const &p) { return p.open; },
         {"openFileDialog", "WL Open", "@DIR@/old.txt", "", "0"}, {"open", "--title", "WL Open", "--path", "@DIR@/old.txt"},
         "@DIR@/old.txt", "@DIR@/old.txt", 0},
    };
    return list;
}

std::string withDir(std::string text, std::string const &dir) {
    for (std::size_t at = text.find("@DIR@"); at != std::string::npos; at = text.find("@DIR@", at + dir.size()))
        text.replace(at, 5, dir);
    return text;
}

std::vector<std::string> withDir(std::vector<std::string> words, std::string const &dir) {
    for (std::string &w : words) w = withDir(w, dir);
    return words;
}

// Waits for the dialog of the row, takes its picture and answers it as the
// row says.
bool answer(Session &session, Dialog const &d, Program const &p, std::string const &dir,
            std::function<bool()> const &waiting) {
    // The window as it came, kept beside the test's other pictures.
    if (!accessible(session, {d.title, "tree"}, waiting)) return false;
    session.screenshot();
    if (d.typed.empty()) return accessible(session, {d.title, "press", d.button(p)}, waiting);
    return accessible(session, {d.title, "fill-press", withDir(d.typed, dir), d.button(p)}, waiting);
}

struct ToolRun {
    std::optional<int> status;
    std::string out;
    std::string err;
};

// Starts the tool in a session of its own (no controlling terminal), with
// its standard input from /dev/null.  setsid forks the tool out of the
// process group that finish() ends; a tool left behind ends with its dialog
// when the compositor goes.
class ToolCall {
public:
    ToolCall(Session &session, std::vector<std::string> const &args, EnvChanges const &env) {
        static int counter = 0;
        base_ = session.file("tool" + std::to_string(++counter));
        std::vector<std::string> argv{systemProgram("setsid"), "-w", kTool};
        argv.insert(argv.end(), args.begin(), args.end());
        process_ = std::make_unique<Process>(Launch{argv, env, base_ + ".out", base_ + ".err", -1});
    }
    bool running() { return process_->running(); }
    ToolRun finish(Millis timeout = Millis(20000)) {
        ToolRun r;
        r.status = process_->wait(timeout);
        process_->stop();
        r.out = testkit::readFile(base_ + ".out");
        r.err = testkit::readFile(base_ + ".err");
        return r;
    }

private:
    std::string base_;
    std::unique_ptr<Process> process_;
};

struct WaylandCase {
    std::string program;
    std::string dialog;
    Way way;
};

void PrintTo(WaylandCase const &c, std::ostream *out) {
    *out << c.program << " " << c.dialog << (c.way == Way::Library ? " library" : " tool");
}

std::string caseName(::testing::TestParamInfo<WaylandCase> const &info) {
    return info.param.program + "_" + info.param.dialog + (info.param.way == Way::Library ? "_library" : "_tool");
}

std::vector<WaylandCase> waylandCases() {
    std::vector<WaylandCase> out;
    for (Program const &p : programs())
        for (Dialog const &d : dialogs())
            for (Way w : {Way::Library, Way::Tool}) out.push_back({p.name, d.name, w});
    return out;
}

class WaylandTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (HasFailure() && session) {
            session->screenshot("-failed");
            std::cerr << session->logs();
        }
        session.reset();
    }
    std::unique_ptr<Session> session;
};

class PureWayland : public WaylandTest, public ::testing::WithParamInterface<WaylandCase> {};

// DISPLAY unset, WAYLAND_DISPLAY set, and nothing else told: the library
// finds the display by itself and gives each program what it needs there
// (kdialog its Qt platform), and the answer comes back.
TEST_P(PureWayland, Answers) {
    WaylandCase const &c = GetParam();
    Program const &p = byName(programs(), c.program);
    Dialog const &d = byName(dialogs(), c.dialog);
    if (c.way == Way::Tool && !*kTool) FAIL() << "the tool is not built";
    session = std::make_unique<Session>(Display::Wayland);
    std::string const dir = session->file("files");
    ::mkdir(dir.c_str(), 0700);
    testkit::writeFile(dir + "/old.txt", "old\n");
    Programs path(p.programs);
    EnvChanges const env{{"PATH", path.path()}, {"DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};

    if (c.way == Way::Library) {
        CallOptions options;
        options.env = env;
        Call call(*session, withDir(d.call, dir), options);
        bool const answered = answer(*session, d, p, dir, [&] { return call.running(); });
        CallReport const r = call.finish();
        ASSERT_TRUE(answered) << r.describe();
        EXPECT_EQ(r.value("backend"), p.word) << r.describe();
        EXPECT_EQ(r.value("result"), withDir(d.result, dir)) << r.describe();
        EXPECT_EQ(r.exitCode, 0) << r.describe();
    } else {
        ToolCall call(*session, withDir(d.tool, dir), env);
        bool const answered = answer(*session, d, p, dir, [&] { return call.running(); });
        ToolRun const r = call.finish();
        ASSERT_TRUE(answered) << r.err;
        std::string const printed = withDir(d.printed, dir);
        EXPECT_EQ(r.status, d.status) << r.err;
        EXPECT_EQ(r.out, printed.empty() ? "" : printed + "\n") << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, PureWayland, ::testing::ValuesIn(waylandCases()), caseName);

struct AttachCase {
    std::string name;
    std::string program;
    bool xWindowActive;   // an X window (zenity on Xwayland) has the focus, else a native one
    std::string warning;  // what the program says when told to attach where it cannot
    EnvChanges env;       // for the call: the toolkit sent to X
};

void PrintTo(AttachCase const &c, std::ostream *out) { *out << c.name; }

class XwaylandBeside : public WaylandTest, public ::testing::WithParamInterface<AttachCase> {};

// Xwayland runs (an X client has started it) beside the Wayland windows.
// While a native window has the focus, _NET_ACTIVE_WINDOW is 0x0: there is
// nothing to attach to.  While an X window has it, zenity would still run
// as a native Wayland window, where an X window id means nothing.  Either
// way the dialog comes without --attach and without a warning; and so it
// does for a program sent to draw on X while no X window has the focus.
TEST_P(XwaylandBeside, NoAttachWhereItCannotWork) {
    AttachCase const &c = GetParam();
    Program const &p = byName(programs(), c.program);
    session = std::make_unique<Session>(Display::Xwayland);
    session->startXwayland();
    std::string const x = session->xwaylandDisplay();
    EnvChanges activeEnv;
    if (c.xWindowActive) activeEnv = {{"DISPLAY", x}, {"GDK_BACKEND", "x11"}};
    Process active({{systemProgram("zenity"), "--info", "--title=WL Active", "--text=active"}, activeEnv, "", "", -1});
    ASSERT_TRUE(accessible(*session, {"WL Active", "tree"}));
    if (c.xWindowActive) {
        // The headless compositor has no seat, so no window ever takes the
        // focus: the X window is made the active one on the root, as weston's
        // window manager does when it gives an X window the focus.
        RunResult const id = run({systemProgram("xdotool"), "search", "--limit", "1", "--name", "^WL Active$"}, Millis(5000),
                                 {{"DISPLAY", x}});
        std::string const window = id.out.substr(0, id.out.find('\n'));
        ASSERT_FALSE(window.empty()) << id.err;
        run({systemProgram("xprop"), "-display", x, "-root", "-f", "_NET_ACTIVE_WINDOW", "32x", "-set",
             "_NET_ACTIVE_WINDOW", window});
    }
    // The active window as the attach step reads it.
    std::string focused;
    waitUntil(
        [&] {
            std::string const out =
                run({systemProgram("xprop"), "-display", x, "-root", "32x", "\t$0", "_NET_ACTIVE_WINDOW"}).out;
            std::size_t const tab = out.find('\t');
            focused = tab == std::string::npos ? "" : out.substr(tab + 1, out.find('\n', tab) - tab - 1);
            return c.xWindowActive ? focused.rfind("0x", 0) == 0 && focused != "0x0" : focused == "0x0";
        },
        Millis(5000));
    ASSERT_EQ(focused != "0x0", c.xWindowActive) << focused;

    Programs path(p.programs);
    CallOptions options;
    options.env = {{"PATH", path.path()}, {"DISPLAY", x}, {"QT_QPA_PLATFORM", std::nullopt}};
    for (auto const &[name, value] : c.env) options.env[name] = value;
    // The title tells this test's dialog from those of the tests running
    // beside it, since the programs are looked for among all processes.
    std::string const title = "WL Attach " + std::to_string(::getpid());
    Call call(*session, {"messageBox", title, "Shall we go on?", "yesno", "question", "1"}, options);
    bool const shown = accessible(*session, {title, "tree"}, [&] { return call.running(); });
    auto const shownBy = runningWith(c.program, title);
    bool const answered = shown && accessible(*session, {title, "press", p.yes}, [&] { return call.running(); });
    CallReport const r = call.finish();
    ASSERT_TRUE(answered) << r.describe();
    EXPECT_EQ(r.value("result"), "1") << r.describe();
    ASSERT_EQ(shownBy.size(), 1u) << "not one " << c.program << " showed the dialog";
    for (std::string const &arg : shownBy.front()) EXPECT_EQ(arg.find("--attach"), std::string::npos) << arg;
    EXPECT_EQ(r.errors.find(c.warning), std::string::npos) << r.describe();
}

INSTANTIATE_TEST_SUITE_P(Programs, XwaylandBeside,
                         ::testing::Values(AttachCase{"zenity_native_active", "zenity", false, "attach"},
                                           AttachCase{"kdialog_native_active", "kdialog", false,
                                                      "does not support foreign windows"},
                                           AttachCase{"zenity_x_window_active", "zenity", true, "attach"},
                                           AttachCase{"zenity_on_x_native_active", "zenity", false, "attach",
                                                      {{"GDK_BACKEND", "x11"}}},
                                           AttachCase{"kdialog_on_x_native_active", "kdialog", false, "attach",
                                                      {{"QT_QPA_PLATFORM", "xcb"}}}),
                         [](auto const &info) { return info.param.name; });

class LazyXwayland : public WaylandTest, public ::testing::WithParamInterface<std::string> {};

// weston starts its Xwayland when the first X client connects.  A dialog
// that runs on Wayland (zenity and yad take Wayland when both are there)
// needs no X at all: the library must not connect to X to ask anything,
// so the X server is never started.
TEST_P(LazyXwayland, OnlyWaylandUsedStartsNoXServer) {
    Program const &p = byName(programs(), GetParam());
    session = std::make_unique<Session>(Display::Xwayland);
    Programs path(p.programs);
    EnvChanges const env{{"PATH", path.path()}, {"DISPLAY", session->xwaylandDisplay()}};
    {
        CallOptions options;
        options.env = env;
        Call call(*session, {"messageBox", "WL Lazy", "Shall we go on?", "yesno", "question", "1"}, options);
        bool const answered = accessible(*session, {"WL Lazy", "press", p.yes}, [&] { return call.running(); });
        CallReport const r = call.finish();
        ASSERT_TRUE(answered) << r.describe();
        EXPECT_EQ(r.value("result"), "1") << r.describe();
    }
    if (!*kTool) FAIL() << "the tool is not built";
    ToolCall tool(*session, {"message", "--type", "yesno", "--title", "WL Lazy", "--text", "Go on?"}, env);
    bool const answered = accessible(*session, {"WL Lazy", "press", p.yes}, [&] { return tool.running(); });
    ToolRun const r = tool.finish();
    ASSERT_TRUE(answered) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(session->xwaylandStarted()) << "an X client connected";
}

INSTANTIATE_TEST_SUITE_P(Programs, LazyXwayland, ::testing::Values("zenity", "yad"),
                         [](auto const &info) { return info.param; });

// A display number with no X server behind it (no socket, no lock).
std::string staleDisplay() {
    for (int n = 150; n < 400; ++n) {
        struct stat st{};
        std::string const number = std::to_string(n);
        if (::stat(("/tmp/.X11-unix/X" + number).c_str(), &st) != 0 && ::stat(("/tmp/.X" + number + "-lock").c_str(), &st) != 0)
            return ":" + number;
    }
    return ":399";
}

class StaleDisplay : public WaylandTest {
protected:
    void SetUp() override { session = std::make_unique<Session>(Display::None); }
};

// DISPLAY names a server that is not there, and a terminal is at hand:
// the call asks on the terminal, as it would without DISPLAY, and no
// program complains that it cannot open the display.
TEST_F(StaleDisplay, WithTerminalAsksOnTheConsole) {
    Programs path{"zenity", "yad", "kdialog", "xprop"};
    CallOptions options;
    options.env = {{"PATH", path.path()}, {"DISPLAY", staleDisplay()}};
    TerminalRun const r =
        runOnTmux(*session, {"messageBox", "WL Stale", "Shall we go on?", "yesno", "question", "0"}, options, [](Tmux &t) {
            ASSERT_TRUE(t.waitFor("y/n:")) << t.screen();
            t.type("y");
        });
    EXPECT_EQ(r.value("result"), "1") << r.screen;
    for (char const *complaint : {"Gtk-WARNING", "cannot open display", "could not connect to display", "xcb"})
        EXPECT_EQ(r.screen.find(complaint), std::string::npos) << r.screen;
}

// ... and without a terminal there is nothing to show on: the tool says so
// with its status, and prints no answer.
TEST_F(StaleDisplay, WithoutTerminalShowsNoDialog) {
    if (!*kTool) FAIL() << "the tool is not built";
    Programs path{"zenity", "yad", "kdialog", "xprop"};
    EnvChanges const env{{"PATH", path.path()}, {"DISPLAY", staleDisplay()}};
    struct {
        std::vector<std::string> args;
    } const cases[] = {{{"message", "--type", "yesno", "--title", "WL Stale", "--text", "Go on?"}},
                       {{"input", "WL Stale", "Your name?"}},
                       {{"open", "--title", "WL Stale"}}};
    for (auto const &c : cases) {
        ToolCall tool(*session, c.args, env);
        ToolRun const r = tool.finish();
        EXPECT_EQ(r.status, 69) << c.args[0] << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args[0];
    }
}

}  // namespace
}  // namespace e2e
