// The input box's console rows: the prompt on the process's own terminal,
// the prompt in a new terminal window, the nothing-usable case and its
// warning; and the answer files, which are wiped and never written through.
#include "core/call.hpp"
#include "core/tempfiles.hpp"
#include "gulvex.h"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using testkit::orNull;
using testkit::Reply;
using testkit::StandIns;

namespace {

using Args = std::vector<std::string>;

std::size_t countOf(std::string const &text, std::string const &part) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
    return n;
}

// The warning is shown by the message box, whichever backend it picks: its
// title is on standard output or in the command line of a stand-in.
std::size_t warningsShown(testkit::Outcome const &out, StandIns const &s) {
    std::size_t n = countOf(out.output, gvx::kConsoleWarningTitle);
    for (auto const &c : s.calls()) n += countOf(c.joined(), gvx::kConsoleWarningTitle);
    return n;
}

bool echoOn() {
    struct termios t {};
    return ::tcgetattr(0, &t) == 0 && (t.c_lflag & ECHO);
}

}  // namespace

TEST(InputOwnTerminal, PromptsReadsAndRestoresEcho) {
    struct Case {
        char const *name;
        bool password;
        std::string typed;  // empty: end of input
        char const *expected;
    } const cases[] = {
        {"password", true, "s3cret\n", "s3cret"},
        {"text", false, "hello there\n", "hello there"},
        {"empty line then word", false, "\nworld\n", "world"},
        {"two empty lines", false, "\n\n", ""},
        {"escape", false, "ab\x1b" "cd\n", "(null)"},
        {"escape in password", true, "\x1b\n", "(null)"},
        // A NUL would cut the answer short: the line is refused instead.
        {"NUL", false, std::string("ab\0cd\n", 6), "(null)"},
        {"NUL in password", true, std::string("s3\0cret\n", 8), "(null)"},
        {"end of input", true, "", "(null)"},
        {"end of input after an empty line", false, "\n", "(null)"},
    };
    for (Case const &c : cases) {
        StandIns s;
        auto out = testkit::runOnTerminal(
            {{{"PATH", s.path()}, {"DISPLAY", std::nullopt}}},
            [&] {
                gvx::consoleWarningShown = 1;
                std::atomic<bool> done{false}, sawEchoOff{false};
                std::thread sampler([&] {
                    while (!done) {
                        if (!echoOn()) sawEchoOff = true;
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    }
                });
                char const *answer = gulvex_inputBox("Title", "Message", c.password ? nullptr : "D");
                done = true;
                sampler.join();
                return orNull(answer) + "|" + (sawEchoOff ? "off" : "on") + "|" + (echoOn() ? "on" : "off");
            },
            [&](testkit::Terminal &t) {
                ASSERT_TRUE(t.waitFor("(esc+enter to cancel): "));
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (c.typed.empty() || c.typed == "\n") {
                    t.type(c.typed);
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    t.endOfInput();
                } else {
                    t.type(c.typed);
                }
            });
        std::string const echoDuring = c.password ? "off" : "on";
        EXPECT_EQ(out.value, std::string(c.expected) + "|" + echoDuring + "|on") << c.name;
        EXPECT_NE(out.output.find("\r\nTitle\r\n\r\nMessage\r\n(esc+enter to cancel): "), std::string::npos) << c.name;
        if (c.password) {
            EXPECT_EQ(out.output.find("s3cret"), std::string::npos) << "the password was echoed";
        } else if (c.typed == "hello there\n") {
            EXPECT_NE(out.output.find("hello there"), std::string::npos);
        }
    }
}

TEST(InputOwnTerminal, TooLongLineIsRefused) {
    StandIns s;
    auto out = testkit::runOnTerminal(
        {{{"PATH", s.path()}, {"DISPLAY", std::nullopt}}},
        [] {
            gvx::consoleWarningShown = 1;
            std::string r = orNull(gulvex_inputBox("T", "M", "D"));
            char const *second = gulvex_inputBox("T", "M", "D");
            return r + "|" + std::to_string(second ? std::string(second).size() : 0);
        },
        [](testkit::Terminal &t) {
            ASSERT_TRUE(t.waitFor("(esc+enter to cancel): "));
            t.type(std::string(3000, 'x') + "\n" + std::string(1023, 'y') + "\n");
        });
    EXPECT_EQ(out.value, "(null)|1023");
}

// The prompt in a terminal window: a stand-in xterm runs the bash script
// it is given with the scripted input of the case, its output kept in a
// file.
TEST(InputTerminalWindow, RunsTheScriptAndReadsItsAnswer) {
    struct Case {
        char const *name;
        bool password;
        bool forceConsole;
        std::string typed;
        char const *expected;
    } const cases[] = {
        {"text", false, false, "hello *  there\\n\n", "hello *  there\\n"},
        {"password", true, false, "pw\n", "pw"},
        {"blanks at both ends", true, false, "  hunter2  \n", "  hunter2  "},
        {"escape and enter", false, false, "\x1b\n", "(null)"},
        {"end of input", false, false, "", "(null)"},
        {"non-ASCII", false, false, "\xc3\xa9t\xc3\xa9\n", "\xc3\xa9t\xc3\xa9"},
        {"console forced", false, true, "ok\n", "ok"},
    };
    for (Case const &c : cases) {
        StandIns s;
        s.real("bash");
        testkit::writeFile(s.file("typed"), c.typed);
        s.add("xterm", {Reply{"", 0, "", "",
                              "while [ $# -gt 0 ] && [ \"$1\" != -c ]; do shift; done; shift; bash -c \"$1\" <'" +
                                  s.file("typed") + "' >>'" + s.file("screen") + "' 2>&1; exit 0"}});
        // The window opens on the display; no graphic program is installed.
        auto out = testkit::runScenario({{{"PATH", s.path()}, {"DISPLAY", ":99"}}}, [&] {
            gulvex_forceConsole = c.forceConsole;
            std::string const before = gvx::consoleWarningShown ? "shown" : "not";
            std::string r = orNull(gulvex_inputBox("The title", "The message", c.password ? nullptr : "D"));
            bool const left = testkit::fileExists(gvx::answerFile()) || testkit::fileExists(gvx::answerFile0());
            return r + (left ? "+left" : "") + "|" + before;
        });
        EXPECT_EQ(out.value, std::string(c.expected) + "|not") << c.name;
        EXPECT_EQ(warningsShown(out, s), c.forceConsole ? 0u : 1u) << c.name;
        auto calls = s.callsOf("xterm");
        ASSERT_FALSE(calls.empty());
        Args const &args = calls.back().args;
        ASSERT_GE(args.size(), 10u);
        EXPECT_EQ(Args(args.begin(), args.begin() + 9),
                  (Args{"-fa", "DejaVu Sans Mono", "-fs", "10", "-title", "morlank", "-e", "bash", "-c"}));
        EXPECT_EQ(args[9].find("read -r -s ") != std::string::npos, c.password) << c.name;
        std::string const screen = testkit::readFile(s.file("screen"));
        EXPECT_EQ(screen.find("The title\n\n") != std::string::npos, !c.forceConsole) << c.name << screen;
        EXPECT_NE(screen.find("The message\n"), std::string::npos) << c.name;
    }
}

// The scripts in a new window create their answer files exclusively: a link
// that stands at an answer path once the script runs (planted by the
// emulator here) is never written through, neither by the input prompt nor
// by the message box.
TEST(InputTerminalWindow, AnswerFilesAreCreatedExclusively) {
    for (bool const box : {false, true}) {
        SCOPED_TRACE(box ? "message box" : "input box");
        StandIns s;
        s.real("bash");
        testkit::writeFile(s.file("typed"), "y\n");
        testkit::writeFile(s.file("victim"), "mine");
        s.add("xterm", {Reply{"", 0, "", "",
                              "while [ $# -gt 0 ] && [ \"$1\" != -c ]; do shift; done; shift; "
                              "f=$(printf %s \"$1\" | grep -o '/[^ ;>]*/gulvex.txt' | head -n 1); /bin/ln -s '" +
                                  s.file("victim") + "' \"$f\" && echo planted >'" + s.file("planted") +
                                  "'; bash -c \"$1\" <'" + s.file("typed") +
                                  "' >/dev/null 2>&1; exit 0"}});
        auto out = testkit::runScenario({{{"PATH", s.path()}, {"DISPLAY", ":99"}}}, [box] {
            if (box) return std::to_string(gulvex_messageBox("T", "M", "yesno", "question", 1));
            return orNull(gulvex_inputBox("T", "M", "D"));
        });
        EXPECT_EQ(out.value, box ? "0" : "(null)");
        EXPECT_EQ(testkit::readFile(s.file("victim")), "mine");
        EXPECT_EQ(testkit::readFile(s.file("planted")), "planted\n");
    }
}

// Without a display and without a terminal nobody can be asked: the
// input box and the message box answer their failure value at once, print
// nothing on standard output (neither the warning nor a prompt), read
// nothing and open no terminal window (no display for it).  A query is
// answered with no_solution before and after.
TEST(InputNothingUsable, AnswersAtOnceWithoutATerminal) {
    for (bool forced : {false, true}) {
        StandIns s;
        s.add("xterm").real("bash");
        auto out = testkit::runScenario({{{"PATH", s.path()}, {"DISPLAY", std::nullopt}}, false, "\ntyped\ny\n"}, [&] {
            gulvex_forceConsole = forced;
            char *q = gulvex_inputBox("gulvex_query", nullptr, nullptr);
            std::string r = std::string(gulvex_response) + (q ? "+set" : "+null");
            r += "|" + orNull(gulvex_inputBox("T", "M", "D"));
            r += "|" + orNull(gulvex_inputBox("T", "M", "D"));
            q = gulvex_inputBox("gulvex_query", nullptr, nullptr);
            r += "|" + std::string(gulvex_response) + (q ? "+set" : "+null");
            return r + "|" + std::to_string(gulvex_messageBox("T", "M", "yesno", "question", 1));
        });
        EXPECT_EQ(out.value, "no_solution+null|(null)|(null)|no_solution+null|0") << forced;
        EXPECT_EQ(out.output, "") << forced;
        EXPECT_TRUE(s.callsOf("xterm").empty()) << forced;
    }
}

// Standard output away from the terminal (a pipe the caller reads), the
// terminal still there: the prompts and the warning go to the terminal,
// the answers are read from it, and standard output stays empty.
TEST(InputOwnTerminal, PromptsOnTheControllingTerminalWhenStandardOutputIsNot) {
    StandIns s;
    std::string const captured = s.file("stdout");
    auto out = testkit::runOnTerminal(
        {{{"PATH", s.path()}, {"DISPLAY", std::nullopt}}},
        [&] {
            int const fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::close(fd);
            std::string r = orNull(gulvex_inputBox("T", "Your name?", ""));
            r += "|" + std::to_string(gulvex_messageBox("T", "Go on?", "yesno", "question", 1));
            return r + "|" + orNull(gulvex_inputBox("T", "Password?", nullptr));
        },
        [](testkit::Terminal &t) {
            ASSERT_TRUE(t.waitFor("press enter to continue ")) << t.screen();  // the warning, once
            t.type("\n");
            ASSERT_TRUE(t.waitFor("Your name?"));
            t.type("Ann\n");
            ASSERT_TRUE(t.waitFor("y/n: "));
            t.type("y");
            ASSERT_TRUE(t.waitFor("Password?"));
            t.type("s3cret\n");
        });
    EXPECT_EQ(out.value, "Ann|1|s3cret");
    EXPECT_EQ(testkit::readFile(captured), "");
    EXPECT_NE(out.output.find(gvx::kConsoleWarningTitle), std::string::npos);
    EXPECT_EQ(out.output.find("s3cret"), std::string::npos) << "the password is not echoed";
}

TEST(InputAnswerFiles, WipedBeforeRemovalAndNeverThroughALink) {
    StandIns s;
    // A second hard link shows what the removed file held at the end.
    std::string const file = s.file("answer.txt"), witness = s.file("witness.txt");
    testkit::writeFile(file, "my password\n");
    ASSERT_EQ(::link(file.c_str(), witness.c_str()), 0);
    gvx::wipeAndRemove(file);
    EXPECT_FALSE(testkit::fileExists(file));
    EXPECT_EQ(testkit::readFile(witness), std::string(12, 'A'));

    std::string const victim = s.file("victim.txt"), link = s.file("link.txt");
    testkit::writeFile(victim, "keep me");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    gvx::wipeAndRemove(link);
    EXPECT_FALSE(testkit::fileExists(link));
    EXPECT_EQ(testkit::readFile(victim), "keep me");
    gvx::wipeAndRemove(s.file("missing"));  // nothing to do
}

// Links planted at both answer paths before a gdialog call: the box's
// error stream and the wipe go to files of their own.
TEST(InputAnswerFiles, PlantedLinksAreNotWrittenThrough) {
    StandIns s;
    s.add("gdialog", {Reply{"", 0, "typed"}});
    std::string const victim = s.file("victim.txt");
    testkit::writeFile(victim, "keep me");
    auto out = testkit::runScenario({{{"PATH", s.path()}, {"DISPLAY", ":99"}}}, [&] {
        if (::symlink(victim.c_str(), gvx::answerFile().c_str()) || ::symlink(victim.c_str(), gvx::answerFile0().c_str()))
            return std::string("no link");
        std::string r = orNull(gulvex_inputBox("T", "M", "D"));
        return r + (testkit::fileExists(gvx::answerFile()) || testkit::fileExists(gvx::answerFile0()) ? "+left" : "");
    });
    EXPECT_EQ(out.value, "typed");
    EXPECT_EQ(testkit::readFile(victim), "keep me");
}

// A query shows nothing and waits for nothing, whichever dialog asks it:
// neither with only xmessage on a display (the input box's warning would
// be an xmessage window) nor with no display and no terminal (the warning
// would be printed and wait for Enter).
TEST(QueryShowsNothing, EveryDialogWithNothingToShowIt) {
    struct Place {
        char const *name;
        bool xmessage;
    } const places[] = {{"xmessage only", true}, {"no display, no terminal", false}};
    for (Place const &place : places) {
        StandIns s;
        s.add("xmessage");
        testkit::Scenario scenario{{{"PATH", s.path()}, {"DISPLAY", std::nullopt}}, false, "\n"};
        if (place.xmessage) scenario.env["DISPLAY"] = ":99";
        else scenario.env["PATH"] = StandIns().path();
        auto out = testkit::runScenario(scenario, [&] {
            char const *q = "gulvex_query";
            char const *patterns[] = {"*.txt"};
            unsigned char const grey[3] = {128, 128, 128};
            std::string r;
            auto word = [&] { r += std::string(gulvex_response) + " "; };
            gulvex_inputBox(q, "M", "D"), word();
            gulvex_inputBox(q, "M", nullptr), word();
            gulvex_messageBox(q, "M", "okcancel", "info", 1), word();
            gulvex_openFileDialog(q, "", 1, patterns, "Text", 1), word();
            gulvex_saveFileDialog(q, "", 1, patterns, "Text"), word();
            gulvex_selectFolderDialog(q, ""), word();
            gulvex_colorChooser(q, "#ff0000", grey, nullptr), word();
            gulvex_notifyPopup(q, "M", "info"), word();
            // What is left of the input shows that nothing read it.
            return r + "|" + std::to_string(std::getchar());
        });
        EXPECT_EQ(out.output, "") << place.name;
        EXPECT_EQ(s.calls().size(), 0u) << place.name;
        EXPECT_EQ(out.value.substr(out.value.find('|')), "|" + std::to_string('\n')) << place.name << " " << out.value;
        EXPECT_EQ(out.value.substr(0, 12), "no_solution ") << place.name << " " << out.value;
    }
}

// A caller that tells the user in its own words turns the warning off: no
// warning in any of its places, and nothing typed ahead of the prompt is
// taken by a "press enter" the user never saw.
TEST(ConsoleWarning, TurnedOffByItsSetting) {
    StandIns s;
    auto out = testkit::runOnTerminal(
        {{{"PATH", s.path()}, {"DISPLAY", std::nullopt}}},
        [&] {
            std::string r = std::to_string(gulvex_setGlobalInt("gulvex_consoleWarning", 0));
            r += std::to_string(gulvex_getGlobalInt("gulvex_consoleWarning"));
            return r + "|" + orNull(gulvex_inputBox("T", "Your name?", ""));
        },
        [](testkit::Terminal &t) { t.type("alice\n"); });
    EXPECT_EQ(out.value, "00|alice") << out.output;
    EXPECT_EQ(out.output.find(gvx::kConsoleWarningTitle), std::string::npos) << out.output;

    // Nothing usable at all: no warning either, and still null at once.
    auto none = testkit::runScenario({{{"PATH", s.path()}, {"DISPLAY", std::nullopt}}}, [] {
        gulvex_setGlobalInt("gulvex_consoleWarning", 0);
        return orNull(gulvex_inputBox("T", "M", "")) + "|" + std::to_string(gvx::consoleWarningShown);
    });
    EXPECT_EQ(none.value, "(null)|0") << none.output;
    EXPECT_EQ(none.output.find(gvx::kConsoleWarningTitle), std::string::npos) << none.output;
}
