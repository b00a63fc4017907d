// The input box's command builders, checked as text (no program runs).
#include "input/input_box.hpp"

#include <gtest/gtest.h>

using namespace gvx::input;

namespace {

bool has(std::string const &text, std::string const &part) { return text.find(part) != std::string::npos; }

AnswerFiles const kFiles{"/P/gulvex.txt", "/P/gulvex0.txt"};

}  // namespace

TEST(InputBuilders, ZenityTextAndPasswordMode) {
    EXPECT_EQ(zenityFamilyCommand({"T", "M", "D"}, ZenityTool::Zenity, false, true),
              "szAnswer=$(zenity --entry --title=\"T\" --text=\"M\" --entry-text=\"D\" 2>/dev/null );if [ $? = 0 ];then "
              "printf \"1%s\\n\" \"$szAnswer\";else printf \"0%s\\n\" \"$szAnswer\";fi");
    std::string const password = zenityFamilyCommand({"T", "M", nullptr}, ZenityTool::Zenity, false, false);
    EXPECT_TRUE(has(password, "--text=\"M\" --hide-text);if"));
    EXPECT_FALSE(has(password, "--entry-text"));
    // An empty default is an ordinary entry; empty title and text still appear.
    EXPECT_TRUE(has(zenityFamilyCommand({"", "", ""}, ZenityTool::Zenity, false, false),
                    "--entry --title=\"\" --text=\"\" --entry-text=\"\");"));
    // The entry's label is a mnemonic label: an underscore is doubled.
    EXPECT_TRUE(has(zenityFamilyCommand({"T", "a_b", ""}, ZenityTool::Matedialog, true, false), "--text=\"a__b\""));
    EXPECT_FALSE(has(zenityFamilyCommand({"T", "M", ""}, ZenityTool::Matedialog, true, false), "attach"));
    EXPECT_TRUE(has(zenityFamilyCommand({"T", "M", ""}, ZenityTool::Zenity, true, false), "$(sleep .01;"));
    EXPECT_TRUE(has(zenityFamilyCommand({"T", "M", ""}, ZenityTool::Qarma, true, false), "qarma $(w=$(xprop"));
}

TEST(InputBuilders, PasswordModeOfEveryDesktopBackend) {
    struct Case {
        char const *name;
        std::string text, password;
        char const *textPart, *passwordPart;
    } const cases[] = {
        {"applescript", appleScriptCommand({"T", "M", "D"}, true), appleScriptCommand({"T", "M", nullptr}, true),
         "default answer \"D\" with title", "default answer \"\" hidden answer true with title"},
        {"kdialog", kdialogCommand({"T", "M", "D"}, false), kdialogCommand({"T", "M", nullptr}, false),
         "kdialog --inputbox \"M\" \"D\" --title \"T\");", "kdialog --password \"M\" \"\" --title \"T\");"},
        {"yad", yadCommand({"T", "M", "D"}, false), yadCommand({"T", "M", ""}, false), "--text=\"M\" --entry-text=\"D\");",
         "--text=\"M\" --hide-text);"},
        {"gxmessage", xmessageFamilyCommand({"T", "M", "D"}, "gxmessage"), xmessageFamilyCommand({"T", "M", nullptr}, "gxmessage"),
         "-center \"M\" -title  \"T\"  -entrytext \"D\");", "-center \"M\" -title  \"T\"  -entrytext \"\");"},
        {"python3", python3Command({"T", "M", "D"}, "python3"), python3Command({"T", "M", nullptr}, "python3"),
         "askstring(title='T',prompt='M',initialvalue='D',);", "askstring(title='T',prompt='M',show='*');"},
        {"python2", python2Command({"T", "M", "D"}, {"python2"}), python2Command({"T", "M", nullptr}, {"python2"}),
         "tkSimpleDialog.askstring(title='T',prompt='M',initialvalue='D',);\nif res is None :\n\tprint 0",
         "askstring(title='T',prompt='M',show='*');"},
    };
    for (Case const &c : cases) {
        EXPECT_TRUE(has(c.text, c.textPart)) << c.name << ": " << c.text;
        EXPECT_TRUE(has(c.password, c.passwordPart)) << c.name << ": " << c.password;
    }
    // Before 10.9 the dialog runs inside a tell block.
    EXPECT_EQ(appleScriptCommand({"", "", ""}, false),
              "osascript  -e 'tell application \"System Events\"' -e 'Activate' -e 'try' -e 'display dialog \"\" "
              "default answer \"\" with icon note' -e '\"1\" & text returned of result' -e 'on error number -128' -e '0' "
              "-e 'end try' -e 'end tell'");
    EXPECT_TRUE(has(python2Command({"T", "M", ""}, {"python2", true, false}),
                    "python2 -i -S -c \"import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import Tkinter,tkSimpleDialog;root=Tkinter.Tk();root.withdraw();import os;"
                    "os.system('''/usr/bin/osascript -e 'tell app \\\"Finder\\\" to set frontmost of process \\\"Python\\\" to true' ''');"));
}

TEST(InputBuilders, CursesBoxes) {
    BoxPlace dialog{BoxTool::Dialog, "", "dialog", true};
    EXPECT_EQ(boxCommand({"T", "M", nullptr}, dialog, kFiles),
              "(dialog --title \"T\" --backtitle \"tab: move focus (sometimes nothing, no blink nor star, is shown in text "
              "field)\" --insecure --passwordbox \"M\" 10 60 >/dev/tty ) 2>/P/gulvex.txt;\t\tif [ $? = 0 ];then "
              "gulvexBool=1;else gulvexBool=0;fi;\t\tgulvexRes=$(cat /P/gulvex.txt);printf \"%s%s\\n\" \"$gulvexBool\" "
              "\"$gulvexRes\"; clear >/dev/tty");
    std::string const whiptail = boxCommand({"T", "M", nullptr}, {BoxTool::Whiptail, "", "", true}, kFiles);
    EXPECT_TRUE(has(whiptail, "(whiptail --title \"T\" --backtitle \"tab: move focus (sometimes")) << whiptail;
    EXPECT_TRUE(has(whiptail, "field)\" --passwordbox \"M\" 10 60 >/dev/tty"));
    std::string const gdialog = boxCommand({"T", "M", nullptr}, {BoxTool::Gdialog}, kFiles);
    EXPECT_EQ(gdialog.substr(0, gdialog.find(';')), "(gdialog --title \"T\" --inputbox \"M\" 10 60 ) 2>/P/gulvex.txt");
    EXPECT_TRUE(has(boxCommand({"", "M", "D"}, {BoxTool::Xdialog}, kFiles), "(Xdialog --inputbox \"M\" 10 60 \"D\" ) 2>"));
    // In a terminal window the script is single-quoted after the prefix and
    // its flagged line comes back through the second file.
    std::string const window = boxCommand({"T", "M", "D"}, {BoxTool::Dialog, "xterm -e bash -c ", "/opt/local/bin/dialog"}, kFiles);
    EXPECT_EQ(window.substr(0, 46), "xterm -e bash -c '(/opt/local/bin/dialog --tit");
    EXPECT_TRUE(has(window, "--inputbox \"M\" 10 60 \"D\" >/dev/tty ) 2>/P/gulvex.txt;"));
    EXPECT_TRUE(has(window, "\"$gulvexRes\" >/P/gulvex0.txt';cat /P/gulvex0.txt")) << window;
}

// The input box's label takes "&" for the mark of an access key, "&&" for
// one ampersand; the password box's label shows the text as it is.
TEST(InputBuilders, KdialogInputLabelKeepsAmpersands) {
    EXPECT_TRUE(has(kdialogCommand({"T", "Tom & Jerry", "D"}, false),
                    "--inputbox \"<html><span style='white-space:pre-wrap'>Tom &amp;&amp; Jerry</span></html>\" \"D\""));
    EXPECT_TRUE(has(kdialogCommand({"T", "Tom & Jerry", nullptr}, false),
                    "--password \"<html><span style='white-space:pre-wrap'>Tom &amp; Jerry</span></html>\" \"\""));
}

// Texts beginning with "-" must not be taken for options.
TEST(InputBuilders, LeadingDashTextsStayTexts) {
    EXPECT_TRUE(has(boxCommand({"T", "--clear", "-d"}, {BoxTool::Dialog}, kFiles), "--inputbox -- \"--clear\" 10 60 -- \"-d\" >"));
    EXPECT_TRUE(has(boxCommand({"T", "M", "-d"}, {BoxTool::Whiptail}, kFiles), "--inputbox -- \"M\" 10 60 \"-d\" >"));
    EXPECT_TRUE(has(kdialogCommand({"T", "M", "-d"}, false), "kdialog --title \"T\" --inputbox \"M\" -- \"-d\");"));
    EXPECT_TRUE(has(xmessageFamilyCommand({"T", "-iconic", ""}, "gxmessage"),
                    "szAnswer=$(printf \"%s\" \"-iconic\" | gxmessage -buttons Ok:2,Cancel:0 -center -file - -title"));
}

TEST(InputBuilders, TerminalWindowPrompt) {
    EXPECT_EQ(terminalWindowCommand({"T", "M", nullptr}, "xterm -e bash -c ", true, kFiles),
              "xterm -e bash -c 'printf \"%s\\n\" \"T\";echo;printf \"%s\\n\" \"M\";read -r -s -p \"(esc+enter to "
              "cancel): \" ANSWER && printf \"1%s\\n\" \"$ANSWER\" >/P/gulvex.txt';cat /P/gulvex.txt 2>/dev/null");
    std::string const text = terminalWindowCommand({"T", "M", "D"}, "xterm -e bash -c ", false, kFiles);
    EXPECT_FALSE(has(text, "\"T\""));
    EXPECT_FALSE(has(text, "-s "));
    EXPECT_FALSE(has(text, "D"));
}
