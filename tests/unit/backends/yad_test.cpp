// yad's builders, checked through the arguments yad receives from /bin/sh
// (a stand-in records them).
#include "backends/yad.hpp"
#include "backends/long_text.hpp"
#include "core/text.hpp"
#include "texts.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

using namespace gvx;
using testkit::argvOf;
using testkit::StandIns;
using Args = std::vector<std::string>;

namespace {

using backendtest::box;

using backendtest::texts;

}  // namespace

// The exact line is the point here: it documents the command of a message
// box and the reading of the pressed button's number.
TEST(YadBuilders, GoldenLineOfTheMessageBox) {
    EXPECT_EQ(yadBox(box("ok", "T", "M", "bogus"), true),
              "unset YAD_OPTIONS;szAnswer=$(yad --button=Ok:101 --title=\"T\" --text=\"M\" --image=dialog-information 2>&4 );"
              "x=$?;case $x in 101) echo 1;x=0;; 102) echo 2;x=0;; *) echo 0;; esac;exit $x");
}

TEST(YadBuilders, MessageBoxArgvAndAnswer) {
    struct Case {
        Box b;
        Args argv;
    } const cases[] = {
        {box("ok", "T", "M", "bogus"), {"--button=Ok:101", "--title=T", "--text=M", "--image=dialog-information"}},
        {box(nullptr, "", "", "error"), {"--error", "--image=dialog-error"}},
        {box(nullptr, "", "", "warning"), {"--warning", "--image=dialog-warning"}},
        {box("okcancel", "T", "M", "question"),
         {"--button=Ok:101", "--button=Cancel:100", "--title=T", "--text=M", "--image=dialog-question"}},
        {box("yesno", "", "M", "info"), {"--button=Yes:101", "--button=No:100", "--text=M", "--image=dialog-information"}},
        {box("yesnocancel", "T", "M", "warning"),
         {"--button=Yes:101", "--button=No:102", "--button=Cancel:100", "--title=T", "--text=M", "--image=dialog-warning"}},
        // The text is Pango markup with backslash sequences, shown as written.
        {box("ok", "T", "a & <b>\\n", "info"),
         {"--button=Ok:101", "--title=T", "--text=a &amp; &lt;b&gt;\\\\n", "--image=dialog-information"}},
    };
    for (Case const &c : cases) EXPECT_EQ(argvOf(yadBox(c.b, true), "yad"), c.argv) << c.b.message;
    // The buttons' numbers are ones no other ending gives: yad's own Cancel
    // and a display it cannot open (1), a closed window (252), a timeout (70).
    struct Ending {
        int status;
        char const *printed;
    } const endings[] = {{101, "1\n"}, {102, "2\n"}, {100, "0\n"}, {1, "0\n"}, {252, "0\n"}, {70, "0\n"}, {0, "0\n"}};
    for (Ending const &e : endings) {
        StandIns s;
        s.add("yad", {{"", e.status}});
        EXPECT_EQ(s.runShell(yadBox(box("yesnocancel", "T", "M", "info"), true)).out, e.printed) << e.status;
    }
}

// Only a null default asks for a password: an empty one is an ordinary,
// empty entry whose typing shows.
TEST(YadBuilders, InputArgvAndAnswer) {
    struct Case {
        input::Texts t;
        Args argv;
    } const cases[] = {
        {{"T", "M", "D"}, {"--entry", "--title=T", "--text=M", "--entry-text=D"}},
        {{"T", "M", nullptr}, {"--entry", "--title=T", "--text=M", "--hide-text"}},
        {{"T", "M", ""}, {"--entry", "--title=T", "--text=M", "--entry-text="}},
        {{"", "", "D"}, {"--entry", "--entry-text=D"}},
    };
    for (Case const &c : cases) EXPECT_EQ(argvOf(yadInput(c.t, true), "yad"), c.argv) << c.t.message;
    StandIns s;
    s.add("yad", {{"Ann\n", 0}});
    EXPECT_EQ(s.runShell(yadInput({"T", "M", "D"}, true)).out, "1Ann\n");
}

// A long prompt reaches yad folded, in a span whose lines Pango keeps
// whole; its own markup-like text stays text.  A short one is as it was.
TEST(YadBuilders, LongPromptIsFoldedIntoLinesKeptWhole) {
    std::string prompt = "<b>&amp;</b> ";
    for (int i = 0; i < 40; ++i) prompt += "lorem ipsum ";
    Args const argv = argvOf(yadInput({"T", prompt.c_str(), "D"}, true), "yad");
    ASSERT_EQ(argv.size(), 4u);
    std::string const folded = foldedPrompt(prompt);
    ASSERT_NE(folded, prompt);
    EXPECT_EQ(argv[2], "--text=<span allow_breaks=\"false\">" + pangoEscape(folded.c_str()) + "</span>");
    EXPECT_EQ(argvOf(yadInput({"T", "lorem ipsum", "D"}, true), "yad")[2], "--text=lorem ipsum");
}

TEST(YadBuilders, SilenceDropsTheErrorOutput) {
    for (bool silent : {true, false}) {
        FileTexts const file = texts("/tmp/a");
        for (std::string const &command : {yadBox(box("ok", "T", "M", "info"), silent), yadInput({"T", "M", "D"}, silent),
                                           yadSave(file, silent), yadOpen(file, silent), yadFolder(file, silent)}) {
            StandIns s;
            s.add("yad", {{"", 0, "Gtk-WARNING\n"}});
            EXPECT_EQ(s.runShell(command).err, silent ? "" : "Gtk-WARNING\n") << command;
        }
    }
}

TEST(YadBuilders, ColourAndNotificationArgv) {
    ColorCall colour;
    colour.title = "Pick";
    colour.start.text = "#f5ca20";
    EXPECT_EQ(argvOf(yadColor(colour), "yad"), (Args{"--color", "--init-color=#f5ca20", "--title=Pick"}));
    // The notification runs in the background: the shell waits for it here.
    EXPECT_EQ(argvOf(yadNotify({"Build", "line one\nline two", "warning"}) + " wait", "yad"),
              (Args{"--notification", "--image=warning", "--text=Build\nline one\nline two ", "--timeout=5"}));
    // An empty icon is left out.
    EXPECT_EQ(argvOf(yadNotify({"T", "M", ""}) + " wait", "yad"), (Args{"--notification", "--text=T\nM ", "--timeout=5"}));
}

TEST(YadBuilders, FileDialogsArgv) {
    struct Case {
        char const *name;
        std::string command;
        Args argv;
    };
    FileTexts several = texts("/home/u/", {"*.txt"}, "", "");
    several.multiple = true;
    std::vector<Case> const cases = {
        {"save", yadSave(texts("/tmp/a", {"*.txt", "*.md"}, "Notes"), true),
         {"--file", "--save", "--confirm-overwrite", "--title=T", "--filename=/tmp/a", "--file-filter=Notes | *.txt *.md",
          "--file-filter=All files | *"}},
        {"open several", yadOpen(several, true),
         {"--file", "--multiple", "--separator=\n", "--filename=/home/u/", "--file-filter= *.txt",
          "--file-filter=All files | *"}},
        {"open", yadOpen(texts(""), true), {"--file", "--title=T"}},
        {"folder", yadFolder(texts("dir", {"*.txt"}), true), {"--file", "--directory", "--title=T", "--filename=" + testkit::workingDirectory() + "/dir"}},
    };
    for (Case const &c : cases) EXPECT_EQ(argvOf(c.command, "yad"), c.argv) << c.name;
}

// A long message goes to the scrolling text view, of bounded size, which
// reads it as it is from standard input, where the library writes it (the
// command line does not carry it); the box keeps its buttons, and a box of
// another type takes the view's own.
TEST(YadBuilders, LongMessageInTheTextView) {
    std::string message;
    while (message.size() < 400) message += "a & <b> \\n $HOME ";
    struct Case {
        char const *type;
        Args argv;
    } const cases[] = {
        {"yesno",
         {"--text-info", "--wrap", "--width=760", "--height=560", "--button=Yes:101", "--button=No:100", "--title=T",
          "--image=dialog-question"}},
        {nullptr, {"--text-info", "--wrap", "--width=760", "--height=560", "--title=T", "--image=dialog-question"}},
    };
    for (Case const &c : cases) {
        StandIns s;
        // Yes exits 101; the view's own OK exits 0, which answers 0 as yad's
        // dialog of an icon does.
        s.add("yad", {{"", c.type ? 101 : 0, "", "", "cat > '" + s.file("stdin") + "'"}});
        Box const b = box(c.type, "T", message.c_str(), "question");
        std::string const command = yadBox(b, false);
        EXPECT_EQ(s.runShell(command, yadBoxInput(b).value_or("")).out, c.type ? "1\n" : "0\n");
        ASSERT_EQ(s.callsOf("yad").size(), 1u);
        EXPECT_EQ(s.callsOf("yad")[0].args, c.argv);
        EXPECT_EQ(testkit::readFile(s.file("stdin")), message);
        EXPECT_EQ(command.find("HOME"), std::string::npos);  // the text is not in the command line
    }
    EXPECT_EQ(yadBoxInput(box("yesno", "T", "Go on?", "question")), std::nullopt);
}

// yad takes default options from YAD_OPTIONS: with --escape-ok there,
// Escape on an entry prints its text and exits 0, as yad 0.40 does.  An
// exported YAD_OPTIONS must leave Escape a cancel.
TEST(YadBuilders, DefaultOptionsFromTheEnvironmentChangeNoAnswer) {
    for (char const *exported : {"", "YAD_OPTIONS=--escape-ok"}) {
        SCOPED_TRACE(exported);
        StandIns s;
        s.add("yad", {{"", 0, "", "",
                       "case \" $* $YAD_OPTIONS \" in *\" --escape-ok \"*) printf typed; exit 0;; esac; exit 252"}});
        std::string const caller = std::string("export ") + exported + ";";
        EXPECT_EQ(s.runShell(std::string(*exported ? caller : "") + yadInput({"T", "M", "D"}, true)).out, "0\n");
    }
}
