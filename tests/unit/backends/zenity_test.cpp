// The zenity family's builders, checked through the arguments zenity,
// matedialog and qarma receive from /bin/sh (a stand-in records them), and
// how each program's options follow the installed zenity's version.
#include "backends/window_attach.hpp"
#include "backends/zenity.hpp"
#include "gulvex.h"
#include "support/scenario.hpp"
#include "texts.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace gvx;
using testkit::argvOf;
using testkit::Reply;
using testkit::runScenario;
using testkit::StandIns;
using Args = std::vector<std::string>;

namespace {

constexpr char const *kActiveWindow = "_NET_ACTIVE_WINDOW(WINDOW)\t0x1a00007\n";

ZenityFacts zenity(ZenityProgram program = ZenityProgram::Zenity, bool attach = false, bool silent = true) {
    ZenityFacts facts;
    facts.program = program;
    facts.attach = attach;
    facts.silent = silent;
    return facts;
}

using backendtest::box;

using backendtest::texts;

// The arguments `program` received, with xprop naming an active window.
Args argvWithAWindow(std::string const &command, std::string const &program) {
    StandIns s;
    s.add(program).add("xprop", {{kActiveWindow}});
    return argvOf(s, command, program);
}

}  // namespace

// The exact line is the point here: it documents the command of the
// three-button box, a headerless list whose answer the shell reads.
TEST(ZenityBuilders, GoldenLineOfTheThreeButtonBox) {
    ZenityFacts facts = zenity();
    facts.iconName = true;
    EXPECT_EQ(zenityBox(box("yesnocancel", "T", "M", "error"), facts),
              "unset ZENITY_OK ZENITY_CANCEL ZENITY_ESC ZENITY_ERROR ZENITY_EXTRA ZENITY_TIMEOUT DIALOG_OK DIALOG_CANCEL "
              "DIALOG_ESC DIALOG_ERROR DIALOG_EXTRA DIALOG_TIMEOUT;"
              "szAnswer=$(zenity --list --column \"\" --hide-header \"Yes\" \"No\" --title=\"T\" --text=\"M\" "
              "--icon-name=dialog-error 2>&4 );x=$?;if [ $x = 0 ] && [ \"$szAnswer\" = Yes ];then echo 1;"
              "elif [ $x = 0 ] && [ \"$szAnswer\" = No ];then echo 2;else echo 0;fi;exit $x");
}

TEST(ZenityBuilders, MessageBoxArgv) {
    struct Case {
        Box b;
        bool iconName, four;
        Args argv;
    } const cases[] = {
        {box("yesnocancel", "T", "M", "error"), true, false,
         {"--list", "--column", "", "--hide-header", "Yes", "No", "--title=T", "--text=M", "--icon-name=dialog-error"}},
        {box(nullptr, "", "", "warning"), false, false, {"--warning", "--title=", "--no-wrap", "--text="}},
        {box("okcancel", "T", "M", "bogus"), true, true,
         {"--question", "--ok-label=Ok", "--cancel-label=Cancel", "--title=T", "--no-wrap", "--text=M",
          "--icon=dialog-information"}},
        {box("yesno", "T", "a & <b>", "question"), false, false,
         {"--question", "--title=T", "--no-wrap", "--text=a &amp; &lt;b&gt;"}},
    };
    for (Case const &c : cases) {
        ZenityFacts facts = zenity();
        facts.iconName = c.iconName;
        facts.four = c.four;
        EXPECT_EQ(argvOf(zenityBox(c.b, facts), "zenity"), c.argv) << c.b.message;
    }
}

// What the shell prints for each ending of zenity: the answer the message
// box reads.  Only a chosen row of the three-button list is an answer.
TEST(ZenityBuilders, MessageBoxAnswerTails) {
    struct Case {
        char const *type;
        Reply reply;
        char const *printed;
    } const cases[] = {
        {"yesnocancel", {"Yes\n", 0}, "1\n"}, {"yesnocancel", {"No\n", 0}, "2\n"},
        {"yesnocancel", {"", 1}, "0\n"},      {"yesnocancel", {"", 0}, "0\n"},  // Ok with no row chosen
        {"yesnocancel", {"No\n", 1}, "0\n"},  {"yesno", {"", 0}, "1\n"},
        {"yesno", {"", 1}, "0\n"},            {"ok", {"", 5}, "0\n"},
    };
    for (Case const &c : cases) {
        StandIns s;
        s.add("zenity", {c.reply});
        EXPECT_EQ(s.runShell(zenityBox(box(c.type, "T", "M", "info"), zenity())).out, c.printed)
            << c.type << " " << c.reply.status << " " << c.reply.out;
    }
}

// zenity's warnings are dropped while the caller asked for silence.
TEST(ZenityBuilders, SilenceDropsTheErrorOutput) {
    for (bool silent : {true, false}) {
        ZenityFacts const facts = zenity(ZenityProgram::Zenity, false, silent);
        FileTexts const file = texts("/tmp/a");
        NotifyTexts const note{"T", "M", "info"};
        for (std::string const &command :
             {zenityBox(box("ok", "T", "M", "info"), facts), zenityEntry({"T", "M", "D"}, facts),
              zenitySave(file, facts), zenityOpen(file, facts), zenityFolder(file, facts),
              zenityNotify(note, facts)}) {
            StandIns s;
            s.add("zenity", {{"", 0, "Gtk-WARNING\n"}});
            EXPECT_EQ(s.runShell(command).err, silent ? "" : "Gtk-WARNING\n") << command;
        }
    }
}

TEST(ZenityBuilders, EntryArgvAndAnswer) {
    struct Case {
        input::Texts t;
        ZenityProgram program;
        Args argv;
    } const cases[] = {
        {{"T", "M", "D"}, ZenityProgram::Zenity, {"--entry", "--title=T", "--text=M", "--entry-text=D"}},
        // Password mode: no default, the typing hidden.
        {{"T", "M", nullptr}, ZenityProgram::Zenity, {"--entry", "--title=T", "--text=M", "--hide-text"}},
        // An empty default is an ordinary entry; empty title and text still appear.
        {{"", "", ""}, ZenityProgram::Zenity, {"--entry", "--title=", "--text=", "--entry-text="}},
        // The label is a mnemonic label: an underscore is doubled, but not for qarma.
        {{"T", "a_b", ""}, ZenityProgram::Matedialog, {"--entry", "--title=T", "--text=a__b", "--entry-text="}},
        {{"T", "a_b", ""}, ZenityProgram::Qarma, {"--entry", "--title=T", "--text=a_b", "--entry-text="}},
    };
    for (Case const &c : cases) {
        ZenityFacts const facts = zenity(c.program);
        EXPECT_EQ(argvOf(zenityEntry(c.t, facts), zenityName(c.program)), c.argv) << c.t.message;
    }
    StandIns s;
    s.add("zenity", {{"Ann\n", 0}});
    EXPECT_EQ(s.runShell(zenityEntry({"T", "M", "D"}, zenity())).out, "1Ann\n");
    StandIns cancelled;
    cancelled.add("zenity", {{"", 1}});
    EXPECT_EQ(cancelled.runShell(zenityEntry({"T", "M", "D"}, zenity())).out, "0\n");
}

// zenity and qarma attach to the active window when they may; matedialog
// never does.  zenity waits a moment for its window first.
TEST(ZenityBuilders, HeadsAttachToTheActiveWindow) {
    EXPECT_EQ(zenityHead(zenity(ZenityProgram::Zenity, true)), "zenity" + attachOption(true));
    EXPECT_EQ(zenityHead(zenity(ZenityProgram::Qarma, true)), "qarma" + attachOption(false));
    struct Case {
        ZenityProgram program;
        bool attach;
        char const *first;
    } const cases[] = {
        {ZenityProgram::Zenity, true, "--attach=0x1a00007"}, {ZenityProgram::Qarma, true, "--attach=0x1a00007"},
        {ZenityProgram::Matedialog, true, "--entry"},        {ZenityProgram::Zenity, false, "--entry"},
    };
    for (Case const &c : cases) {
        Args const argv = argvWithAWindow(zenityEntry({"T", "M", ""}, zenity(c.program, c.attach)), zenityName(c.program));
        EXPECT_EQ(argv.at(0), c.first) << zenityName(c.program);
    }
    ColorCall colour;
    colour.title = "Pick";
    colour.start.text = "#f5ca20";
    EXPECT_EQ(argvWithAWindow(zenityColor(colour, zenity(ZenityProgram::Qarma, true)), "qarma"),
              (Args{"--attach=0x1a00007", "--color-selection", "--show-palette", "--color=#f5ca20", "--title=Pick"}));
}

TEST(ZenityBuilders, FileDialogsArgv) {
    struct Case {
        char const *name;
        std::string command;
        Args argv;
    };
    ZenityFacts four = zenity();
    four.four = true;
    FileTexts several = texts("/home/u/", {"*.png"});
    several.multiple = true;
    std::vector<Case> const cases = {
        {"save", zenitySave(texts("/a b/$5", {"*.png", "*.jpg"}, "Images"), zenity()),
         {"--file-selection", "--save", "--confirm-overwrite", "--title=T", "--filename=/a b/$5",
          "--file-filter=Images | *.png *.jpg", "--file-filter=All files | *"}},
        // zenity 4 asks before replacing a file by itself.
        {"save on zenity 4", zenitySave(texts(""), four), {"--file-selection", "--save", "--title=T"}},
        {"open, no description", zenityOpen(texts("/tmp/x", {"*.png"}), zenity()),
         {"--file-selection", "--title=T", "--filename=/tmp/x", "--file-filter= *.png", "--file-filter=All files | *"}},
        {"open several", zenityOpen(several, zenity()),
         {"--file-selection", "--multiple", "--separator=\n", "--title=T", "--filename=/home/u/",
          "--file-filter= *.png", "--file-filter=All files | *"}},
        {"folder", zenityFolder(texts("dir", {"*.png"}), zenity()),
         {"--file-selection", "--directory", "--title=T", "--filename=" + testkit::workingDirectory() + "/dir"}},
    };
    for (Case const &c : cases) EXPECT_EQ(argvOf(c.command, "zenity"), c.argv) << c.name;
    EXPECT_EQ(argvOf(zenityFolder(texts(""), zenity(ZenityProgram::Qarma)), "qarma"),
              (Args{"--file-selection", "--directory", "--title=T"}));
}

TEST(ZenityBuilders, NotificationArgv) {
    ZenityFacts four = zenity();
    four.four = true;
    EXPECT_EQ(argvOf(zenityNotify({"T", "M", "info"}, zenity()), "zenity"),
              (Args{"--notification", "--window-icon", "info", "--text", "T\nM "}));
    EXPECT_EQ(argvOf(zenityNotify({"T", "M", "info"}, four), "zenity"),
              (Args{"--notification", "--icon", "info", "--text", "T\nM "}));
    // An empty icon is left out.
    EXPECT_EQ(argvOf(zenityNotify({"T", "M", ""}, zenity()), "zenity"), (Args{"--notification", "--text", "T\nM "}));
}

// zenity 3 and zenity 4 receive the options each understands: zenity 4
// (GTK 4) names the icon --icon where 3 took --icon-name or --window-icon,
// asks before replacing a file by itself and warns of --confirm-overwrite,
// and ignores --attach with a warning.  With gulvex_silent set, no warning
// of zenity reaches the caller's standard error, the notification's neither.
namespace {

bool has(Args const &args, std::string const &arg) { return std::find(args.begin(), args.end(), arg) != args.end(); }

bool hasPrefix(Args const &args, std::string const &prefix) {
    return std::any_of(args.begin(), args.end(), [&](std::string const &a) { return a.rfind(prefix, 0) == 0; });
}

struct Version {
    char const *line;  // what zenity --version prints
    bool four;
};

// Debian 12's zenity, Debian 13's (whose version class reads as 3), and a
// zenity 4 whose class would let it attach and show notifications.
constexpr Version kVersions[] = {{"3.44.0", false}, {"4.1.90", true}, {"4.18.0", true}};

struct DialogCase {
    char const *name;
    std::string answer;  // zenity's standard output
    std::function<void(StandIns &)> call;
    // What the options must be on zenity 3 and on zenity 4.
    std::function<void(Args const &, Version const &)> check;
};

void attachOnlyOn3(Args const &a, Version const &v) {
    if (v.four) EXPECT_FALSE(hasPrefix(a, "--attach")) << testing::PrintToString(a);
    else EXPECT_TRUE(has(a, "--attach=0x1a00007")) << testing::PrintToString(a);
}

std::vector<DialogCase> dialogCases() {
    return {
        {"message", "",
         [](StandIns &) { gulvex_messageBox("T", "M", "yesno", "info", 1); },
         [](Args const &a, Version const &v) {
             attachOnlyOn3(a, v);
             EXPECT_TRUE(has(a, v.four ? "--icon=dialog-information" : "--icon-name=dialog-information"))
                 << testing::PrintToString(a);
             EXPECT_FALSE(hasPrefix(a, v.four ? "--icon-name" : "--icon=")) << testing::PrintToString(a);
         }},
        {"input", "Ann\n", [](StandIns &) { gulvex_inputBox("T", "M", "Ann"); }, attachOnlyOn3},
        {"colour", "rgb(1,2,3)\n",
         [](StandIns &) {
             unsigned char rgb[3] = {0, 0, 0};
             gulvex_colorChooser("T", "#000000", rgb, rgb);
         },
         attachOnlyOn3},
        {"save", "",
         [](StandIns &s) { gulvex_saveFileDialog("T", (s.root() + "/new.txt").c_str(), 0, nullptr, nullptr); },
         [](Args const &a, Version const &v) {
             attachOnlyOn3(a, v);
             EXPECT_EQ(has(a, "--confirm-overwrite"), !v.four) << testing::PrintToString(a);
         }},
        {"open", "", [](StandIns &) { gulvex_openFileDialog("T", nullptr, 0, nullptr, nullptr, 0); }, attachOnlyOn3},
    };
}

// Runs `call` in a fresh process whose standard error goes to a file, and
// returns what reached it.
std::string errorsOf(StandIns &s, std::function<void()> const &call) {
    std::string const file = s.file("stderr.txt");
    testkit::Outcome const o = runScenario(
        {{{"PATH", s.path()}, {"DISPLAY", ":99"}, {"SSH_TTY", std::nullopt}, {"XDG_SESSION_DESKTOP", std::nullopt}}},
        [&] {
            int const fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 2);
            ::close(fd);
            call();
            return std::string();
        });
    EXPECT_EQ(o.exitCode, 0) << o.describe();
    return testkit::readFile(file);
}

constexpr char const *kWarning = "Warning: this option is deprecated\n";

}  // namespace

TEST(ZenityVersions, EachDialogGetsTheOptionsOfTheInstalledZenity) {
    for (Version const &v : kVersions) {
        for (DialogCase const &c : dialogCases()) {
            SCOPED_TRACE(std::string(v.line) + " " + c.name);
            StandIns s;
            s.add("zenity", {{std::string(v.line) + "\n", 0, "", "--version"}, {c.answer, 0, kWarning}});
            s.add("xprop", {{kActiveWindow}});
            std::string const errors = errorsOf(s, [&] { c.call(s); });
            auto const calls = s.callsOf("zenity");
            ASSERT_EQ(calls.size(), 2u);  // the version, then the dialog
            c.check(calls.back().args, v);
            EXPECT_EQ(errors.find("deprecated"), std::string::npos) << errors;
        }
    }
}

// Only a zenity of version class 5 shows notifications (3.44 and 4.18 here;
// 4.1 reads as class 3).
TEST(ZenityVersions, NotificationNamesItsIconAndKeepsWarningsFromTheCaller) {
    for (Version const &v : {kVersions[0], kVersions[2]}) {
        for (int silent : {1, 0}) {
            SCOPED_TRACE(std::string(v.line) + (silent ? " silent" : " not silent"));
            StandIns s;
            s.add("zenity", {{std::string(v.line) + "\n", 0, "", "--version"}, {"", 0, kWarning}});
            std::string const errors = errorsOf(s, [&] {
                gulvex_silent = silent;
                gulvex_notifyPopup("T", "M", "info");
            });
            auto const calls = s.callsOf("zenity");
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls.back().args,
                      (Args{"--notification", v.four ? "--icon" : "--window-icon", "info", "--text", "T\nM "}));
            EXPECT_EQ(errors.find("deprecated") == std::string::npos, silent == 1) << errors;
        }
    }
}

namespace {

// The arguments and the standard input zenity received, answering `reply`.
struct Viewed {
    Args argv;
    std::string input;
    std::string printed;
};

// The box's command run with the standard input the library gives it.
Viewed viewedBy(Box const &b, ZenityFacts const &facts, Reply reply = {}) {
    StandIns s;
    reply.script = "cat > '" + s.file("stdin") + "'";
    s.add("zenity", {reply});
    Viewed v;
    v.printed = s.runShell(zenityBox(b, facts), zenityBoxInput(b).value_or("")).out;
    v.argv = s.callsOf("zenity").empty() ? Args{} : s.callsOf("zenity")[0].args;
    v.input = testkit::readFile(s.file("stdin"));
    return v;
}

std::string longLine() {
    std::string out;
    while (out.size() < 300) out += "a & <b> \\n $HOME ";
    return out;
}

}  // namespace

// A long message goes to the scrolling text view, which reads it as it is
// (no markup, no backslash sequences) from standard input, where the
// library writes it: the command line does not carry it.  The box's
// buttons become the view's.
TEST(ZenityBuilders, LongMessageInTheTextView) {
    std::string lines;
    for (int i = 0; i < 41; ++i) lines += "line\n";
    struct Case {
        char const *type;
        std::string message;
        Args labels;
    } const cases[] = {
        {"yesno", longLine(), {"--ok-label=Yes", "--cancel-label=No"}},
        {"okcancel", lines, {"--ok-label=Ok", "--cancel-label=Cancel"}},
        {"yesnocancel", std::string(151, 'w'), {"--ok-label=Yes", "--cancel-label=Cancel", "--extra-button=No"}},
        {"ok", longLine(), {"--ok-label=Ok", "--cancel-label=Close"}},
    };
    for (Case const &c : cases) {
        ZenityFacts facts = zenity();
        facts.iconName = true;
        Box const b = box(c.type, "T", c.message.c_str(), "question");
        Viewed const v = viewedBy(b, facts);
        Args want{"--text-info", "--title=T", "--width=760", "--height=560"};
        want.insert(want.end(), c.labels.begin(), c.labels.end());
        EXPECT_EQ(v.argv, want) << c.type;
        EXPECT_EQ(v.input, c.message) << c.type;
        EXPECT_LT(zenityBox(b, facts).size(), 400u) << c.type;
    }
    EXPECT_EQ(zenityBoxInput(box("ok", "T", std::string(150, 'w').c_str(), "info")), std::nullopt);
    // Just short enough for the label: the line of the short text.
    EXPECT_EQ(argvOf(zenityBox(box("ok", "T", std::string(150, 'w').c_str(), "info"), zenity()), "zenity")[2],
              "--no-wrap");
}

// The view's endings: OK and Cancel exit 0 and 1, the extra No prints its
// label and exits 1.
TEST(ZenityBuilders, LongMessageAnswers) {
    struct Case {
        char const *type;
        Reply reply;
        char const *printed;
    } const cases[] = {
        {"yesnocancel", {"", 0}, "1\n"}, {"yesnocancel", {"No\n", 1}, "2\n"}, {"yesnocancel", {"", 1}, "0\n"},
        {"yesno", {"", 0}, "1\n"},       {"yesno", {"", 1}, "0\n"},            {"ok", {"", 5}, "0\n"},
    };
    for (Case const &c : cases)
        EXPECT_EQ(viewedBy(box(c.type, "T", longLine().c_str(), "info"), zenity(), c.reply).printed,
                  c.printed)
            << c.type << " " << c.reply.status << " " << c.reply.out;
}

// The entry's label neither wraps nor scrolls: a long prompt reaches it in
// lines of at most 130 characters.
TEST(ZenityBuilders, LongPromptIsBrokenIntoLines) {
    std::string prompt;
    while (prompt.size() < 600) prompt += "a & b ";
    Args const argv = argvOf(zenityEntry({"T", prompt.c_str(), "D"}, zenity()), "zenity");
    ASSERT_EQ(argv.size(), 4u);
    std::string const text = argv[2].substr(std::string("--text=").size());
    EXPECT_NE(text.find('\n'), std::string::npos);
    std::size_t width = 0;
    for (char c : text) {
        width = c == '\n' ? 0 : width + 1;
        EXPECT_LE(width, 130u);
    }
}

// zenity takes the exit code of each ending from ZENITY_OK ... and, failing
// those, DIALOG_OK ...: the stand-in honours them as zenity 3.44 does.
// Whatever the caller exported, Escape, No, an error and a timeout stay no
// answer, and Ok stays Ok, for the question and the entry.
TEST(ZenityBuilders, ExitCodeVariablesChangeNoAnswer) {
    struct Case {
        char const *exported;
        char const *key;
        bool confirmed;
    } const cases[] = {
        {"", "esc", false},          {"ZENITY_ESC=0", "esc", false},         {"DIALOG_ESC=0", "esc", false},
        {"ZENITY_CANCEL=0", "no", false}, {"DIALOG_CANCEL=0", "no", false},   {"ZENITY_ERROR=0", "error", false},
        {"DIALOG_ERROR=0", "error", false}, {"ZENITY_TIMEOUT=0", "timeout", false},
        {"DIALOG_TIMEOUT=0", "timeout", false}, {"ZENITY_OK=1", "ok", true}, {"DIALOG_OK=1", "ok", true},
    };
    std::string const standIn =
        "key=$(cat \"$KEYFILE\"); case $key in ok) case \" $* \" in *\" --entry \"*) printf typed;; esac; "
        "exit ${ZENITY_OK-${DIALOG_OK-0}};; no) exit ${ZENITY_CANCEL-${DIALOG_CANCEL-1}};; "
        "esc) exit ${ZENITY_ESC-${DIALOG_ESC-1}};; error) exit ${ZENITY_ERROR-${DIALOG_ERROR-255}};; "
        "timeout) exit ${ZENITY_TIMEOUT-${DIALOG_TIMEOUT-5}};; esac";
    for (Case const &c : cases) {
        SCOPED_TRACE(std::string(c.exported) + " " + c.key);
        StandIns s;
        testkit::writeFile(s.file("key"), c.key);
        s.add("zenity", {{"", 0, "", "", standIn}});
        std::string const caller = std::string("export KEYFILE='") + s.file("key") + "' " + c.exported + ";";
        EXPECT_EQ(s.runShell(caller + zenityBox(box("yesno", "T", "M", "question"), zenity())).out,
                  c.confirmed ? "1\n" : "0\n");
        EXPECT_EQ(s.runShell(caller + zenityEntry({"T", "M", "D"}, zenity())).out, c.confirmed ? "1typed\n" : "0\n");
    }
}
