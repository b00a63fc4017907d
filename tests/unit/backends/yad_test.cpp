// yad's builders, checked through the arguments yad receives from /bin/sh
// (a stand-in records them).
#include "backends/yad.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

using namespace gvx;
using testkit::argvOf;
using testkit::StandIns;
using Args = std::vector<std::string>;

namespace {

Box box(char const *type, char const *title, char const *message, char const *icon) {
    return Box::from(title, message, type, icon, 1);
}

FileTexts texts(std::string path, std::vector<std::string> patterns = {}, std::string description = "",
                std::string title = "T") {
    FileTexts t;
    t.title = std::move(title);
    t.defaultPath = std::move(path);
    t.patterns = std::move(patterns);
    t.description = std::move(description);
    return t;
}

}  // namespace

// The exact line is the point here: it documents the command of a message
// box, whose answer is the number of the pressed button.
TEST(YadBuilders, GoldenLineOfTheMessageBox) {
    EXPECT_EQ(yadBox(box("ok", "T", "M", "bogus"), true),
              "szAnswer=$(yad --button=Ok:1 --title=\"T\" --text=\"M\" --image=dialog-information 2>/dev/null );echo $?");
}

TEST(YadBuilders, MessageBoxArgvAndAnswer) {
    struct Case {
        Box b;
        Args argv;
    } const cases[] = {
        {box("ok", "T", "M", "bogus"), {"--button=Ok:1", "--title=T", "--text=M", "--image=dialog-information"}},
        {box(nullptr, "", "", "error"), {"--error", "--image=dialog-error"}},
        {box(nullptr, "", "", "warning"), {"--warning", "--image=dialog-warning"}},
        {box("okcancel", "T", "M", "question"),
         {"--button=Ok:1", "--button=Cancel:0", "--title=T", "--text=M", "--image=dialog-question"}},
        {box("yesno", "", "M", "info"), {"--button=Yes:1", "--button=No:0", "--text=M", "--image=dialog-information"}},
        {box("yesnocancel", "T", "M", "warning"),
         {"--button=Yes:1", "--button=No:2", "--button=Cancel:0", "--title=T", "--text=M", "--image=dialog-warning"}},
        // The text is Pango markup with backslash sequences, shown as written.
        {box("ok", "T", "a & <b>\\n", "info"),
         {"--button=Ok:1", "--title=T", "--text=a &amp; &lt;b&gt;\\\\n", "--image=dialog-information"}},
    };
    for (Case const &c : cases) EXPECT_EQ(argvOf(yadBox(c.b, true), "yad"), c.argv) << c.b.message;
    for (int status : {0, 1, 2}) {
        StandIns s;
        s.add("yad", {{"", status}});
        EXPECT_EQ(s.runShell(yadBox(box("yesnocancel", "T", "M", "info"), true)).out, std::to_string(status) + "\n");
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
        {"folder", yadFolder(texts("dir", {"*.txt"}), true), {"--file", "--directory", "--title=T", "--filename=dir"}},
    };
    for (Case const &c : cases) EXPECT_EQ(argvOf(c.command, "yad"), c.argv) << c.name;
}
