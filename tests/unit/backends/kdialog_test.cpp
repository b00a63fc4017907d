// kdialog's builders, checked through the arguments kdialog receives from
// /bin/sh (a stand-in records them), and its rich-text escaping.
#include "backends/kdialog.hpp"
#include "backends/window_attach.hpp"
#include "core/markup.hpp"
#include "texts.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

using namespace gvx;
using testkit::argvOf;
using testkit::Reply;
using testkit::StandIns;
using Args = std::vector<std::string>;

namespace {

using backendtest::box;

using backendtest::texts;

std::string const kRich = "<html><span style='white-space:pre-wrap'>";

}  // namespace

// The exact line is the point here: it documents the command of a message
// box, its button labels and the shell's reading of the exit status.
TEST(KdialogBuilders, GoldenLineOfTheMessageBox) {
    EXPECT_EQ(kdialogBox(box("okcancel", "T", "M", "error"), false),
              "kdialog --warningyesno \"M\" --yes-label Ok --no-label Cancel --title \"T\";"
              "x=$?;if [ $x = 0 ];then echo 1;else echo 0;fi;exit $x");
}

TEST(KdialogBuilders, MessageBoxArgv) {
    struct Case {
        Box b;
        Args argv;
    } const cases[] = {
        {box("okcancel", "T", "M", "error"), {"--warningyesno", "M", "--yes-label", "Ok", "--no-label", "Cancel", "--title", "T"}},
        {box("ok", "", nullptr, "warning"), {"--sorry", ""}},
        {box("ok", "T", "M", "error"), {"--error", "M", "--title", "T"}},
        {box("ok", "T", "M", "info"), {"--msgbox", "M", "--title", "T"}},
        {box("yesno", "T", "M", "question"), {"--yesno", "M", "--title", "T"}},
        {box("yesnocancel", "T", "M", "info"), {"--yesnocancel", "M", "--title", "T"}},
        {box("yesnocancel", "T", "M", "warning"), {"--warningyesnocancel", "M", "--title", "T"}},
        // Rich text and backslash sequences in the message are shown as written.
        {box("ok", "T", "Tom & <b>J</b>\n  x", "info"),
         {"--msgbox", kRich + "Tom &amp; &lt;b&gt;J&lt;/b&gt;<br>  x</span></html>", "--title", "T"}},
        {box("ok", "T", "a\\nb", "info"), {"--msgbox", "a\\\\nb", "--title", "T"}},
    };
    for (Case const &c : cases) EXPECT_EQ(argvOf(kdialogBox(c.b, false), "kdialog"), c.argv) << c.b.message;
}

// What the shell prints for each exit status of kdialog: the answer the
// message box reads.
TEST(KdialogBuilders, MessageBoxAnswerTails) {
    struct Case {
        char const *type;
        int status;
        char const *printed;
    } const cases[] = {
        {"yesnocancel", 0, "1\n"}, {"yesnocancel", 1, "2\n"}, {"yesnocancel", 2, "0\n"},
        {"yesno", 0, "1\n"},       {"yesno", 1, "0\n"},       {"okcancel", 1, "0\n"},
    };
    for (Case const &c : cases) {
        StandIns s;
        s.add("kdialog", {{"", c.status}});
        EXPECT_EQ(s.runShell(kdialogBox(box(c.type, "T", "M", "info"), false)).out, c.printed)
            << c.type << " " << c.status;
    }
}

// The input box's label takes "&" for the mark of an access key, "&&" for
// one ampersand; the password box's label shows the text as it is.  A
// default beginning with "-" follows the end of the options.
TEST(KdialogBuilders, InputArgvAndAnswer) {
    struct Case {
        input::Texts t;
        Args argv;
    } const cases[] = {
        {{"T", "M", "D"}, {"--inputbox", "M", "D", "--title", "T"}},
        {{"T", "M", nullptr}, {"--password", "M", "", "--title", "T"}},
        {{"T", "M", ""}, {"--inputbox", "M", "", "--title", "T"}},
        {{"", "M", "D"}, {"--inputbox", "M", "D"}},
        {{"T", "M", "-d"}, {"--title", "T", "--inputbox", "M", "--", "-d"}},
        {{"T", "Tom & Jerry", "D"}, {"--inputbox", kRich + "Tom &amp;&amp; Jerry</span></html>", "D", "--title", "T"}},
        {{"T", "Tom & Jerry", nullptr}, {"--password", kRich + "Tom &amp; Jerry</span></html>", "", "--title", "T"}},
    };
    for (Case const &c : cases) EXPECT_EQ(argvOf(kdialogInput(c.t, false), "kdialog"), c.argv) << c.t.message;
    StandIns s;
    s.add("kdialog", {{"Ann\n", 0}});
    EXPECT_EQ(s.runShell(kdialogInput({"T", "M", "D"}, false)).out, "1Ann\n");
}

TEST(KdialogBuilders, AttachesToTheActiveWindow) {
    EXPECT_EQ(kdialogHead(true), "kdialog" + attachOption(false));
    EXPECT_EQ(kdialogHead(false), "kdialog");
    StandIns s;
    s.add("kdialog").add("xprop", {{"_NET_ACTIVE_WINDOW(WINDOW)\t0x1a00004\n"}});
    ColorCall colour;
    colour.title = "Pick";
    colour.start.text = "#f5ca20";
    EXPECT_EQ(argvOf(s, kdialogColor(colour, true), "kdialog"),
              (Args{"--attach=0x1a00004", "--getcolor", "--default", "#f5ca20", "--title", "Pick"}));
    EXPECT_EQ(argvOf(s, kdialogColor(colour, false), "kdialog"),
              (Args{"--getcolor", "--default", "#f5ca20", "--title", "Pick"}));
}

TEST(KdialogBuilders, NotificationArgv) {
    EXPECT_EQ(argvOf(kdialogNotify({"Build", "line one\nline two", "warning"}), "kdialog"),
              (Args{"--icon", "warning", "--title", "Build", "--passivepopup", "line one\nline two ", "5"}));
    // An empty icon and an empty title are left out.
    EXPECT_EQ(argvOf(kdialogNotify({"", "M", ""}), "kdialog"), (Args{"--passivepopup", "M ", "5"}));
}

// A start path that is not absolute is taken from the working directory
// (here /tmp); a filter that would look like an option goes after the end
// of the options, and its argument begins with the description when there
// is one.
TEST(KdialogBuilders, FileDialogsArgv) {
    struct Case {
        char const *name;
        std::string command;
        Args argv;
    };
    FileTexts several = texts("/home/u/", {"*.txt"});
    several.multiple = true;
    std::vector<Case> const cases = {
        {"save", kdialogSave(texts("/tmp/a", {"*.x"}), false), {"--getsavefilename", "/tmp/a", "*.x (*.x)", "--title", "T"}},
        {"save, no filter", kdialogSave(texts("/tmp/a"), false), {"--getsavefilename", "/tmp/a", "--title", "T"}},
        {"save, dash filter", kdialogSave(texts("/tmp/a", {"-x"}), false),
         {"--getsavefilename", "/tmp/a", "--title", "T", "--", "-x (-x)"}},
        {"open, dash description", kdialogOpen(texts("/tmp/a", {"*.x"}, "-d"), false),
         {"--getopenfilename", "/tmp/a", "--title", "T", "--", "-d (*.x)"}},
        {"open, dash pattern after a description", kdialogOpen(texts("/tmp/a", {"-x"}, "D"), false),
         {"--getopenfilename", "/tmp/a", "D (-x)", "--title", "T"}},
        {"open, two patterns", kdialogOpen(texts("", {"*.png", "*.jpg"}, "", ""), false),
         {"--getopenfilename", "/tmp/", "*.png *.jpg (*.png *.jpg)"}},
        {"open several", kdialogOpen(several, false),
         {"--getopenfilename", "/home/u/", "*.txt (*.txt)", "--multiple", "--separate-output", "--title", "T"}},
        {"save, relative path", kdialogSave(texts("x/$y", {"*.png", "*.jpg"}, "Images"), false),
         {"--getsavefilename", "/tmp/x/$y", "Images (*.png *.jpg)", "--title", "T"}},
        {"folder", kdialogFolder(texts("dir"), false), {"--getexistingdirectory", "/tmp/dir", "--title", "T"}},
        {"folder, no path", kdialogFolder(texts("", {}, "", ""), false), {"--getexistingdirectory", "/tmp/"}},
    };
    for (Case const &c : cases) EXPECT_EQ(argvOf("cd /tmp && " + c.command, "kdialog"), c.argv) << c.name;
}

// The rich-text and backslash renderings as texts: the exact result is the
// point.
TEST(Markup, KdialogAndBackslashes) {
    EXPECT_EQ(kdialogPlain("plain > text"), "plain > text");
    EXPECT_EQ(kdialogPlain("Tom & <b>J</b>\n  x"), kRich + "Tom &amp; &lt;b&gt;J&lt;/b&gt;<br>  x</span></html>");
    EXPECT_EQ(doubleBackslashes("a\\nb\\\\"), "a\\\\nb\\\\\\\\");
}
