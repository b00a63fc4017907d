// Hostile titles, messages and icon names through every notification
// backend, run by the real shell, the real python 3 (recording dbus module)
// and the real perl (recording Net::DBus): nothing runs, and each program
// receives the caller's texts or their replacements.
#include "support/oracle.hpp"
#include "core/call.hpp"
#include "core/text.hpp"
#include "gulvex.h"
#include "standin_env.hpp"
#include "support/applescript.hpp"

#include <gtest/gtest.h>

#include <thread>

#include <chrono>

#include <dirent.h>
#include <functional>
#include <string>
#include <unistd.h>

using namespace testkit;
using standin_env::argAfter;
using standin_env::argWithPrefix;
using standin_env::canaryDir;
using standin_env::desktop;
using standin_env::linkReal;
using standin_env::systemPython3;

namespace {

struct Texts {
    std::string title, message, icon;
};

// Each hostile text as title, message and icon at once, then each pair
// whose first text would swallow the quote closing it as title and message.
std::vector<Texts> calls(std::string const &cwd) {
    std::string const canary = cwd + "/CANARY";
    std::vector<Texts> out;
    for (std::string const &h : standin_env::hostileTexts(canary)) out.push_back({h, h, h});
    for (HostilePair const &p : hostilePairs(canary)) out.push_back({p.first, p.second, p.first});
    return out;
}

// What the call should hand over: the texts or their replacements.
Texts expectedFor(Texts const &t) {
    auto guarded = [](std::string const &text, char const *replacement) {
        return testkit::mustBeRefused(text) ? std::string(replacement) : text;
    };
    return {guarded(t.title, gvx::kInvalidTitle), guarded(t.message, gvx::kInvalidMessage), guarded(t.icon, "info")};
}

// `afterEach` (when given) gets the number of popups sent so far.
std::string callAll(std::string const &cwd, std::function<void(std::size_t)> const &afterEach = nullptr) {
    if (::chdir(cwd.c_str()) != 0) return "chdir";
    std::size_t sent = 0;
    for (Texts const &t : calls(cwd)) {
        gulvex_notifyPopup(t.title.c_str(), t.message.c_str(), t.icon.c_str());
        if (afterEach) afterEach(++sent);
    }
    return "done";
}

// Drops the blank that the command puts after the message.
std::string withoutFinalBlank(std::string s) {
    if (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The zenity and yad text: the title, a line break, the message, a blank.
std::string joinedText(Texts const &t) { return t.title + "\n" + t.message + " "; }

struct Backend {
    char const *name;
    char const *program;
    std::function<void(StandIns &)> install;
    std::map<std::string, std::optional<std::string>> env;
    char const *marker;
    // Compares one call with what it should have received.
    std::function<void(Call const &, Texts const &)> check;
};

}  // namespace

TEST(NotifyInjection, StandInsReceiveTheCallersTextsAndNothingRuns) {
    std::vector<Backend> const backends = {
        {"remote notify-send", "notify-send",
         [](StandIns &s) {
             s.add("dunstify", {{"name:dunst\n", 0, "", "-s", ""}});
             s.add("notify-send");
         },
         {{"SSH_TTY", "/dev/pts/4"}}, "",
         [](Call const &c, Texts const &t) {
             // A text starting with "-" would be an option: the options are ended first.
             std::vector<std::string> want{t.title, t.message};
             if (t.title[0] == '-' || t.message[0] == '-') want.insert(want.begin(), "--");
             EXPECT_EQ(c.args, want);
         }},
        {"osascript", "osascript", [](StandIns &s) { s.add("osascript"); }, {{"GVX_TEST_SYSNAME", "Darwin"}},
         "display notification",
         [](Call const &c, Texts const &t) {
             std::vector<std::string> got;
             for (std::string const &a : c.args)
                 if (a.rfind("display notification", 0) == 0) got = readAppleScript(a).literals;
             ASSERT_EQ(got.size(), 2u);
             EXPECT_EQ(withoutFinalBlank(got[0]), t.message);
             EXPECT_EQ(got[1], t.title);
         }},
        {"kdialog", "kdialog", [](StandIns &s) { s.add("kdialog"); }, {}, "--passivepopup",
         [](Call const &c, Texts const &t) {
             EXPECT_EQ(argAfter(c, "--icon"), t.icon);
             EXPECT_EQ(argAfter(c, "--title"), t.title);
             EXPECT_EQ(argAfter(c, "--passivepopup"), t.message + " ");
         }},
        {"yad", "yad", [](StandIns &s) { s.add("yad"); }, {}, "--notification",
         [](Call const &c, Texts const &t) {
             EXPECT_EQ(argWithPrefix(c, "--image="), t.icon);
             EXPECT_EQ(argWithPrefix(c, "--text="), joinedText(t));
         }},
        {"notify-send", "notify-send", [](StandIns &s) { s.add("notify-send"); }, {}, "-i",
         [](Call const &c, Texts const &t) {
             std::string const summary = t.title + " | " + testkit::oneLineForm(t.message);
             std::vector<std::string> want{"-i", t.icon, summary};
             if (summary[0] == '-') want.insert(want.begin() + 2, "--");
             EXPECT_EQ(c.args, want);
         }},
        {"zenity", "zenity", [](StandIns &s) { s.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}}); }, {},
         "--notification",
         [](Call const &c, Texts const &t) {
             // A text starting with "-" is joined to its option, where
             // GTK does not read it as one of its own.
             auto value = [&](std::string const &option, std::string const &text) {
                 return text[0] == '-' ? argWithPrefix(c, option + "=") : argAfter(c, option);
             };
             EXPECT_EQ(value("--window-icon", t.icon), t.icon);
             EXPECT_EQ(value("--text", joinedText(t)), joinedText(t));
         }},
    };
    for (Backend const &b : backends) {
        SCOPED_TRACE(b.name);
        StandIns s;
        b.install(s);
        std::string const cwd = canaryDir(s);
        Scenario sc = desktop(s);
        for (auto const &[k, v] : b.env) sc.env[k] = v;
        // yad's notification runs in the background: each popup is waited
        // for until its stand-in has recorded it, so the records keep the
        // order of the calls.
        auto recorded = [&](std::size_t sent) {
            for (int wait = 0; wait < 300; ++wait) {
                std::size_t n = 0;
                for (Call const &c : s.callsOf(b.program))
                    for (std::string const &a : c.args) n += a.find(b.marker) != std::string::npos;
                if (n >= sent) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        Outcome const o = runScenario(sc, [&] {
            return callAll(cwd, std::string(b.name) == "yad" ? std::function<void(std::size_t)>(recorded) : nullptr);
        });
        ASSERT_EQ(o.value, "done");
        EXPECT_EQ(testkit::directoryEntries(cwd), std::vector<std::string>{});
        std::vector<Call> popups;
        for (Call const &c : s.callsOf(b.program)) {
            bool popup = *b.marker == '\0';
            for (std::string const &a : c.args) popup |= a.find(b.marker) != std::string::npos;
            if (popup) popups.push_back(c);
        }
        auto const sent = calls(cwd);
        ASSERT_EQ(popups.size(), sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE(::testing::PrintToString(sent[i].title));
            b.check(popups[i], expectedFor(sent[i]));
        }
    }
}

// The D-Bus backends: the interpreters parse their literals, the fake
// modules record what the notification service would have been given.
TEST(NotifyInjection, InterpretersReceiveTheCallersTexts) {
    struct Interpreter {
        char const *name;
        std::string path;
        char const *libVariable;
    } const interpreters[] = {
        {"perl", "/usr/bin/perl", "PERL5LIB"},
        {"python3", systemPython3(), "PYTHONPATH"},
    };
    for (Interpreter const &in : interpreters) {
        SCOPED_TRACE(in.name);
        if (in.path.empty() || ::access(in.path.c_str(), X_OK) != 0) {
            ADD_FAILURE() << "missing " << in.name;
            continue;
        }
        StandIns s;
        linkReal(s, in.name, in.path);
        std::string const lib = std::string(in.name) == "perl" ? testkit::fakePerlPath() : testkit::fakePythonPath();
        std::string const record = s.file("record");
        std::string const cwd = canaryDir(s);
        Scenario sc = desktop(s);
        sc.env[in.libVariable] = lib;
        sc.env["FAKE_TK_LOG"] = record;
        Outcome const o = runScenario(sc, [&] { return callAll(cwd); });
        ASSERT_EQ(o.value, "done");
        EXPECT_EQ(testkit::directoryEntries(cwd), std::vector<std::string>{});
        std::vector<std::string> expected;
        for (Texts const &sent : calls(cwd)) {
            Texts const t = expectedFor(sent);
            expected.insert(expected.end(), {"Notify", t.icon, t.title, t.message});
        }
        EXPECT_EQ(standin_env::recordedTexts(record, {"icon", "summary", "body"}), expected);
    }
}
