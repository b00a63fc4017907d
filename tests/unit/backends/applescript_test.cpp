// The AppleScript builders, checked through the arguments osascript
// receives from /bin/sh (a stand-in records them): one script line after
// each -e.
#include "backends/applescript.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

using namespace gvx;
using testkit::argvOf;
using Args = std::vector<std::string>;

namespace {

Box box(char const *type, int defaultButton, char const *title = "Copy", char const *message = "Go on?",
        char const *icon = "question") {
    return Box::from(title, message, type, icon, defaultButton);
}

FileTexts texts(std::string path, std::vector<std::string> patterns = {}, std::string title = "") {
    FileTexts t;
    t.title = std::move(title);
    t.defaultPath = std::move(path);
    t.patterns = std::move(patterns);
    return t;
}

// The script lines as osascript's arguments, each after its -e.
Args lines(std::vector<std::string> const &script) {
    Args out;
    for (std::string const &line : script) out.insert(out.end(), {"-e", line});
    return out;
}

// Before 10.9 the script runs inside a tell block of `application`.
Args framed(std::vector<std::string> script, char const *application = "System Events") {
    script.insert(script.begin(), {std::string("tell application \"") + application + "\"", "Activate"});
    script.push_back("end tell");
    return lines(script);
}

std::vector<std::string> const kButtonAnswer = {
    "if vButton is \"Yes\" then", "return 1", "else if vButton is \"OK\" then", "return 1",
    "else if vButton is \"No\" then", "return 2", "else", "return 0", "end if"};

// A message box's script: the display line, the reading of the button,
// Cancel answering 0.
std::vector<std::string> boxScript(std::string const &display) {
    std::vector<std::string> script = {"try", "set {vButton} to {button returned} of ( " + display};
    script.insert(script.end(), kButtonAnswer.begin(), kButtonAnswer.end());
    script.insert(script.end(), {"on error number -128", "0", "end try"});
    return script;
}

}  // namespace

// The exact lines are the point here: they document how the frame of
// older systems is put around the script lines.
TEST(AppleScriptBuilders, GoldenLinesOfTheFrame) {
    EXPECT_EQ(appleScript(false, " X "), "osascript  -e 'tell application \"System Events\"' -e 'Activate' X  -e 'end tell'");
    EXPECT_EQ(appleScript(true, " X ", "Finder"), "osascript  X ");
}

TEST(AppleScriptBuilders, MessageBoxArgv) {
    std::string const yesNo = "display dialog \"Go on?\" with title \"Copy\" with icon note buttons {\"No\", \"Yes\"} "
                              "default button \"No\" cancel button \"No\")";
    EXPECT_EQ(argvOf(appleScriptBox(box("yesno", 0), true), "osascript"), lines(boxScript(yesNo)));
    EXPECT_EQ(argvOf(appleScriptBox(box("yesno", 0), false), "osascript"), framed(boxScript(yesNo)));
    struct Case {
        Box b;
        char const *display;
    } const cases[] = {
        {box("okcancel", 1, "", "", "error"), "display dialog \"\" with icon stop )"},
        {box("okcancel", 0, "", "", "warning"), "display dialog \"\" with icon caution default button \"Cancel\" )"},
        {box("yesnocancel", 7),
         "display dialog \"Go on?\" with title \"Copy\" with icon note buttons {\"No\", \"Yes\", \"Cancel\"} "
         "cancel button \"Cancel\")"},
        {box("yesnocancel", 2),
         "display dialog \"Go on?\" with title \"Copy\" with icon note buttons {\"No\", \"Yes\", \"Cancel\"} "
         "default button \"No\" cancel button \"Cancel\")"},
        {box(nullptr, 1), "display dialog \"Go on?\" with title \"Copy\" with icon note buttons {\"OK\"} default button \"OK\" )"},
        // A literal's quotes and backslashes are escaped for AppleScript.
        {box("ok", 1, "a\\b", "say \"hi\""),
         "display dialog \"say \\\"hi\\\"\" with title \"a\\\\b\" with icon note buttons {\"OK\"} default button \"OK\" )"},
    };
    for (Case const &c : cases)
        EXPECT_EQ(argvOf(appleScriptBox(c.b, true), "osascript"), lines(boxScript(c.display))) << c.display;
}

// Only a null default asks for a password: an empty one is an ordinary,
// empty entry whose typing shows.
TEST(AppleScriptBuilders, InputArgv) {
    struct Case {
        input::Texts t;
        bool osx109;
        std::string display;
    } const cases[] = {
        {{"T", "M", "D"}, true, "display dialog \"M\" default answer \"D\" with title \"T\" with icon note"},
        {{"T", "M", nullptr}, true, "display dialog \"M\" default answer \"\" hidden answer true with title \"T\" with icon note"},
        {{"T", "M", ""}, true, "display dialog \"M\" default answer \"\" with title \"T\" with icon note"},
        {{"", "", ""}, false, "display dialog \"\" default answer \"\" with icon note"},
    };
    for (Case const &c : cases) {
        std::vector<std::string> const script = {"try", c.display, "\"1\" & text returned of result",
                                                 "on error number -128", "0", "end try"};
        EXPECT_EQ(argvOf(appleInput(c.t, c.osx109), "osascript"), c.osx109 ? lines(script) : framed(script)) << c.display;
    }
}

// From 10.9 on the colour panel is asked of the frontmost application; its
// components are 16-bit.
TEST(AppleScriptBuilders, ColourAndNotificationArgv) {
    ColorCall colour;
    colour.start.rgb[0] = 245;
    colour.start.rgb[1] = 202;
    colour.start.rgb[2] = 32;
    std::vector<std::string> const reading = {
        "set mystring to ((item 1 of mycolor) div 256 as integer) as string", "repeat with i from 2 to the count of mycolor",
        "set mystring to mystring & \" \" & ((item i of mycolor) div 256 as integer) as string", "end repeat", "mystring",
        "on error number -128", "end try"};
    for (bool osx109 : {true, false}) {
        std::vector<std::string> script = {"try", std::string(osx109 ? "tell app (path to frontmost application as "
                                                                       "Unicode text) to "
                                                                     : "") +
                                                      "set mycolor to choose color default color {62720,51712,8192}"};
        script.insert(script.end(), reading.begin(), reading.end());
        EXPECT_EQ(argvOf(appleColor(colour, osx109), "osascript"), osx109 ? lines(script) : framed(script)) << osx109;
    }
    std::vector<std::string> const notice = {
        "try", "display notification \"line one\nline two \" with title \"Build\" ", "end try"};
    EXPECT_EQ(argvOf(appleNotify({"Build", "line one\nline two", "warning"}, true), "osascript"), lines(notice));
    EXPECT_EQ(argvOf(appleNotify({"Build", "line one\nline two", "warning"}, false), "osascript"), framed(notice));
}

// Types are named by extension; a pattern too short to name one is left
// out, and with none left there is no type list at all.  Before 10.9 the
// save dialog's chooser is asked of the Finder.
TEST(AppleScriptBuilders, FileDialogsArgv) {
    auto chooser = [](std::string const &line) {
        return std::vector<std::string>{"try", line, "on error number -128", "end try"};
    };
    struct Case {
        char const *name;
        std::string command;
        Args argv;
    };
    FileTexts several = texts("/Users/u/a.txt", {"*.png"}, "T");
    several.multiple = true;
    std::vector<Case> const cases = {
        {"save on 10.8", appleSave(texts(""), false), framed(chooser("POSIX path of ( choose file name )"), "Finder")},
        {"save", appleSave(texts("/Users/u/report.txt", {}, "T"), true),
         lines(chooser("POSIX path of ( choose file name with prompt \"T\" default location \"/Users/u\" default name "
                       "\"report.txt\" )"))},
        {"open, two types", appleOpen(texts("", {"*.png", "*.jpg"}), true),
         lines(chooser("POSIX path of ( choose file of type {\"png\",\"jpg\"} )"))},
        {"open, short patterns left out", appleOpen(texts("", {"*", "*.txt", ""}), true),
         lines(chooser("POSIX path of ( choose file of type {\"txt\"} )"))},
        {"open, no type left", appleOpen(texts("/Users/u/a.txt", {"*", "a"}), true),
         lines(chooser("POSIX path of ( choose file default location \"/Users/u\" )"))},
        {"open several", appleOpen(several, true),
         lines({"try",
                "set mylist to choose file with prompt \"T\" default location \"/Users/u\" of type {\"png\"} multiple "
                "selections allowed true ",
                "set mystring to POSIX path of item 1 of mylist", "repeat with  i from 2 to the count of mylist",
                "set mystring to mystring & \"|\"", "set mystring to mystring & POSIX path of item i of mylist",
                "end repeat", "mystring", "on error number -128", "end try"})},
        // The folder's default path is used whole.
        {"folder", appleFolder(texts("/srv"), true), lines(chooser("POSIX path of ( choose folder default location \"/srv\" )"))},
        {"folder on 10.8", appleFolder(texts("/srv/a.txt", {}, "T"), false),
         framed(chooser("POSIX path of ( choose folder with prompt \"T\" default location \"/srv/a.txt\" )"))},
    };
    for (Case const &c : cases) EXPECT_EQ(argvOf(c.command, "osascript"), c.argv) << c.name;
}
