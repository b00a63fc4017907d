// The input box against the real programs: each desktop tool under Xvfb
// answered through xdotool, dialog and whiptail and the prompt on the
// process's own terminal in tmux, and the prompt in a new xterm.  Text comes
// back as typed, a cancel gives null, and a password is returned without
// being shown wherever the program can hide it.
#include "dialogs.hpp"
#include "gulvex.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace e2e {
namespace {

constexpr char const *kTitle = "E2E Input";
constexpr char const *kMessage = "Your name?";
constexpr char const *kDefault = "Ann";
// What a person types: quotes, a dollar, a backslash and a star, which a
// shell between the program and the library would change.
constexpr char const *kTyped = "Tom & \"Jerry\" $HOME \\t *";
constexpr char const *kPassword = "hunter2";
constexpr char const *kNoSelection = "(no selection)";

// What the entry gives out when its whole text is selected and copied
// (ctrl+c) to the clipboard, read the way another program on the desktop
// would (through Tk, which the suite has anyway).  Every toolkit here copies
// so, GTK 4 too, which gives a preselected text no primary selection (and
// offers its copies as UTF8_STRING, not as STRING).  The
// toolkits give out what the entry shows: the typed text, stars for a
// hidden Tk entry, or nothing at all for a hidden GTK or Qt entry.
std::string copiedText(XDriver &x, std::vector<std::string> const &selectAll, bool expectText = true) {
    std::string text;
    // GTK 4 may pass over the keys of a window that has only just come up:
    // the copy is made again while nothing came of it and text is due.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt) std::this_thread::sleep_for(Millis(300));
        x.keys(selectAll);
        x.keys({"ctrl+c"});
        RunResult const r = run({systemProgram("python3"), "-c",
                                 "import tkinter\n"
                                 "root = tkinter.Tk()\n"
                                 "root.withdraw()\n"
                                 "try:\n"
                                 "    print(root.selection_get(selection='CLIPBOARD', type='UTF8_STRING'), end='')\n"
                                 "except tkinter.TclError:\n"
                                 "    print('" + std::string(kNoSelection) + "', end='')\n"},
                                Millis(10000));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        text = r.out;
        if (!expectText || text != kNoSelection) break;
    }
    return text;
}

struct Desktop : RealBackend {
    std::vector<std::string> selectAll;  // selects the whole entry
    std::vector<std::string> confirm;
    bool hides;  // a password entry shows neither the letters nor gives them out
};

std::vector<Desktop> const &desktops() {
    static std::vector<Desktop> const list = {
        {{"kdialog", "kdialog", {"kdialog", "zenity", "xprop"}, {{"XDG_SESSION_DESKTOP", "KDE"}}}, {"ctrl+a"},
         {"Return"}, true},
        {{"zenity", "zenity", {"zenity", "xprop"}, {}}, {"ctrl+a"}, {"Return"}, true},
        {{"yad", "yad", {"yad"}, {}}, {"ctrl+a"}, {"Return"}, true},
        // Tk binds ctrl+a to the start of the line; ctrl+/ selects all.
        {{"tkinter", "python3-tkinter", {"python3"}, {}}, {"ctrl+slash"}, {"Return"}, true},
        // The entry has the keyboard; Tab moves on to Ok.  gxmessage has no
        // hidden entry: the password stays readable, as documented.
        {{"gxmessage", "gxmessage", {"gxmessage"}, {}}, {"ctrl+a"}, {"Tab", "Return"}, false},
    };
    return list;
}

void PrintTo(Desktop const &d, std::ostream *out) { *out << d.name; }

class DesktopInput : public E2eTest, public ::testing::WithParamInterface<Desktop> {
protected:
    // What the entry gave out when copied after the typing, and the
    // screenshot taken then.
    struct Typed {
        std::string shown, screenshot;
    };
    // Shows the input box with `defaultInput`, types `text` into its empty
    // entry, copies what the entry shows (text is due unless the entry
    // hides it), photographs the window and confirms.
    ShownDialog typeAndConfirm(char const *defaultInput, char const *text, bool hidden, Typed &typed) {
        Desktop const &d = GetParam();
        Programs const programs(d.programs);
        return showAndAnswer(*session, x, {"inputBox", kTitle, kMessage, defaultInput}, optionsFor(d, programs), kTitle,
                             [&](std::string const &) {
                                 x.type(text);
                                 typed.shown = copiedText(x, d.selectAll, !hidden);
                                 typed.screenshot = session->screenshot("-typed");
                                 x.keys(d.confirm);
                             });
    }
};

// The default input is in the entry; what is typed over it comes back whole.
TEST_P(DesktopInput, ReturnsTheTypedText) {
    Desktop const &d = GetParam();
    Programs const programs(d.programs);
    std::string shownDefault, shownTyped;
    ShownDialog const shown =
        showAndAnswer(*session, x, {"inputBox", kTitle, kMessage, kDefault}, optionsFor(d, programs), kTitle,
                      [&](std::string const &) {
                          shownDefault = copiedText(x, d.selectAll);
                          x.type(kTyped);  // replaces the selected default
                          shownTyped = copiedText(x, d.selectAll);
                          x.keys(d.confirm);
                      });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), d.word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("marker"), "1") << shown.report.describe();
    EXPECT_EQ(shownDefault, kDefault);
    EXPECT_EQ(shownTyped, kTyped);
    EXPECT_EQ(shown.report.value("result"), kTyped) << shown.report.describe();
}

TEST_P(DesktopInput, CancelGivesNull) {
    Desktop const &d = GetParam();
    Programs const programs(d.programs);
    ShownDialog const shown = showAndAnswer(*session, x, {"inputBox", kTitle, kMessage, kDefault}, optionsFor(d, programs),
                                            kTitle, [&](std::string const &) {
                                                x.type("typed");
                                                x.keys({"Escape"});
                                            });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), d.word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), "(null)") << shown.report.describe();
}

// A null default input asks for a password: the entry starts empty, the
// letters are hidden where the program hides them (what the entry gives out
// when copied holds none of them) and the answer is what was typed.  The
// screenshot after typing is kept for a person to look at.
TEST_P(DesktopInput, PasswordIsReturnedAndHidden) {
    Desktop const &d = GetParam();
    Typed typed;
    ShownDialog const shown = typeAndConfirm("NULL", kPassword, d.hides, typed);
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), d.word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), kPassword) << shown.report.describe();
    if (d.hides) {
        // Bullets, stars or nothing: not one of the typed letters.
        EXPECT_TRUE(typed.shown == kNoSelection || typed.shown.find_first_of(kPassword) == std::string::npos)
            << typed.shown;
    } else {
        EXPECT_EQ(typed.shown, kPassword);
    }
    std::cerr << "screenshot: " << typed.screenshot << "\n";
}

// An empty default input is an empty entry, not a password box: what is
// typed shows as it is typed.
TEST_P(DesktopInput, EmptyDefaultShowsTheTyping) {
    Typed typed;
    ShownDialog const shown = typeAndConfirm("", kDefault, false, typed);
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(typed.shown, kDefault);
    EXPECT_EQ(shown.report.value("result"), kDefault) << shown.report.describe();
    std::cerr << "screenshot: " << typed.screenshot << "\n";
}

INSTANTIATE_TEST_SUITE_P(Real, DesktopInput, ::testing::ValuesIn(desktops()),
                         [](auto const &info) { return info.param.name; });

// A prompt that markup, mnemonics or backslash sequences would change: the
// program takes it without complaint and the dialog answers.  The forms the
// programs receive are checked in the fast suite (GLib and Pango read back
// what zenity and yad get; kdialog's input label doubles its ampersands, as
// its "&" marks an access key); the screenshot is kept for a person to look
// at, not read here.
TEST_P(DesktopInput, PromptIsShownAsWritten) {
    Desktop const &d = GetParam();
    Programs const programs(d.programs);
    CallOptions options = optionsFor(d, programs);
    options.settings["gulvex_silent"] = 0;  // the programs' warnings stay visible
    ShownDialog const shown =
        showAndAnswer(*session, x, {"inputBox", kTitle, "Tom & Jerry <b> a_b \\n", kDefault}, options, kTitle,
                      [&](std::string const &) { x.keys(d.confirm); });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("result"), kDefault) << shown.report.describe();
    for (char const *complaint : {"markup", "Markup", "Failed to set text"})
        EXPECT_EQ(shown.report.errors.find(complaint), std::string::npos) << shown.report.describe();
    std::cerr << "screenshot: " << shown.screenshot << "\n";
}

// --- dialog and whiptail in the current terminal ---

struct CursesCase {
    std::string program;
    bool password;
    std::vector<std::string> answer;  // tmux keys after the typing
    std::string expected;
};

void PrintTo(CursesCase const &c, std::ostream *out) { *out << c.program << (c.password ? " password" : " text"); }

class CursesInput : public E2eTest, public ::testing::WithParamInterface<CursesCase> {};

TEST_P(CursesInput, AnswersAsTyped) {
    CursesCase const &c = GetParam();
    Programs programs{c.program};
    CallOptions const options = cursesOptions(programs);
    std::string typedScreen;
    TerminalRun const r = runOnTmux(
        *session, {"inputBox", kTitle, kMessage, c.password ? "NULL" : kDefault}, options, [&](Tmux &t) {
            ASSERT_TRUE(t.waitFor(kMessage)) << t.screen();
            if (c.password) {
                t.type(kPassword);
                // Both programs show a star for each letter.
                ASSERT_TRUE(t.waitFor(std::string(std::string(kPassword).size(), '*'))) << t.screen();
                typedScreen = t.screen();
            } else {
                ASSERT_TRUE(t.waitFor(kDefault)) << t.screen();
                t.keys({"BSpace", "BSpace", "BSpace"});
                t.type(kTyped);
                ASSERT_TRUE(t.waitFor(kTyped)) << t.screen();
            }
            t.keys(c.answer);
        });
    EXPECT_EQ(r.value("backend"), c.program) << r.screen;
    EXPECT_EQ(r.value("marker"), "0") << r.screen;
    EXPECT_EQ(r.value("result"), c.expected) << r.screen;
    // Escape (255) and the Cancel button (1) are Cancel, not a failed program.
    EXPECT_EQ(r.value("lastError"), std::string(c.expected) == "(null)" ? "1" : "0") << r.value("why");
    if (c.password) {
        EXPECT_EQ(typedScreen.find(kPassword), std::string::npos) << typedScreen;
        EXPECT_EQ(r.screen.find(kPassword), std::string::npos) << r.screen;
    }
}

std::vector<CursesCase> cursesCases() {
    std::vector<CursesCase> cases;
    for (char const *program : {"dialog", "whiptail"}) {
        cases.push_back({program, false, {"Enter"}, kTyped});
        cases.push_back({program, false, {"Escape"}, "(null)"});
        cases.push_back({program, true, {"Enter"}, kPassword});
        cases.push_back({program, true, {"Tab", "Tab", "Enter"}, "(null)"});  // the Cancel button
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Real, CursesInput, ::testing::ValuesIn(cursesCases()), [](auto const &info) {
    std::string name = info.param.program + (info.param.password ? "_password" : "_text");
    for (std::string const &k : info.param.answer) name += "_" + k;
    return name;
});

// --- the prompt on the process's own terminal ---

constexpr char const *kPrompt = "(esc+enter to cancel):";

// Runs the call on a tmux pane with no dialog program at all, answers the
// console warning, lets `drive` answer the prompt, then has the pane's shell
// print the terminal's settings.  Returns the report and the settings.
struct ConsoleRun {
    std::map<std::string, std::string> report;
    std::string screen;
    std::string settings;  // stty -a after the call, on the same terminal
};

class ConsoleInput : public E2eTest {};

ConsoleRun runOnConsole(Session &session, std::string const &defaultInput, std::function<void(Tmux &)> const &drive) {
    Programs programs{};
    CallOptions options{{{"PATH", programs.path()}}, {{"gulvex_allowCursesDialogs", 0}}, true};
    std::string const reportFile = session.file("console.report");
    std::string const settingsFile = session.file("console.stty");
    std::string const script = shellJoin(callCommand({"inputBox", kTitle, kMessage, defaultInput}, options, reportFile)) +
                               "; stty -a >" + settingsFile + "; echo >" + settingsFile + ".done";
    Tmux t(session);
    t.start({"/bin/sh", "-c", script}, options.env);
    ConsoleRun out;
    [&] {
        ASSERT_TRUE(t.waitFor("press enter to continue")) << t.screen();  // the warning, once
        EXPECT_NE(t.screen().find("missing software!"), std::string::npos) << t.screen();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor(kPrompt)) << t.screen();
        EXPECT_NE(t.screen().find(kMessage), std::string::npos) << t.screen();
        drive(t);
    }();
    bool const ended = waitUntil([&] { return testkit::fileExists(settingsFile + ".done"); }, Millis(15000));
    out.screen = t.screen();
    if (!ended) {
        ADD_FAILURE() << "the call did not end; its screen:\n" << out.screen;
        return out;
    }
    out.report = readReport(reportFile);
    out.settings = testkit::readFile(settingsFile);
    return out;
}

std::string valueOf(std::map<std::string, std::string> const &report, std::string const &key) {
    auto it = report.find(key);
    return it == report.end() ? "(none)" : it->second;
}

// Whether `stty -a` lists echo as on.
bool echoOn(std::string const &settings) {
    return settings.find(" echo ") != std::string::npos && settings.find("-echo ") == std::string::npos;
}

TEST_F(ConsoleInput, ReturnsTheTypedLine) {
    ConsoleRun const r = runOnConsole(*session, kDefault, [&](Tmux &t) {
        t.type(kTyped);
        t.keys({"Enter"});
    });
    EXPECT_EQ(valueOf(r.report, "backend"), "basicinput") << r.screen;
    EXPECT_EQ(valueOf(r.report, "marker"), "0") << r.screen;
    EXPECT_EQ(valueOf(r.report, "result"), kTyped) << r.screen;
    EXPECT_NE(r.screen.find(kTyped), std::string::npos) << r.screen;  // echoed as typed
    EXPECT_TRUE(echoOn(r.settings)) << r.settings;
}

TEST_F(ConsoleInput, PasswordIsNotShown) {
    ConsoleRun const r = runOnConsole(*session, "NULL", [&](Tmux &t) {
        t.type(kPassword);
        t.keys({"Enter"});
    });
    EXPECT_EQ(valueOf(r.report, "result"), kPassword) << r.screen;
    EXPECT_EQ(r.screen.find(kPassword), std::string::npos) << r.screen;
    EXPECT_TRUE(echoOn(r.settings)) << r.settings;
}

TEST_F(ConsoleInput, EscapeThenEnterGivesNull) {
    ConsoleRun const r = runOnConsole(*session, kDefault, [&](Tmux &t) {
        t.type("abc");
        t.keys({"Escape"});
        t.keys({"Enter"});
    });
    EXPECT_EQ(valueOf(r.report, "result"), "(null)") << r.screen;
    EXPECT_TRUE(echoOn(r.settings)) << r.settings;
}

// End of input while echo is off: null, and the terminal echoes again.
TEST_F(ConsoleInput, EndOfInputGivesNullAndLeavesEchoOn) {
    ConsoleRun const r = runOnConsole(*session, "NULL", [&](Tmux &t) { t.keys({"C-d"}); });
    EXPECT_EQ(valueOf(r.report, "result"), "(null)") << r.screen;
    EXPECT_TRUE(echoOn(r.settings)) << r.settings;
}

// --- the prompt in a new xterm (no dialog program, no terminal of its own) ---

struct XtermCase {
    std::string name;
    std::string defaultInput;
    std::string typed;
    std::vector<std::string> keys;  // after the typing
    std::string expected;
    bool echoed;  // the typed letters show in the window
};

// A picture of a region of the screen, and the number of pixels in which
// two pictures differ (ImageMagick's compare; -1 when it cannot tell).
void regionShot(Rect const &r, std::string const &path) {
    RunResult const shot = importArea(r, {"+repage", path});
    if (shot.exitCode != 0) ADD_FAILURE() << "region shot failed: " << shot.err;
}

long differingPixels(std::string const &a, std::string const &b) {
    RunResult const r = run({systemProgram("compare"), "-metric", "AE", a, b, "null:"}, Millis(10000));
    if (r.exitCode != 0 && r.exitCode != 1) return -1;
    return std::strtol(r.err.c_str(), nullptr, 10);
}

void PrintTo(XtermCase const &c, std::ostream *out) { *out << c.name; }

// The process id that xterm stores on its window.
std::string windowPid(std::string const &window) {
    RunResult const r = run({"xdotool", "getwindowpid", window}, Millis(5000));
    return r.exitCode == 0 ? r.out : "";
}

class XtermInput : public E2eTest, public ::testing::WithParamInterface<XtermCase> {};

TEST_P(XtermInput, AnswersAsTyped) {
    XtermCase const &c = GetParam();
    Programs programs{"xterm", "bash"};
    CallOptions options{{{"PATH", programs.path()}}, {}, true};
    // The first window is the console warning, shown once in an xterm of
    // its own; the prompt follows in a second one.
    std::string promptShot;
    bool promptShown = false;
    ShownDialog const shown = showAndAnswer(
        *session, x, {"inputBox", kTitle, kMessage, c.defaultInput}, options, "morlank", [&](std::string const &warning) {
            std::string const warningPid = windowPid(warning);
            ASSERT_NE(warningPid, "");
            x.keys({"Return"});
            // The prompt may come up before a poll sees the warning gone,
            // and the X server may give it the same window id: it is told
            // apart by the process that owns it.
            std::optional<std::string> prompt;
            bool const next = waitUntil(
                [&] {
                    prompt = x.waitWindow("morlank", Millis(0));
                    if (!prompt) return false;
                    std::string const pid = windowPid(*prompt);  // empty when the window just went
                    return !pid.empty() && pid != warningPid;
                },
                Millis(30000));
            ASSERT_TRUE(next) << "no prompt window came up after the warning";
            promptShown = true;
            x.focus(*prompt);
            promptShot = session->screenshot("-prompt");
            // The window's picture once it has settled, then after the
            // typing: letters that are echoed change it, a hidden entry
            // leaves it as it was.
            Rect const area = x.geometry(*prompt);
            std::string const before = session->file("prompt-before.png"), after = session->file("prompt-after.png");
            regionShot(area, before);
            bool const settled = waitUntil(
                [&] {
                    regionShot(area, after);
                    bool const same = differingPixels(before, after) == 0;
                    if (!same) std::rename(after.c_str(), before.c_str());
                    return same;
                },
                Millis(10000), Millis(300));
            ASSERT_TRUE(settled) << "the prompt window never stopped changing";
            x.type(c.typed);
            if (c.echoed) {
                EXPECT_TRUE(waitUntil(
                    [&] {
                        regionShot(area, after);
                        return differingPixels(before, after) > 50;
                    },
                    Millis(5000), Millis(200)))
                    << "the typed letters never showed in the window";
            } else {
                std::this_thread::sleep_for(Millis(1000));
                regionShot(area, after);
                EXPECT_EQ(differingPixels(before, after), 0) << "the window changed while the password was typed: "
                                                              << after;
            }
            x.keys(c.keys);
        });
    ASSERT_TRUE(shown.shown);
    ASSERT_TRUE(promptShown);
    EXPECT_EQ(shown.report.value("backend"), "basicinput") << shown.report.describe();
    EXPECT_EQ(shown.report.value("marker"), "0") << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), c.expected) << shown.report.describe();
    std::cerr << "screenshot: " << promptShot << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Real, XtermInput,
    ::testing::Values(XtermCase{"text", kDefault, kTyped, {"Return"}, kTyped, true},
                      XtermCase{"password", "NULL", kPassword, {"Return"}, kPassword, false},
                      XtermCase{"escape", kDefault, "abc", {"Escape", "Return"}, "(null)", true}),
    [](auto const &info) { return info.param.name; });

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A started input box, cancelled while the real zenity shows it: its window
// goes, and the handle answers GULVEX_CANCELLED.
TEST_F(E2eTest, CancelledHandleClosesTheRealWindow) {
    Programs const programs{"zenity"};
    std::string const cancelNow = session->file("cancel-now");
    Call call(*session, {"cancelInputBox", "E2E Cancel", kMessage, kDefault, cancelNow},
              {{{"PATH", programs.path()}}, {}, false});
    ASSERT_TRUE(x.waitWindow("E2E Cancel", Millis(20000), [&] { return !call.running(); })) << call.report().describe();
    testkit::writeFile(cancelNow, "");
    CallReport const report = call.finish();
    EXPECT_EQ(report.value("readyBeforeCancel"), "0") << report.describe();
    EXPECT_EQ(report.value("result"), std::to_string(GULVEX_CANCELLED)) << report.describe();
    EXPECT_EQ(report.value("text"), "(null)") << report.describe();
    EXPECT_TRUE(x.waitGone("E2E Cancel")) << "the window is still there";
}

}  // namespace
}  // namespace e2e
