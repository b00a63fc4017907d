// zenity 3 and zenity 4 receive the options each understands: zenity 4
// (GTK 4) names the icon --icon where 3 took --icon-name or --window-icon,
// asks before replacing a file by itself and warns of --confirm-overwrite,
// and ignores --attach with a warning.  With gulvex_silent set, no warning
// of zenity reaches the caller's standard error, the notification's neither.
#include "gulvex.h"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

using testkit::Reply;
using testkit::runScenario;
using testkit::StandIns;

namespace {

using Args = std::vector<std::string>;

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

TEST(ZenityVersions, EachDialogGetsTheOptionsOfTheInstalledZenity) {
    for (Version const &v : kVersions) {
        for (DialogCase const &c : dialogCases()) {
            SCOPED_TRACE(std::string(v.line) + " " + c.name);
            StandIns s;
            s.add("zenity", {{std::string(v.line) + "\n", 0, "", "--version"}, {c.answer, 0, kWarning}});
            s.add("xprop", {{"_NET_ACTIVE_WINDOW(WINDOW)\t0x1a00007\n"}});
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

}  // namespace
