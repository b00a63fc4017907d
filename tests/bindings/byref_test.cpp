// The entry points for bindings that pass every argument by address: "NULL"
// for a null text on the way in (input box only) and on the way out, the
// answer written into the caller's own storage, query mode, and the
// colour chooser's mid-grey start.  A zenity stand-in serves every dialog.
#include "gulvex.h"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

using testkit::Reply;
using testkit::runScenario;
using testkit::StandIns;

namespace {

constexpr char kQuery[] = "gulvex_query";

// A zenity 3.44 stand-in whose dialog call gives `answer`.
void zenityAnswering(StandIns &s, Reply answer) { s.add("zenity", {{"3.44.0\n", 0, "", "--version"}, answer}); }

testkit::Scenario desktop(StandIns const &s) {
    return {{{"PATH", s.path()}, {"DISPLAY", ":99"}, {"SSH_TTY", std::nullopt}, {"XDG_SESSION_DESKTOP", std::nullopt}}};
}

// The arguments of the stand-in's dialog call (the one after --version).
std::vector<std::string> dialogArgs(StandIns const &s) {
    for (auto const &call : s.callsOf("zenity"))
        if (call.args.empty() || call.args[0] != "--version") return call.args;
    return {};
}

bool has(std::vector<std::string> const &args, std::string const &arg) {
    for (auto const &a : args)
        if (a == arg) return true;
    return false;
}

// Runs a text entry point on a 1024-byte caller buffer that first holds
// `initial`; the value is "<returned>|<buffer>", where <returned> is "buffer"
// when the caller's buffer came back, else "(null)" or "other".
template <typename Call>
std::string onBuffer(char const *initial, Call call) {
    static char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%s", initial);
    char *text = buffer;
    char *const returned = call(&text);
    std::string const which = returned == buffer ? "buffer" : returned ? "other" : "(null)";
    return which + "|" + buffer;
}

}  // namespace

TEST(ByReferenceInput, NullTextInAndOut) {
    struct Case {
        char const *what;
        char const *initial;
        Reply answer;
        char const *expected;
        bool password;
    } const cases[] = {
        {"\"NULL\" asks for a password", "NULL", {"s3cret\n"}, "buffer|s3cret", true},
        {"an empty default is a plain entry", "", {"abc\n"}, "buffer|abc", false},
        {"a default is offered", "start", {"abc\n"}, "buffer|abc", false},
        {"cancel writes NULL", "start", {"", 1}, "(null)|NULL", false},
        {"an empty answer is a text", "x", {"\n"}, "buffer|", false},
    };
    for (Case const &c : cases) {
        StandIns s;
        zenityAnswering(s, c.answer);
        auto out = runScenario(desktop(s), [&] {
            return onBuffer(c.initial, [](char **text) { return gvx_inputBox("Name", "Who?", text); });
        });
        EXPECT_EQ(out.value, c.expected) << c.what;
        auto const args = dialogArgs(s);
        EXPECT_EQ(has(args, "--hide-text"), c.password) << c.what;
        if (!c.password) {
            EXPECT_TRUE(has(args, std::string("--entry-text=") + c.initial)) << c.what;
        }
    }
}

TEST(ByReferenceMessage, ResultGoesIntoTheCallersInt) {
    struct Case {
        char const *type;
        int status;  // zenity's exit status
        int expected;
    } const cases[] = {
        {"yesno", 1, 0},
        {"yesno", 0, 1},
        {"okcancel", 0, 1},
    };
    for (Case const &c : cases) {
        StandIns s;
        zenityAnswering(s, {"", c.status});
        auto out = runScenario(desktop(s), [&] {
            int button = 1;
            int const returned = gvx_messageBox("T", "M", c.type, "question", &button);
            return std::to_string(returned) + "," + std::to_string(button);
        });
        EXPECT_EQ(out.value, std::to_string(c.expected) + "," + std::to_string(c.expected)) << c.type;
    }
}

TEST(ByReferenceQuery, EveryEntryPointLeavesTheWordAndNoMarker) {
    StandIns s;
    zenityAnswering(s, {"never shown\n"});
    auto out = runScenario(desktop(s), [] {
        int button = 0;
        int const result = gvx_messageBox(kQuery, "m", "ok", "info", &button);
        std::string r = "message " + std::to_string(result) + "," + std::to_string(button) + " " + gulvex_response + "\n";
        int count = 1, multiple = 1;
        char const *patterns[] = {"*.txt"};
        r += "input " + onBuffer("NULL", [](char **t) { return gvx_inputBox(kQuery, "m", t); }) + "\n";
        r += "save " + onBuffer("NULL", [&](char **t) { return gvx_saveFileDialog(kQuery, t, &count, patterns, "d"); }) +
             "\n";
        r += "open " +
             onBuffer("", [&](char **t) { return gvx_openFileDialog(kQuery, t, &count, patterns, "", &multiple); }) +
             "\n";
        r += "folder " + onBuffer("/", [](char **t) { return gvx_selectFolderDialog(kQuery, t); }) + "\n";
        r += "color " + onBuffer("NULL", [](char **t) { return gvx_colorChooser(kQuery, t); }) + "\n";
        return r;
    });
    EXPECT_EQ(out.value,
              "message 1,1 zenity\n"
              "input (null)|zenity\n"
              "save (null)|zenity\n"
              "open (null)|zenity\n"
              "folder (null)|zenity\n"
              "color (null)|zenity3\n");
    // A query shows nothing: the only program that ran is the version probe.
    for (auto const &call : s.calls()) EXPECT_EQ(call.program + " " + call.joined(), "zenity --version");
}

// A query writes no more than the smallest buffer the dialog allows: 8
// bytes for the colour chooser, whose longest answer is "#rrggbb", 16 for
// the others (the longest query words are longer than that).
TEST(ByReferenceQuery, TheWordFitsTheSmallestBuffer) {
    StandIns s;
    s.add("python3");  // tkinter "imports": the only backend
    auto out = runScenario(desktop(s), [] {
        auto guarded = [](std::size_t size, auto call) {
            std::string buffer(size + 8, '#');
            buffer.replace(0, 5, std::string("NULL", 5));
            char *text = buffer.data();
            call(&text);
            return std::string(buffer.c_str()) + (buffer.substr(size) == std::string(8, '#') ? "" : " OVERRUN");
        };
        std::string r = "colour " + guarded(8, [](char **t) { gvx_colorChooser(kQuery, t); }) + " (" + gulvex_response + ")\n";
        r += "input " + guarded(16, [](char **t) { gvx_inputBox(kQuery, "m", t); }) + "\n";
        r += "folder " + guarded(16, [](char **t) { gvx_selectFolderDialog(kQuery, t); }) + "\n";
        return r;
    });
    EXPECT_EQ(out.value,
              "colour python3 (python3-tkinter)\n"
              "input python3-tkinter\n"
              "folder python3-tkinter\n");
}

TEST(ByReferenceQuery, AQueryAnsweredWithNullWritesNull) {
    StandIns s;  // no dialog program: the prompt on the process's own terminal
    auto out = testkit::runOnTerminal(
        {{{"PATH", s.path()}, {"DISPLAY", std::nullopt}, {"SSH_TTY", std::nullopt}}},
        [] { return onBuffer("abc", [](char **t) { return gvx_inputBox(kQuery, "m", t); }) + " " + gulvex_response; },
        [](testkit::Terminal &) {});
    EXPECT_EQ(out.value, "(null)|NULL basicinput");
}

TEST(ByReferenceColor, StartsFromMidGreyUnlessGivenAHexText) {
    struct Case {
        char const *initial;
        char const *seen;  // the starting colour zenity is given
    } const cases[] = {
        {"NULL", "--color=#808080"},
        {"", "--color=#808080"},
        {"#ff8000", "--color=#ff8000"},
    };
    for (Case const &c : cases) {
        StandIns s;
        zenityAnswering(s, {"rgb(18,171,159)\n"});
        auto out = runScenario(desktop(s), [&] {
            return onBuffer(c.initial, [](char **t) { return gvx_colorChooser("Colour", t); });
        });
        EXPECT_EQ(out.value, "buffer|#12ab9f") << c.initial;
        EXPECT_TRUE(has(dialogArgs(s), c.seen)) << c.initial << ": " << testkit::Call{"", dialogArgs(s)}.joined();
    }
}

TEST(ByReferenceFiles, DefaultPathsAndCountsPassThrough) {
    // "NULL" is an ordinary default path for the file dialogs.
    {
        StandIns s;
        zenityAnswering(s, {s.file("report.txt") + "\n"});
        auto out = runScenario(desktop(s), [] {
            int count = 0;
            return onBuffer("NULL", [&](char **t) { return gvx_saveFileDialog("Save", t, &count, nullptr, nullptr); });
        });
        EXPECT_EQ(out.value, "buffer|" + s.file("report.txt"));
        EXPECT_TRUE(has(dialogArgs(s), "--filename=" + testkit::workingDirectory() + "/NULL"));
    }
    {
        StandIns s;
        zenityAnswering(s, {"", 1});
        auto out = runScenario(desktop(s), [] {
            int count = 0;
            return onBuffer("NULL", [&](char **t) { return gvx_saveFileDialog("Save", t, &count, nullptr, nullptr); });
        });
        EXPECT_EQ(out.value, "(null)|NULL") << "cancel";
    }
    // Both ints of the open dialog are read through their pointers.
    {
        StandIns s;
        testkit::writeFile(s.file("a.txt"), "a");
        testkit::writeFile(s.file("b.txt"), "b");
        zenityAnswering(s, {s.file("a.txt") + "\n" + s.file("b.txt") + "\n"});
        auto out = runScenario(desktop(s), [&] {
            int count = 1, multiple = 1;
            char const *patterns[] = {"*.txt"};
            return onBuffer(s.root().c_str(), [&](char **t) {
                return gvx_openFileDialog("Open", t, &count, patterns, "Texts", &multiple);
            });
        });
        EXPECT_EQ(out.value, "buffer|" + s.file("a.txt") + "|" + s.file("b.txt"));
        auto const args = dialogArgs(s);
        EXPECT_TRUE(has(args, "--multiple"));
        std::string const joined = testkit::Call{"", args}.joined();
        EXPECT_NE(joined.find("*.txt"), std::string::npos) << joined;
    }
    {
        StandIns s;
        zenityAnswering(s, {s.root() + "\n"});
        auto out = runScenario(desktop(s), [] {
            return onBuffer("NULL", [](char **t) { return gvx_selectFolderDialog("Folder", t); });
        });
        EXPECT_EQ(out.value, "buffer|" + s.root());
    }
}

// A null pointer where the caller's int or text pointer belongs is taken as
// "0" and "no default", and nothing is written back.
TEST(ByReferenceNullPointers, AreNotFollowed) {
    StandIns s;
    zenityAnswering(s, {"typed\n"});
    auto out = runScenario(desktop(s), [] {
        std::string r = std::to_string(gvx_messageBox(kQuery, "m", "ok", "info", nullptr));
        r += gvx_inputBox(kQuery, "m", nullptr) ? " marker" : " null";
        char *nothing = nullptr;
        r += gvx_inputBox("T", "m", &nothing) ? " text" : " null";
        return r;
    });
    EXPECT_EQ(out.value, "1 null null");
    EXPECT_TRUE(has(dialogArgs(s), "--hide-text")) << "a null default input asks for a password";
}
