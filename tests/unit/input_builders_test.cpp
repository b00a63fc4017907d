// The input box's command builders, checked as text (no program runs).
#include "backends/applescript.hpp"
#include "backends/tkinter.hpp"

#include <gtest/gtest.h>

using namespace gvx;

namespace {

bool has(std::string const &text, std::string const &part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(InputBuilders, PasswordModeOfEveryDesktopBackend) {
    // The two commands of a case differ only in the default, D or null, so any difference between
    // them comes from password mode.
    struct Case {
        char const *name;
        std::string text, password;
        char const *textPart, *passwordPart;
    } const cases[] = {
        {"applescript", appleInput({"T", "M", "D"}, true), appleInput({"T", "M", nullptr}, true),
         "default answer \"D\" with title", "default answer \"\" hidden answer true with title"},
        {"python3", python3Input({"T", "M", "D"}, "python3"), python3Input({"T", "M", nullptr}, "python3"),
         "askstring(title='T',prompt='M',initialvalue='D',);", "askstring(title='T',prompt='M',show='*');"},
        {"python2", python2Input({"T", "M", "D"}, {"python2"}), python2Input({"T", "M", nullptr}, {"python2"}),
         "tkSimpleDialog.askstring(title='T',prompt='M',initialvalue='D',);\nif res is None :\n\tprint 0",
         "askstring(title='T',prompt='M',show='*');"},
    };
    for (Case const &c : cases) {
        EXPECT_TRUE(has(c.text, c.textPart)) << c.name << ": " << c.text;
        EXPECT_TRUE(has(c.password, c.passwordPart)) << c.name << ": " << c.password;
    }
    // Before 10.9 the dialog runs inside a tell block.
    EXPECT_EQ(appleInput({"", "", ""}, false),
              "osascript  -e 'tell application \"System Events\"' -e 'Activate' -e 'try' -e 'display dialog \"\" "
              "default answer \"\" with icon note' -e '\"1\" & text returned of result' -e 'on error number -128' -e '0' "
              "-e 'end try' -e 'end tell'");
    // The path filter has to run before the import: it drops the empty entry that -c puts first,
    // so no module is taken from the current directory. In the command each inner quote is written
    // \", which the shell's double quotes turn into a plain quote for Python. The space before the
    // closing ''' keeps the shell's own apostrophe apart from it.
    EXPECT_TRUE(has(python2Input({"T", "M", ""}, {"python2", true, false}),
                    "python2 -i -S -c \"import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import Tkinter,tkSimpleDialog;root=Tkinter.Tk();root.withdraw();import os;"
                    "os.system('''/usr/bin/osascript -e 'tell app \\\"Finder\\\" to set frontmost of process \\\"Python\\\" to true' ''');"));
}

// Only a null default asks for a password: an empty one is an ordinary,
// empty entry whose typing shows.
TEST(InputBuilders, EmptyDefaultIsNoPassword) {
    struct Case {
        char const *name;
        std::string command;
        // `entry` shows that the command really asks for a text, without which the missing
        // `hiding` would prove nothing. For AppleScript a null default also gives an empty default
        // answer, so only "hidden answer" tells the two modes apart.
        char const *entry, *hiding;
    } const cases[] = {
        {"applescript", appleInput({"T", "M", ""}, true), "default answer \"\" with title", "hidden answer"},
        {"python3", python3Input({"T", "M", ""}, "python3"), "askstring(", "show="},
    };
    for (Case const &c : cases) {
        EXPECT_TRUE(has(c.command, c.entry)) << c.name << ": " << c.command;
        EXPECT_FALSE(has(c.command, c.hiding)) << c.name << ": " << c.command;
    }
}
