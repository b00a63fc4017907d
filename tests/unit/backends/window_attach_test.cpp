// The window-attach option: a command substitution that asks xprop for the
// active window and hands the program --attach=<window> when there is one.
#include "backends/window_attach.hpp"
#include "core/text.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

using testkit::argvOf;
using testkit::Reply;
using testkit::StandIns;
using Args = std::vector<std::string>;

// The exact text is the point here: the delayed form waits a moment before
// asking, for a program (zenity) whose own window would otherwise be taken
// for the active one.
TEST(WindowAttach, DelayedFormWaitsFirst) {
    EXPECT_EQ(gvx::attachOption(true).rfind(" $(sleep .01;w=$(xprop ", 0), 0u) << gvx::attachOption(true);
    EXPECT_EQ(gvx::attachOption(false).rfind(" $(w=$(xprop ", 0), 0u) << gvx::attachOption(false);
}

// Only a window id is handed over: no window, no window manager, no xprop
// or an answer of any other form gives no option at all; alike in each
// shell that may be /bin/sh (Debian's dash, bash elsewhere, busybox ash,
// mksh, and posh, which reads a bare ")" of a case pattern as the end of the
// substitution).
TEST(WindowAttach, ArgvOfTheProgram) {
    struct Case {
        char const *name;
        bool xprop;
        Reply reply;
        Args argv;
    } const cases[] = {
        {"an active window", true, {"_NET_ACTIVE_WINDOW(WINDOW)\t0x1a00007\n"}, {"--attach=0x1a00007", "--go"}},
        {"upper-case digits", true, {"_NET_ACTIVE_WINDOW(WINDOW)\t0x1A0F\n"}, {"--attach=0x1A0F", "--go"}},
        {"no active window", true, {"_NET_ACTIVE_WINDOW(WINDOW)\t0x0\n"}, {"--go"}},
        {"no window manager", true, {"_NET_ACTIVE_WINDOW:  no such atom on any window.\n"}, {"--go"}},
        {"xprop fails", true, {"", 1, "xprop: unable to open display ''\n"}, {"--go"}},
        {"not a window id", true, {"_NET_ACTIVE_WINDOW(WINDOW)\t0x1;touch x\n"}, {"--go"}},
        {"no xprop", false, {}, {"--go"}},
    };
    std::string const shells[] = {"/bin/dash", "/bin/bash", "/bin/busybox sh", "/bin/mksh", "/bin/posh"};
    for (std::string const &shell : shells) {
        ASSERT_EQ(::access(shell.substr(0, shell.find(' ')).c_str(), X_OK), 0) << shell << " is not installed";
    }
    for (std::string const &shell : shells) {
        for (bool delayed : {false, true}) {
            for (Case const &c : cases) {
                StandIns s;
                s.add("prog");
                if (c.xprop) s.add("xprop", {c.reply});
                std::string const line = "prog" + gvx::attachOption(delayed) + " --go";
                EXPECT_EQ(argvOf(s, shell + " -c '" + gvx::replaceAll(line, "'", "'\\''") + "'", "prog"), c.argv)
                    << c.name << " in " << shell;
                if (c.xprop) {
                    // The format is a tab and the window id, which cut takes apart.
                    EXPECT_EQ(s.callsOf("xprop").at(0).args, (Args{"-root", "32x", "\t$0", "_NET_ACTIVE_WINDOW"}))
                        << c.name;
                }
            }
        }
    }
}
