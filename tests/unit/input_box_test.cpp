// The input box through stand-in programs on a restricted PATH: every row of
// the backend order, what each program received, what came back.
#include "core/call.hpp"
#include "core/tempfiles.hpp"
#include "gulvex.h"
#include "support/fakes.hpp"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using testkit::orNull;
using testkit::Reply;
using testkit::StandIns;

namespace {

using Env = std::map<std::string, std::optional<std::string>>;
using Args = std::vector<std::string>;

// The python3 row puts this directory on PYTHONPATH, so a real interpreter runs the command while
// the fake tkinter found here logs what the dialog was asked for.
std::string const kFakeTk = std::string(GULVEX_SOURCE_DIR) + "/tests/support/faketk";

// One surviving file is enough for true. The callers ask right after a dialog call has returned,
// when a typed answer, possibly a password, must no longer be on disk.
bool answerFilesLeft() { return testkit::fileExists(gvx::answerFile()) || testkit::fileExists(gvx::answerFile0()); }

// The stand-in osascript answers the version probe with $OSVER.
void addOsascript(StandIns &s, std::string const &out) {
    s.add("osascript", {Reply{out, 0, "", "",
                              "[ \"$2\" = 'set osver to system version of (system info)' ] && { echo \"$OSVER\"; exit 0; }"}});
}

void linkPython3(StandIns &s) {
    ::symlink("/usr/bin/python3", (s.root() + "/bin/python3").c_str());
}

struct Backend {
    char const *word;
    bool marker;
    std::function<void(StandIns &, Env &)> setup;
    char const *program;   // whose calls are checked ("" for python3: the fake tkinter's log)
    Args text, password;   // what it received for ("T", "M", "D") and ("T", "M", NULL)
    bool onTerminal = false;
};

// The script makes the answer flag itself: on Ok it puts 1 before the text, and error -128, which
// AppleScript raises on Cancel, gives a bare 0.
Args const kAppleText = {"-e", "try", "-e", "display dialog \"M\" default answer \"D\" with title \"T\" with icon note",
                         "-e", "\"1\" & text returned of result", "-e", "on error number -128", "-e", "0", "-e", "end try"};

// The tell block has to enclose the whole try block, so its opening goes before the first argument
// and its end after the last. The copy leaves kAppleText untouched for the row without a tell
// block.
Args withTell(Args a) {
    a.insert(a.begin(), {"-e", "tell application \"System Events\"", "-e", "Activate"});
    a.insert(a.end(), {"-e", "end tell"});
    return a;
}

// Finds the dialog line by its prefix, not its position, so it serves both the plain arguments and
// those from withTell, where the line stands four places later.
Args applePassword(Args a) {
    for (std::string &s : a)
        if (s.rfind("display dialog", 0) == 0)
            s = "display dialog \"M\" default answer \"\" hidden answer true with title \"T\" with icon note";
    return a;
}

std::vector<Backend> backends() {
    auto x = [](Env &e) { e["DISPLAY"] = ":99"; };
    // The first reply is given only to a call with --version, and the dialog call falls through to
    // the second. The inner lambda captures `tool` by value because it runs after this one has
    // returned.
    auto zenityLike = [](char const *tool) {
        return Backend{tool, true, [tool](StandIns &s, Env &e) {
                           s.add(tool, {Reply{"3.44.0\n", 0, "", "--version"}, Reply{"typed\n"}});
                           e["DISPLAY"] = ":99";
                       },
                       tool, {"--entry", "--title=T", "--text=M", "--entry-text=D"}, {"--entry", "--title=T", "--text=M", "--hide-text"}};
    };
    Args const gx = {"-buttons", "Ok:2,Cancel:0", "-center", "M", "-title", "T", "-entrytext", "D"};
    Args gxPassword = gx;
    gxPassword.back() = "";
    return {
        {"applescript", true, [](StandIns &s, Env &e) { addOsascript(s, "1typed\n"), e["GVX_TEST_SYSNAME"] = "Darwin", e["OSVER"] = "10.15"; },
         "osascript", kAppleText, applePassword(kAppleText)},
        {"applescript", true, [](StandIns &s, Env &e) { addOsascript(s, "1typed\n"), e["GVX_TEST_SYSNAME"] = "Darwin", e["OSVER"] = "10.8.5"; },
         "osascript", withTell(kAppleText), applePassword(withTell(kAppleText))},
        {"kdialog", true, [x](StandIns &s, Env &e) { s.add("kdialog", {Reply{"typed\n"}}), x(e); }, "kdialog",
         {"--inputbox", "M", "D", "--title", "T"}, {"--password", "M", "", "--title", "T"}},
        zenityLike("zenity"),
        zenityLike("matedialog"),
        zenityLike("qarma"),
        {"yad", true, [x](StandIns &s, Env &e) { s.add("yad", {Reply{"typed\n"}}), x(e); }, "yad",
         {"--entry", "--title=T", "--text=M", "--entry-text=D"}, {"--entry", "--title=T", "--text=M", "--hide-text"}},
        {"gxmessage", true, [x](StandIns &s, Env &e) { s.add("gxmessage", {Reply{"typed\n", 2}}), x(e); }, "gxmessage", gx, gxPassword},
        {"gmessage", true, [x](StandIns &s, Env &e) { s.add("gmessage", {Reply{"typed\n", 2}}), x(e); }, "gmessage", gx, gxPassword},
        {"gdialog", true, [x](StandIns &s, Env &e) { s.add("gdialog", {Reply{"", 0, "typed"}}), x(e); }, "gdialog",
         {"--title", "T", "--inputbox", "M", "10", "60", "D"}, {"--title", "T", "--inputbox", "M", "10", "60"}},
        {"xdialog", true, [x](StandIns &s, Env &e) { s.add("Xdialog", {Reply{"", 0, "typed"}}), x(e); }, "Xdialog",
         {"--title", "T", "--inputbox", "M", "10", "60", "D"}, {"--title", "T", "--passwordbox", "M", "10", "60"}},
        {"python3-tkinter", true,
         [x](StandIns &s, Env &e) {
             // The log holds one entry per keyword, name and value separated by byte 31. The
             // expected literal is split before D because D is a hex digit and would otherwise be
             // taken into the \x escape.
             linkPython3(s), x(e);
             e["PYTHONPATH"] = kFakeTk, e["FAKE_TK_LOG"] = s.file("tk.log"), e["FAKE_TK_ANSWER"] = "typed";
         },
         "", {"initialvalue\x1f" "D", "prompt\x1fM", "title\x1fT"}, {"prompt\x1fM", "show\x1f*", "title\x1fT"}},
        {"python2-tkinter", true,
         [x](StandIns &s, Env &e) {
             // $3 is the script after -S and -c. Only a script that asks for a string prints
             // 1typed; other calls of python2 succeed and print nothing.
             s.add("python2", {Reply{"", 0, "", "", "case \"$3\" in *askstring*) echo 1typed; exit 0;; esac"}}), x(e);
         },
         "python2",
         {"-S", "-c", "import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import Tkinter,tkSimpleDialog;root=Tkinter.Tk();root.withdraw();res=tkSimpleDialog.askstring("
                      "title='T',prompt='M',initialvalue='D',);\nif res is None :\n\tprint 0\nelse :\n\tprint '1'+res\n"},
         {"-S", "-c", "import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import Tkinter,tkSimpleDialog;root=Tkinter.Tk();root.withdraw();res=tkSimpleDialog.askstring("
                      "title='T',prompt='M',show='*');\nif res is None :\n\tprint 0\nelse :\n\tprint '1'+res\n"}},
        {"dialog", false,
         [](StandIns &s, Env &e) {
             s.add("dialog", {Reply{"Version: 1.3-20230209\n", 0, "", "--version"}, Reply{"", 0, "typed"}});
             // The test body looks for this entry and turns curses dialogs on before its first
             // call.
             e["GVX_CURSES"] = "1";
         },
         "dialog", {"--title", "T", "--backtitle", "tab: move focus", "--no-collapse", "--inputbox", "M", "10", "60", "D"},
         {"--title", "T", "--backtitle", "tab: move focus (sometimes nothing, no blink nor star, is shown in text field)",
          "--no-collapse", "--insecure", "--passwordbox", "M", "10", "60"},
         true},
        {"whiptail", false,
         [](StandIns &s, Env &e) { s.add("whiptail", {Reply{"", 0, "typed"}}), e["GVX_CURSES"] = "1"; },
         "whiptail", {"--title", "T", "--backtitle", "tab: move focus", "--inputbox", "M", "10", "60", "D"},
         {"--title", "T", "--backtitle", "tab: move focus (sometimes nothing, no blink nor star, is shown in text field)",
          "--passwordbox", "M", "10", "60"},
         true},
    };
}

}  // namespace

TEST(InputBox, EveryBackendRowTextAndPasswordMode) {
    for (Backend const &b : backends()) {
        StandIns s;
        Env env;
        b.setup(s, env);
        env["PATH"] = s.path();
        auto body = [&] {
            if (env.count("GVX_CURSES")) gulvex_allowCursesDialogs = 1;
            std::string r;
            char *q = gulvex_inputBox("gulvex_query", nullptr, nullptr);
            // The query's return value has three outcomes, and the marker is told from other text
            // by its pointer, not its content.
            r += std::string(gulvex_response) + (q == GULVEX_QUERY_MARKER ? "+marker" : q ? "+text" : "+null");
            r += "|" + orNull(gulvex_inputBox("T", "M", "D"));
            r += answerFilesLeft() ? "+left" : "";
            r += "|" + orNull(gulvex_inputBox("T", "M", nullptr));
            r += answerFilesLeft() ? "+left" : "";
            // The all-null call hands back the raw buffer: flag and answer.
            r += "|" + orNull(gulvex_inputBox(nullptr, nullptr, nullptr));
            return r;
        };
        testkit::Outcome out = b.onTerminal ? testkit::runOnTerminal({env}, body, [](testkit::Terminal &) {})
                                            : testkit::runScenario({env}, body);
        std::string const word = b.word;
        // For zenity this is "zenity+marker|typed|typed|1typed", for dialog
        // "dialog+null|typed|typed|1typed". A "+left" after either answer would break the match,
        // so this also checks the cleanup.
        EXPECT_EQ(out.value, word + (b.marker ? "+marker" : "+null") + "|typed|typed|1typed") << word << out.output << " exit " << out.exitCode;
        std::vector<Args> received;
        if (*b.program) {
            for (auto const &c : s.callsOf(b.program)) received.push_back(c.args);
        } else {
            received = testkit::fakeEntries(s.file("tk.log"));
        }
        ASSERT_GE(received.size(), 2u) << word;
        // Probes such as --version may come first, so the two boxes are counted from the end:
        // text, then password. The query and the all-null call must run no program after them.
        EXPECT_EQ(received[received.size() - 2], b.text) << word;
        EXPECT_EQ(received.back(), b.password) << word;
    }
}

// The answer flag and the last line, through a stand-in osascript that
// prints what a test gives it.  Every row prints its flag and the answer as
// one line, so several lines are an answer holding a line break (the real
// zenity prints a pasted "x<break>1234" just so): refused, never its last
// line ("234").
TEST(InputBox, AnswerFlagAndLastLine) {
    struct Case {
        std::string printed;
        // A null pointer here stands for 1022 times x, the longest answer that is kept: with the
        // flag before it and the NUL after it, that makes 1024 bytes.
        char const *expected;
    } const cases[] = {
        {"1first\n1second\n", "(null)"},
        {"1x\n1234\n", "(null)"},
        {"1typed\n\n", "(null)"},
        {"1\n", ""},
        {"1", ""},
        {"0typed\n", "(null)"},
        {"", "(null)"},
        {"typed\n", "(null)"},
        {"1" + std::string(1022, 'x') + "\n", nullptr},  // fills the buffer exactly: kept
        {"1" + std::string(1023, 'x') + "\n", "(null)"},  // one byte too long: refused, never cut
        {"1" + std::string(5000, 'x') + "\n", "(null)"},
        {"1" + std::string(5000, 'x') + "\n1short\n", "(null)"},
    };
    for (Case const &c : cases) {
        StandIns s;
        addOsascript(s, c.printed);
        // The value is the answer, a bar and then the raw buffer, so a refusal can be told from
        // what it left behind.
        auto out = testkit::runScenario({{{"PATH", s.path()}, {"GVX_TEST_SYSNAME", "Darwin"}, {"OSVER", "10.15"}}}, [] {
            std::string r = orNull(gulvex_inputBox("T", "M", "D"));
            return r + "|" + gulvex_inputBox(nullptr, nullptr, nullptr);
        });
        std::string const expected = c.expected ? c.expected : std::string(1022, 'x');
        EXPECT_EQ(out.value.substr(0, out.value.find('|')), expected) << c.printed.substr(0, 40);
        // The size picks out the refused long lines; the kept one of 1022 characters has another
        // expected value. Short refusals are left out because a cancelled answer can stay in the
        // buffer behind its flag 0.
        if (expected == "(null)" && c.printed.size() > 1000) {
            EXPECT_EQ(out.value, "(null)|") << "a refused line leaves the buffer empty";
        }
    }
}

TEST(InputBox, QuoteGuardAndQueryRunsNothing) {
    StandIns s;
    s.add("kdialog", {Reply{"typed\n"}});
    auto out = testkit::runScenario({{{"PATH", s.path()}, {"DISPLAY", ":99"}}}, [] {
        // Each argument carries a different quote character, so the guard is tried with all three,
        // and each field has to be replaced by its own text.
        std::string r = orNull(gulvex_inputBox("say \"T\"", "it's", "`D`"));
        char *q = gulvex_inputBox("gulvex_query", "M", "D");
        return r + "|" + gulvex_response + (q == GULVEX_QUERY_MARKER ? "+marker" : "");
    });
    EXPECT_EQ(out.value, "typed|kdialog+marker");
    auto calls = s.callsOf("kdialog");
    ASSERT_FALSE(calls.empty());
    // Two calls were made but only one may open a box. Counting --inputbox calls leaves out any
    // other use of kdialog, such as a probe.
    std::size_t boxes = 0;
    for (auto const &c : calls) boxes += !c.args.empty() && c.args[0] == "--inputbox";
    EXPECT_EQ(boxes, 1u) << "the query ran no box";
    for (auto const &c : calls) {
        if (c.args.empty() || c.args[0] != "--inputbox") continue;
        EXPECT_EQ(c.args, (Args{"--inputbox", "INVALID MESSAGE WITH QUOTES",
                                    "INVALID DEFAULT_INPUT WITH QUOTES: use the GRAVE ACCENT \\x60 instead.", "--title",
                                    "INVALID TITLE WITH QUOTES"}));
    }
}

TEST(InputBox, CancelledOrUnstartedGivesNull) {
    StandIns s;
    // Exit status 1 means cancel even though text was printed: the caller gets null, and the raw
    // buffer reads 0typed.
    s.add("zenity", {Reply{"3.44.0\n", 0, "", "--version"}, Reply{"typed\n", 1}});
    s.add("xprop", {Reply{"_NET_ACTIVE_WINDOW(WINDOW)\t0x1a00004\n"}});
    auto out = testkit::runScenario({{{"PATH", s.path()}, {"DISPLAY", ":99"}}}, [] {
        return orNull(gulvex_inputBox("T", "M", "")) + "|" + gulvex_inputBox(nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(out.value, "(null)|0typed");
    // zenity 3.44 with a window id on xprop's line gets it attached.
    EXPECT_EQ(s.callsOf("zenity").back().args,
              (Args{"--attach=0x1a00004", "--entry", "--title=T", "--text=M", "--entry-text="}));
}
