// Hostile titles and starting colours through every colour backend, run by
// the real shell (and the real python 3 with a recording tkinter): nothing
// runs, and each program receives the caller's text or its replacement.
#include "support/oracle.hpp"
#include "core/call.hpp"
#include "gulvex.h"
#include "standin_env.hpp"

#include <gtest/gtest.h>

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

// Hostile starting texts of exactly 7 characters (so they are used as given)
// and a few that the quote guard replaces.
std::vector<std::string> const kHostileHex = {"#;>CAN;", "#&>CAN ", "#|>CAN|", "#\n>CAN\n", "#\\;>C;$", "#'>C'x",
                                              "#`>C`x", "#$(>C)"};

// A refused text is replaced as a whole, never trimmed or escaped. The decision comes from the
// test support's own rule, so the expectation doesn't depend on the library's guard.
std::string guarded(std::string const &text, char const *replacement) {
    return testkit::mustBeRefused(text) ? replacement : text;
}

// The replacement is the hex form of the start bytes that callAll passes: 128, 64, 32 are 80, 40,
// 20. Changing those bytes means changing this text too.
std::string expectedStart(std::string const &hex) {
    return testkit::mustBeRefused(hex) ? "#804020" : hex;
}

// The texts depend on the directory they name, so the calls and the expectations must use the same
// cwd to get the same list in the same order.
std::vector<std::string> titles(std::string const &cwd) { return standin_env::hostileTexts(cwd + "/CANARY"); }

// Calls the chooser with every hostile title (and the start #f5ca20), then
// with every hostile starting text (and the title "T"), from `cwd`.
std::string callAll(std::string const &cwd) {
    // A redirection such as ">CAN" would create its file relative to the current directory. Moving
    // there first puts such a file where the tests look for it; a failed move returns "chdir" and
    // fails their check for "done".
    if (::chdir(cwd.c_str()) != 0) return "chdir";
    unsigned char const start[3] = {128, 64, 32};
    unsigned char out[3];
    // The tests match recorded calls to texts by position, so the titles must come first and the
    // starting texts second. The answers are ignored, since only what the programs received
    // matters.
    for (std::string const &h : titles(cwd)) gulvex_colorChooser(h.c_str(), "#f5ca20", start, out);
    for (std::string const &hex : kHostileHex) gulvex_colorChooser("T", hex.c_str(), start, out);
    return "done";
}

// What one colour command was given, taken out of its arguments. A start of "(numbers)" means that
// the program gets three decimal values instead of a text, and the start checks are then skipped.
struct Received {
    std::string title;
    std::string start;
};

struct Backend {
    // Also the program's name: the recorded calls are looked up by it.
    char const *name;
    std::function<void(StandIns &)> install;
    char const *marker;  // part of an argument of the colour command only
    std::function<Received(Call const &)> read;
};

}  // namespace

TEST(ColorInjection, StandInsReceiveTheCallersTextAndNothingRuns) {
    // Shared by zenity, matedialog and qarma, which take the title and the colour in the same
    // form.
    auto zenity = [](Call const &c) {
        return Received{argWithPrefix(c, "--title="), argWithPrefix(c, "--color=")};
    };
    std::vector<Backend> const backends = {
        {"kdialog", [](StandIns &s) { s.add("kdialog"); }, "--getcolor",
         [](Call const &c) { return Received{argAfter(c, "--title"), argAfter(c, "--default")}; }},
        {"zenity", [](StandIns &s) { s.add("zenity", {{"3.44.0\n", 0, "", "--version", ""}}); }, "--color-selection",
         zenity},
        {"matedialog", [](StandIns &s) { s.add("matedialog"); }, "--color-selection", zenity},
        {"qarma", [](StandIns &s) { s.add("qarma"); }, "--color-selection", zenity},
        {"yad", [](StandIns &s) { s.add("yad"); }, "--color",
         [](Call const &c) { return Received{argWithPrefix(c, "--title="), argWithPrefix(c, "--init-color=")}; }},
        {"Xdialog", [](StandIns &s) { s.add("Xdialog"); }, "--colorsel",
         [](Call const &c) { return Received{c.args.at(1), "(numbers)"}; }},
    };
    for (Backend const &b : backends) {
        SCOPED_TRACE(b.name);
        StandIns s;
        b.install(s);
        std::string const cwd = canaryDir(s);
        Outcome const o = runScenario(desktop(s), [&] { return callAll(cwd); });
        ASSERT_EQ(o.value, "done");
        // The directory has to stay empty: a single file in it would mean that the shell ran part
        // of a title or of a starting text.
        EXPECT_EQ(testkit::directoryEntries(cwd), std::vector<std::string>{});
        std::vector<Call> calls;
        // Keeps the colour commands and drops other calls, such as zenity's version query, which
        // would shift the positions used below. The break counts a call once even if several of
        // its arguments contain the marker.
        for (Call const &c : s.callsOf(b.name))
            for (std::string const &a : c.args)
                if (a.find(b.marker) != std::string::npos) {
                    calls.push_back(c);
                    break;
                }
        auto const hostile = titles(cwd);
        // One colour command per chooser call, neither lost nor repeated. It must be an assertion,
        // because the loops below index calls up to this total.
        ASSERT_EQ(calls.size(), hostile.size() + kHostileHex.size());
        for (std::size_t i = 0; i < hostile.size(); ++i) {
            Received const r = b.read(calls[i]);
            std::string title = guarded(hostile[i], gvx::kInvalidTitle);
            // GTK reads "--help" in every argument of Xdialog: it gets a blank.
            if (std::string(b.name) == "Xdialog" && title == "--help") title = " " + title;
            EXPECT_EQ(r.title, title) << i;
            if (r.start != "(numbers)") {
                EXPECT_EQ(r.start, "#f5ca20") << i;
            }
        }
        for (std::size_t i = 0; i < kHostileHex.size(); ++i) {
            // The calls for the starting texts follow those for the titles, hence the offset by
            // hostile.size().
            Received const r = b.read(calls[hostile.size() + i]);
            EXPECT_EQ(r.title, "T");
            if (r.start != "(numbers)") {
                EXPECT_EQ(r.start, expectedStart(kHostileHex[i])) << i;
            }
        }
    }
}

TEST(ColorInjection, PythonReceivesTheCallersText) {
    std::string const python = systemPython3();
    ASSERT_FALSE(python.empty()) << "no system python3";
    StandIns s;
    linkReal(s, "python3", python);
    // The recording tkinter is found through PYTHONPATH. This path has to be absolute, because the
    // chooser's script keeps only the sys.path entries that begin with a slash.
    std::string const lib = testkit::fakePythonPath();
    std::string const record = s.file("record");
    std::string const cwd = canaryDir(s);
    Scenario sc = desktop(s);
    sc.env["PYTHONPATH"] = lib;
    sc.env["FAKE_TK_LOG"] = record;
    sc.env["FAKE_TK_ANSWER"] = "#ff8000";
    Outcome const o = runScenario(sc, [&] { return callAll(cwd); });
    ASSERT_EQ(o.value, "done");
    EXPECT_EQ(testkit::directoryEntries(cwd), std::vector<std::string>{});

    // One record triple (askcolor, colour, title) per call.
    std::vector<std::string> expected;
    // Built in the order of callAll: the titles with a fixed colour, then the starting texts with
    // the title "T". Comparing the flat list as a whole also catches a missing, repeated or
    // swapped call.
    for (std::string const &h : titles(cwd))
        expected.insert(expected.end(), {"askcolor", "#f5ca20", guarded(h, gvx::kInvalidTitle)});
    for (std::string const &hex : kHostileHex) expected.insert(expected.end(), {"askcolor", expectedStart(hex), "T"});
    EXPECT_EQ(standin_env::recordedTexts(record, {"color", "title"}), expected);
}

TEST(ColorInjection, AppleScriptGetsOnlyNumbers) {
    StandIns s;
    s.add("osascript");
    std::string const cwd = canaryDir(s);
    Scenario sc = desktop(s);
    // Reporting Darwin as the system name leads the chooser to osascript.
    sc.env["GVX_TEST_SYSNAME"] = "Darwin";
    Outcome const o = runScenario(sc, [&] { return callAll(cwd); });
    ASSERT_EQ(o.value, "done");
    EXPECT_EQ(testkit::directoryEntries(cwd), std::vector<std::string>{});
    // Looks at every osascript call, not only the colour command. CAN is part of the CANARY path
    // given to the titles and of starting texts such as "#;>CAN;", so one search covers both
    // sources.
    for (Call const &c : s.callsOf("osascript"))
        for (std::string const &a : c.args) EXPECT_EQ(a.find("CAN"), std::string::npos) << a;
}
