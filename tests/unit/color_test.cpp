// The colour chooser: starting colour, answer readers, every backend on
// stand-ins, query mode and the input-box fallback.
#include "gulvex.h"
#include "input/color.hpp"
#include "standin_env.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace testkit;
using standin_env::argAfter;
using standin_env::argWithPrefix;
using standin_env::desktop;
using standin_env::lastCallWith;

namespace {

// std::to_string takes each byte as an int, so 32 gives "32" and not a blank. The parameter is
// really a pointer and must point to three readable bytes.
std::string bytes(unsigned char const rgb[3]) {
    return std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2]);
}

// Calls the chooser (starting bytes 128,64,32, a result array prefilled
// with 1,2,3) and reports "answer|r,g,b".
std::string choose(char const *title, char const *hex) {
    unsigned char const start[3] = {128, 64, 32};
    // The prefill differs from the start bytes, so the report tells the outcomes apart: 1,2,3
    // means that the array wasn't touched, 128,64,32 that the start was written to it.
    unsigned char out[3] = {1, 2, 3};
    // The answer may point into a buffer that the next chooser call overwrites, so it is turned
    // into a string before returning. A null answer is reported as "(null)".
    char const *answer = gulvex_colorChooser(title, hex, start, out);
    return orNull(answer) + "|" + bytes(out);
}

}  // namespace

// The length alone decides: seven characters are taken as given, while six, eight or a null
// pointer fall back to the bytes. Text and bytes must describe the same colour: "#f5ca20" gives
// 245,202,32, and the bytes 128,64,32 give "#804020".
TEST(ColorStart, HexTextWinsWhenSevenCharactersLong) {
    unsigned char const rgb[3] = {128, 64, 32};
    struct Case {
        char const *hex;
        char const *text;
        char const *bytes;
    } const cases[] = {
        {"#f5ca20", "#f5ca20", "245,202,32"},
        {"#F5CA20", "#F5CA20", "245,202,32"},
        {"#zz1234", "#zz1234", "0,18,52"},  // used as given, unreadable pair 0
        {"xa7a7a7", "xa7a7a7", "167,167,167"},  // the first character is not tested
        {nullptr, "#804020", "128,64,32"},
        {"#f5ca2", "#804020", "128,64,32"},
        {"#f5ca200", "#804020", "128,64,32"},
    };
    for (Case const &c : cases) {
        gvx::ColorStart const s = gvx::startingColor(c.hex, rgb);
        EXPECT_EQ(s.text, c.text) << orNull(c.hex);
        EXPECT_EQ(bytes(s.rgb), c.bytes) << orNull(c.hex);
    }
    // With neither a text nor bytes the start is black, so both pointers may be null.
    EXPECT_EQ(gvx::startingColor(nullptr, nullptr).text, "#000000");
}

// Hex hands back the answer as typed, so "#FF8000" keeps its capitals, while the long and rgb
// forms are rewritten as six lower-case digits. In "#ffff80800000" the groups ffff, 8080 and 0000
// come down to ff, 80 and 00.
TEST(ColorAnswers, ReadersFollowEachBackendsForm) {
    using gvx::ColorReading;
    struct Case {
        ColorReading how;
        char const *line;
        char const *text;  // "(null)" when refused
        char const *bytes;  // the array afterwards, prefilled with 1,2,3
    } const cases[] = {
        {ColorReading::Decimal, "255 128 0", "#ff8000", "255,128,0"},
        {ColorReading::Hex, "#FF8000", "#FF8000", "255,128,0"},
        {ColorReading::Zenity, "#ffff80800000", "#ff8000", "255,128,0"},
        {ColorReading::Zenity, "#ff8000", "#ff8000", "255,128,0"},
        {ColorReading::Zenity, "rgb(255,128,0)", "#ff8000", "255,128,0"},
        {ColorReading::Zenity, "rgba(255,128,0,0.5)", "#ff8000", "255,128,0"},
        // Answers that are not a colour are refused whole and leave the array.
        {ColorReading::Decimal, "255", "(null)", "1,2,3"},
        {ColorReading::Decimal, "garbage", "(null)", "1,2,3"},
        {ColorReading::Decimal, "256 0 0", "(null)", "1,2,3"},
        {ColorReading::Decimal, "-1 0 0", "(null)", "1,2,3"},
        {ColorReading::Hex, "#", "(null)", "1,2,3"},
        {ColorReading::Hex, "#1", "(null)", "1,2,3"},
        {ColorReading::Hex, "#ff8", "(null)", "1,2,3"},
        {ColorReading::Hex, "#gg8000", "(null)", "1,2,3"},
        {ColorReading::Hex, "#ff80001", "(null)", "1,2,3"},
        {ColorReading::Hex, "ff8000", "(null)", "1,2,3"},
        {ColorReading::Zenity, "#", "(null)", "1,2,3"},
        {ColorReading::Zenity, "#1", "(null)", "1,2,3"},
        {ColorReading::Zenity, "#zz8000", "(null)", "1,2,3"},
        {ColorReading::Zenity, "#ffff8080000z", "(null)", "1,2,3"},
        {ColorReading::Zenity, "#ffff8080000", "(null)", "1,2,3"},  // neither 7 nor 13 characters
        {ColorReading::Zenity, "orange", "(null)", "1,2,3"},
        {ColorReading::Zenity, "rgb(1,2)", "(null)", "1,2,3"},
        {ColorReading::Zenity, "rgb(300,0,0)", "(null)", "1,2,3"},
        {ColorReading::Zenity, "a-very-long-colour-name", "(null)", "1,2,3"},
    };
    for (Case const &c : cases) {
        // Prefilled anew for each case, so that a refused answer shows as 1,2,3 and can't inherit
        // the colour of the case before. This catches a reader that stores the first channels
        // before it refuses a later one.
        unsigned char rgb[3] = {1, 2, 3};
        std::optional<std::string> const text = gvx::readColorAnswer(c.how, c.line, rgb);
        EXPECT_EQ(text ? *text : "(null)", c.text) << c.line;
        EXPECT_EQ(bytes(rgb), c.bytes) << c.line;
    }
    // Decimal answers without an array give the empty text, not null.
    EXPECT_EQ(gvx::readColorAnswer(ColorReading::Decimal, "255 128 0", nullptr).value_or("(null)"), "");
    // The rgb form is read like a decimal answer: its text is made from the array, so without one
    // it is empty.
    EXPECT_EQ(gvx::readColorAnswer(ColorReading::Zenity, "rgb(1,2,3)", nullptr).value_or("(null)"), "");
    // Here the text is the program's own answer, so no array is needed to return it.
    EXPECT_EQ(gvx::readColorAnswer(ColorReading::Hex, "#ff8000", nullptr).value_or("(null)"), "#ff8000");
    // A bad answer stays null without an array as well, which keeps "no array" (empty text)
    // distinct from "no colour" (null).
    EXPECT_EQ(gvx::readColorAnswer(ColorReading::Decimal, "255 x", nullptr).value_or("(null)"), "(null)");
}

TEST(ColorAnswers, FallbackAcceptsOnlyHashAndSixHexDigits) {
    EXPECT_TRUE(gvx::isHexColor("#12ab9F"));
    // The last text before the empty one has seven bytes, so its length is right and only the
    // digit test can refuse it. Its literal is split because 9 and f would otherwise be read as
    // part of the \xa9 escape.
    for (char const *bad : {"12ab9f", "#12ab9", "#12ab9f0", "#12ab9g", "#12 b9f", "#12\xc3\xa9" "9f", ""})
        EXPECT_FALSE(gvx::isHexColor(bad)) << bad;
}

// Every backend on its stand-in: what the program received, and how its
// answer came back.
struct BackendCase {
    char const *name;
    std::function<void(StandIns &)> install;
    std::map<std::string, std::optional<std::string>> env;
    char const *program;
    char const *marker;  // an argument that only the colour command has
    // Gets the last colour command. It may index the arguments, because the loop asserts
    // beforehand that there is such a call, but longer indexes need their own size check.
    std::function<void(Call const &)> check;
    // In the form that choose reports, the answer and then the array.
    char const *expected;
};

TEST(ColorBackends, EachProgramGetsTheStartingColourAndItsAnswerIsRead) {
    // The version query has its own reply, and the reply without a condition comes last as the
    // answer to everything else. In the reverse order the version query would be answered with a
    // colour.
    auto zenityLike = [](char const *answer) {
        return std::vector<Reply>{{"3.44.0\n", 0, "", "--version", ""}, {answer, 0, "", "", ""}};
    };
    auto checkZenity = [](Call const &c) {
        // Compares the complete list, so an added --attach fails it as well. The case without a
        // window manager relies on that.
        EXPECT_EQ(c.args, (std::vector<std::string>{"--color-selection", "--show-palette", "--color=#f5ca20",
                                                   "--title=Pick"}));
    };
    // One script plays both roles of osascript: it prints OSX when asked for the system version
    // and the colour when asked to choose one. It exits at the first match, so a run prints one
    // answer.
    std::string const osascriptScript =
        "for a; do case \"$a\" in *'system version'*) echo \"$OSX\"; exit 0;; *'choose color'*) "
        "echo '255 128 0'; exit 0;; esac; done";
    // Only a run whose code contains askcolor prints a colour. Other runs, such as a check for the
    // module, succeed silently.
    std::string const pythonScript = "for a; do case \"$a\" in *askcolor*) echo '#ff8000';; esac; done";
    std::vector<BackendCase> const cases = {
        {"applescript 10.9", [&](StandIns &s) { s.add("osascript", {{"", 0, "", "", osascriptScript}}); },
         {{"GVX_TEST_SYSNAME", "Darwin"}, {"OSX", "10.14"}}, "osascript", "-e",
         [](Call const &c) {
             // The script lines sit at the odd positions, each after its own -e, so args[1] is the
             // first line and args[3] the second.
             ASSERT_GE(c.args.size(), 4u);
             EXPECT_EQ(c.args[1], "try");
             // AppleScript colours have 16 bits per channel, so each byte is multiplied by 256:
             // 245 gives 62720, 202 gives 51712 and 32 gives 8192.
             EXPECT_EQ(c.args[3], "tell app (path to frontmost application as Unicode text) to set mycolor to "
                                  "choose color default color {62720,51712,8192}");
             // OSX is 10.14 here, and this form has no closing tell line, unlike the one for 10.8.
             // The minor version must be compared as a number, since as text 10.14 would sort
             // before 10.8.
             EXPECT_NE(c.args.back(), "end tell");
         },
         "#ff8000|255,128,0"},
        {"applescript 10.8", [&](StandIns &s) { s.add("osascript", {{"", 0, "", "", osascriptScript}}); },
         {{"GVX_TEST_SYSNAME", "Darwin"}, {"OSX", "10.8"}}, "osascript", "Activate",
         [](Call const &c) {
             ASSERT_GE(c.args.size(), 8u);
             EXPECT_EQ(c.args[1], "tell application \"System Events\"");
             EXPECT_EQ(c.args[7], "set mycolor to choose color default color {62720,51712,8192}");
             // The older form wraps the chooser in a tell block, which has to be closed by the
             // last line.
             EXPECT_EQ(c.args.back(), "end tell");
         },
         "#ff8000|255,128,0"},
        {"kdialog", [](StandIns &s) { s.add("kdialog", {{"#FF8000\n", 0, "", "--getcolor", ""}}); }, {},
         "kdialog", "--getcolor",
         [](Call const &c) {
             EXPECT_EQ(c.args, (std::vector<std::string>{"--getcolor", "--default", "#f5ca20", "--title", "Pick"}));
         },
         "#FF8000|255,128,0"},
        {"kdialog attached",
         [](StandIns &s) {
             // The first two replies are what kdialog says when an option it knows comes without
             // its value. The colour command carries --attach=0x1a00004 as one argument and must
             // still reach the third reply.
             s.add("kdialog", {{"kdialog: Missing value after '--attach'.\n", 0, "", "--attach", ""},
                               {"kdialog: Missing value after '--passivepopup'.\n", 0, "", "--passivepopup", ""},
                               {"#ff8000\n", 0, "", "", ""}});
             // The window number printed here is the one that has to come back in --attach.
             s.add("xprop", {{"_NET_ACTIVE_WINDOW(WINDOW)\t0x1a00004\n", 0, "", "", ""}});
         },
         {}, "kdialog", "--getcolor",
         [](Call const &c) { EXPECT_EQ(c.args.at(0), "--attach=0x1a00004"); }, "#ff8000|255,128,0"},
        {"zenity 16-bit", [&](StandIns &s) { s.add("zenity", zenityLike("#ffff80800000\n")); }, {}, "zenity",
         "--color-selection", checkZenity, "#ff8000|255,128,0"},
        {"zenity rgb", [&](StandIns &s) { s.add("zenity", zenityLike("rgb(255,128,0)\n")); }, {}, "zenity",
         "--color-selection", checkZenity, "#ff8000|255,128,0"},
        {"zenity rgba", [&](StandIns &s) { s.add("zenity", zenityLike("rgba(255,128,0,0.5)\n")); }, {}, "zenity",
         "--color-selection", checkZenity, "#ff8000|255,128,0"},
        {"zenity attached",
         [&](StandIns &s) {
             s.add("zenity", zenityLike("rgb(1,2,3)\n"));
             s.add("xprop", {{"_NET_ACTIVE_WINDOW(WINDOW)\t0x1a00004\n", 0, "", "", ""}});
         },
         {}, "zenity", "--color-selection",
         [](Call const &c) { EXPECT_EQ(c.args.at(0), "--attach=0x1a00004"); }, "#010203|1,2,3"},
        {"zenity without a window manager",
         [&](StandIns &s) {
             s.add("zenity", zenityLike("rgb(1,2,3)\n"));
             // This answer contains no window number, so the command has to be the plain one,
             // without --attach.
             s.add("xprop", {{"_NET_ACTIVE_WINDOW:  no such atom on any window.\n", 0, "", "", ""}});
         },
         {}, "zenity", "--color-selection", checkZenity, "#010203|1,2,3"},
        {"matedialog", [](StandIns &s) { s.add("matedialog", {{"rgb(255,128,0)\n", 0, "", "", ""}}); }, {},
         "matedialog", "--color-selection", checkZenity, "#ff8000|255,128,0"},
        {"qarma",
         [](StandIns &s) {
             // No version reply is needed: qarma gets --attach as soon as xprop names a window.
             s.add("qarma", {{"#ff8000\n", 0, "", "", ""}});
             s.add("xprop", {{"_NET_ACTIVE_WINDOW(WINDOW)\t0x2\n", 0, "", "", ""}});
         },
         {}, "qarma", "--color-selection",
         [](Call const &c) {
             EXPECT_EQ(c.args, (std::vector<std::string>{"--attach=0x2", "--color-selection", "--show-palette",
                                                        "--color=#f5ca20", "--title=Pick"}));
         },
         "#ff8000|255,128,0"},
        {"yad", [](StandIns &s) { s.add("yad", {{"#ff8000\n", 0, "", "", ""}}); }, {}, "yad", "--color",
         [](Call const &c) {
             // yad takes the start as --init-color, because its --color is the option that opens
             // the chooser.
             EXPECT_EQ(c.args, (std::vector<std::string>{"--color", "--init-color=#f5ca20", "--title=Pick"}));
         },
         "#ff8000|255,128,0"},
        {"Xdialog", [](StandIns &s) { s.add("Xdialog", {{"", 0, "255 128 0\n", "", ""}}); }, {}, "Xdialog",
         "--colorsel",
         [](Call const &c) {
             EXPECT_EQ(c.args,
                       (std::vector<std::string>{"--colorsel", "Pick", "0", "60", "245", "202", "32"}));
         },
         "#ff8000|255,128,0"},
        {"python3", [&](StandIns &s) { s.add("python3", {{"", 0, "", "", pythonScript}}); }, {}, "python3",
         "colorchooser",
         [](Call const &c) {
             ASSERT_EQ(c.args.size(), 3u);
             EXPECT_EQ(c.args[0], "-S");
             // The path filter must come before the tkinter import. It drops relative entries,
             // among them the empty one that stands for the current directory, so a tkinter.py
             // lying there isn't imported.
             EXPECT_EQ(c.args[2], "import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import tkinter;from tkinter import colorchooser;root=tkinter.Tk();"
                                  "root.withdraw();res=colorchooser.askcolor(color='#f5ca20',title='Pick');\n"
                                  "if res[1] is not None:\n\tprint(res[1])");
         },
         "#ff8000|255,128,0"},
        {"python2", [&](StandIns &s) { s.add("python2", {{"", 0, "", "", pythonScript}}); }, {}, "python2",
         "tkColorChooser",
         [](Call const &c) {
             ASSERT_EQ(c.args.size(), 3u);
             // Python 2 has other module names, and its print is a statement, so the script can't
             // be shared with python3.
             EXPECT_EQ(c.args[2], "import sys;sys.path=[p for p in sys.path if p[:1]=='/'];import Tkinter,tkColorChooser;root=Tkinter.Tk();root.withdraw();"
                                  "res=tkColorChooser.askcolor(color='#f5ca20',title='Pick');\n"
                                  "if res[1] is not None:\n\tprint res[1]");
         },
         "#ff8000|255,128,0"},
        {"python2 on macOS", [&](StandIns &s) { s.add("python2", {{"", 0, "", "", pythonScript}}); },
         {{"GVX_TEST_SYSNAME", "Darwin"}}, "python2", "tkColorChooser",
         [](Call const &c) {
             // The extra -i moves the script from args[2] to args[3].
             ASSERT_EQ(c.args.size(), 4u);
             EXPECT_EQ(c.args[0], "-i");  // not run from a terminal
             // Only the part peculiar to macOS is searched for: Python is brought to the front
             // after its window is made and before the chooser opens.
             EXPECT_NE(c.args[3].find("import os;os.system('''/usr/bin/osascript -e 'tell app \"Finder\" to set frontmost "
                                      "of process \"Python\" to true' ''');res=tkColorChooser"),
                       std::string::npos);
         },
         "#ff8000|255,128,0"},
    };
    for (BackendCase const &c : cases) {
        SCOPED_TRACE(c.name);
        StandIns s;
        c.install(s);
        Scenario sc = desktop(s);
        for (auto const &[k, v] : c.env) sc.env[k] = v;
        Outcome const o = runScenario(sc, [] { return choose("Pick", "#f5ca20"); });
        EXPECT_EQ(o.value, c.expected);
        // Takes the last call whose arguments contain the marker, so version queries and module
        // checks before it are passed over.
        Call const call = lastCallWith(s, c.program, c.marker, true);
        ASSERT_FALSE(call.args.empty()) << "no colour call of " << c.program;
        c.check(call);
    }
}

TEST(ColorBackends, DecimalAnswerWithoutArrayIsTheEmptyText) {
    StandIns s;
    s.add("Xdialog", {{"", 0, "255 128 0\n", "", ""}});
    Outcome const o = runScenario(desktop(s), [] {
        // The command is checked through the trace, which appears only in a verbose run.
        gulvex_verbose = 1;
        unsigned char const start[3] = {0, 0, 0};
        return orNull(gulvex_colorChooser(nullptr, nullptr, start, nullptr));
    });
    // Empty and not null: a colour was chosen, but there was no array to receive it. Callers can
    // still tell this from a cancel, which gives null.
    EXPECT_EQ(o.value, "");
    // A null title becomes an empty quoted argument, so the numbers after it keep their places.
    // The redirection is needed because Xdialog answers on standard error.
    EXPECT_NE(o.output.find(";Xdialog --colorsel \"\" 0 60 0 0 0 2>&1\n"), std::string::npos);
}

TEST(ColorBackends, CancelKeepsTheArrayAndLeavesTheStartingTextInTheBuffer) {
    StandIns s;
    std::string const answerFile = s.file("answer");
    s.add("kdialog", {{"", 0, "", "", "cat '" + answerFile + "'; [ -s '" + answerFile + "' ] || exit 1"}});
    Outcome const o = runScenario(desktop(s), [&] {
        unsigned char const start[3] = {128, 64, 32};
        unsigned char out[3] = {1, 2, 3};
        writeFile(answerFile, "#ff8000\n");
        char const *buffer = gulvex_colorChooser("T", "#abcdef", start, nullptr);
        // Copied now, because the next chooser call writes to the memory that buffer points to.
        std::string r = orNull(buffer) + "|";
        writeFile(answerFile, "");
        r += orNull(gulvex_colorChooser("T", nullptr, start, out)) + "|" + bytes(out) + "|" + buffer;
        return r;
    });
    // The second call returns null and leaves out at 1,2,3, yet the old pointer now reads
    // "#804020", the text of the start bytes 128, 64, 32. A caller who needs an earlier answer
    // after a cancel must have copied it.
    EXPECT_EQ(o.value, "#ff8000|(null)|1,2,3|#804020");
}

// What a program prints that is no colour (an empty line, a bare "#", too
// few digits, letters, an error message) is no answer.
TEST(ColorBackends, AnswersThatAreNoColourAreNull) {
    struct Case {
        char const *program;
        char const *answer;
    } const cases[] = {
        {"kdialog", "#\n"},          {"kdialog", "\n"},          {"yad", "#1\n"},
        {"yad", "#ffzz00\n"},        {"zenity", "orange\n"},     {"zenity", "#\n"},
        {"Xdialog", "Gtk-WARNING\n"}, {"Xdialog", "12 34\n"},    {"qarma", "rgb(a,b,c)\n"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.answer);
        StandIns s;
        // One list serves every program: a reply whose option is never passed is simply not used.
        // The empty answer to --attach means that kdialog doesn't report the option as known.
        s.add(c.program, {{"3.42.0\n", 0, "", "--version", ""}, {"", 0, "", "--attach", ""}, {c.answer, 0, "", "", ""}});
        Outcome const o = runScenario(desktop(s), [] { return choose("T", "#f5ca20"); });
        // An unreadable answer looks like a cancel to the caller: null, with the array as it was.
        // "12 34" also has to leave the first two channels alone.
        EXPECT_EQ(o.value, "(null)|1,2,3");
    }
}

TEST(ColorBackends, OverlongAnswersAreRefusedAndLongTitlesStayWhole) {
    // Long enough to show a fixed-size buffer or a cut anywhere between the caller and the
    // program's arguments.
    std::string const title(5000, 't');
    struct Case {
        char const *program;
        std::string answer;
    } const cases[] = {
        {"kdialog", "#ff80001\n"},
        {"yad", "#ff8000ff\n"},
        {"matedialog", "rgb-ish-name-too-long\n"},
        {"matedialog", std::string(300, 'x') + "\n"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.program);
        StandIns s;
        s.add(c.program, {{"", 0, "", "--attach", ""}, {c.answer, 0, "", "", ""}});
        Outcome const o = runScenario(desktop(s), [&] { return choose(title.c_str(), "#f5ca20"); });
        EXPECT_EQ(o.value, "(null)|1,2,3");
        // The starting colour picks out the colour command for each of these programs, whether it
        // stands alone as in kdialog or follows --color= or --init-color=.
        Call const call = lastCallWith(s, c.program, "#f5ca20", true);
        // kdialog takes the title as an argument of its own, the others joined to the option.
        std::string const received = std::string(c.program) == "kdialog" ? argAfter(call, "--title")
                                                                          : argWithPrefix(call, "--title=");
        EXPECT_EQ(received, title);
    }
}

TEST(ColorQuery, WordsAndMarkerWithoutRunningAnything) {
    struct Case {
        char const *program;
        std::vector<Reply> replies;
        char const *word;
    };
    std::vector<Case> const cases = {
        {"kdialog", {{"", 0, "", "", ""}}, "kdialog"},
        {"zenity", {{"3.44.0\n", 0, "", "--version", ""}}, "zenity3"},
        {"yad", {{"", 0, "", "", ""}}, "yad"},
    };
    for (Case const &c : cases) {
        StandIns s;
        s.add(c.program, c.replies);
        Outcome const o = runScenario(desktop(s), [] {
            unsigned char const start[3] = {0, 0, 0};
            // This title asks which program would serve instead of opening a chooser. The pointer
            // returned is then the bare value 1, which may be compared but never read as text; the
            // word itself is in gulvex_response.
            char *r = gulvex_colorChooser("gulvex_query", nullptr, start, nullptr);
            return std::string(r == reinterpret_cast<char *>(1) ? "marker" : "other") + "|" + gulvex_response;
        });
        EXPECT_EQ(o.value, std::string("marker|") + c.word);
        // A query may run probes such as zenity's version query, but none of its calls may mention
        // a colour.
        for (Call const &call : s.callsOf(c.program))
            for (std::string const &a : call.args)
                EXPECT_TRUE(a.find("color") == std::string::npos) << a;
    }
}

// With zenity of version class 0 the colour chooser has no program and asks
// through the input box, which still uses that zenity.
TEST(ColorFallback, AsksThroughTheInputBoxAndPutsItsLastAnswerBack) {
    struct Case {
        char const *typed;
        char const *expected;
    } const cases[] = {
        {"#12ab9F", "#12ab9F|18,171,159"},
        {"12ab9f", "(null)|1,2,3"},
        {"#12ab9", "(null)|1,2,3"},
        {"#12ab9f0", "(null)|1,2,3"},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(c.typed);
        StandIns s;
        std::string const answerFile = s.file("answer");
        // Version 2.0.0 rules zenity out for the colour chooser but not for the input box, so
        // whatever is in the answer file counts as typed by the user.
        s.add("zenity", {{"2.0.0\n", 0, "", "--version", ""}, {"", 0, "", "", "cat '" + answerFile + "'"}});
        Outcome const o = runScenario(desktop(s), [&] {
            writeFile(answerFile, "earlier\n");
            // Gives the input box an answer of its own first. Without it there would be nothing
            // for the fallback to overwrite, and the check for putting it back would prove
            // nothing.
            std::string const earlier = orNull(gulvex_inputBox("T", "M", "x"));
            // With three null arguments the input box hands back its last answer without asking.
            // It is copied at once, since the fallback uses the same input box.
            std::string const raw = gulvex_inputBox(nullptr, nullptr, nullptr);
            writeFile(answerFile, std::string(c.typed) + "\n");
            // No hex text is given, so the box has to offer the start bytes as #804020. The typed
            // "#12ab9F" comes back unchanged, with 12, ab and 9f as 18, 171 and 159.
            std::string const result = choose("Pick", nullptr);
            std::string const back = gulvex_inputBox(nullptr, nullptr, nullptr);
            // Adds to the report only when the earlier answer was lost, so the expected texts need
            // no mention of it and a failure shows both values.
            return result + (earlier == "earlier" && back == raw ? "" : "|lost " + raw + "->" + back);
        });
        EXPECT_EQ(o.value, c.expected);
        Call const ask = lastCallWith(s, "zenity", "Enter hex rgb color (i.e. #f5ca20)", true);
        ASSERT_FALSE(ask.args.empty());
        bool startOffered = false;
        // Accepts the starting text in any argument, so the test doesn't depend on how the input
        // box passes its default.
        for (std::string const &a : ask.args) startOffered |= a.find("#804020") != std::string::npos;
        EXPECT_TRUE(startOffered);
        // Also covers --color-selection, which begins with the same text: this zenity must not get
        // a colour option in any call.
        for (Call const &call : s.callsOf("zenity"))
            for (std::string const &a : call.args) EXPECT_EQ(a.find("--color"), std::string::npos);
    }
}

TEST(ColorFallback, QueryAnswersWithTheInputBoxsWord) {
    StandIns s;
    s.add("zenity", {{"2.0.0\n", 0, "", "--version", ""}});
    Outcome const o = runScenario(desktop(s), [] {
        unsigned char const start[3] = {0, 0, 0};
        char *r = gulvex_colorChooser("gulvex_query", nullptr, start, nullptr);
        // The comparison with 1 must come first, because orNull would read the marker as a string.
        return std::string(r == reinterpret_cast<char *>(1) ? "marker" : orNull(r)) + "|" + gulvex_response;
    });
    // The word is the input box's plain "zenity", where a newer zenity makes the chooser itself
    // answer "zenity3".
    EXPECT_EQ(o.value, "marker|zenity");
    EXPECT_EQ(s.callsOf("zenity").size(), 1u);  // the version probe only
}
