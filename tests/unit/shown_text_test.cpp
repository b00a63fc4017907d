// What the GTK dialog programs show of a caller's text, read with the
// toolkit's own rules instead of the library's escapers: zenity and yad
// take their --text through GLib's g_strcompress and then as Pango markup,
// so each argument the stand-ins received is read here the same way, by
// GLib and Pango themselves (python3-gi), and must give back exactly the
// caller's text.
#include "gulvex.h"
#include "support/scenario.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using testkit::Reply;
using testkit::StandIns;

namespace {

char const kSystemPython[] = "/usr/bin/python3";

// The texts as GLib and Pango read them, one per argument: the plain text,
// or "<refused: ...>" when Pango rejects the markup.
std::vector<std::string> readAsPangoMarkup(StandIns const &s, std::vector<std::string> const &args) {
    std::string joined;
    for (std::string const &a : args) joined += a + '\0';
    std::string const in = s.file("markup.in"), out = s.file("markup.out"), script = s.file("read_markup.py");
    testkit::writeFile(in, joined);
    testkit::writeFile(script,
                       "import sys, gi\n"
                       "gi.require_version('Pango', '1.0')\n"
                       "from gi.repository import GLib, Pango\n"
                       "texts = open(sys.argv[1], 'rb').read().split(b'\\0')[:-1]\n"
                       "shown = []\n"
                       "for t in texts:\n"
                       "    try:\n"
                       "        ok, attrs, plain, accel = Pango.parse_markup(GLib.strcompress(t.decode()), -1, '\\0')\n"
                       "        shown.append(plain)\n"
                       "    except GLib.Error as e:\n"
                       "        shown.append('<refused: %s>' % e.message)\n"
                       "open(sys.argv[2], 'wb').write(b''.join(x.encode() + b'\\0' for x in shown))\n");
    std::string const command = std::string(kSystemPython) + " '" + script + "' '" + in + "' '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << "GLib and Pango through python3-gi are needed";
    std::vector<std::string> shown;
    std::string const all = testkit::readFile(out);
    for (std::size_t start = 0, end; (end = all.find('\0', start)) != std::string::npos; start = end + 1)
        shown.push_back(all.substr(start, end - start));
    return shown;
}

std::string argWithPrefix(testkit::Call const &c, std::string const &prefix) {
    for (std::string const &a : c.args)
        if (a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
    return "(none)";
}

// Texts that markup or GLib's escapes would change: ampersands, angle
// brackets, entities written by the caller, backslash sequences, line
// breaks, non-ASCII letters (no quotes: the quote guard replaces those).
std::vector<std::string> const kTexts = {
    "Tom & Jerry",        "a <b>bold</b> word", "x < y > z",       "&amp; stays &amp;", "&#65; and &lt;",
    "C:\\new\\table",     "back\\slash \\ ",    "two\nlines",      "tab\\there",         "Grüße, 東京",
    "<span size=9>small</span>",      "&",               "<",                 "a\\\\b",
};

}  // namespace

TEST(ShownText, GtkProgramsShowTheCallersTextAsWritten) {
    ASSERT_EQ(::access(kSystemPython, X_OK), 0) << "no system python3";
    struct Program {
        char const *name;
        std::vector<Reply> replies;
        bool input;  // the input box's prompt instead of the message box's text
    } const programs[] = {
        {"zenity", {{"3.44.0\n", 0, "", "--version"}, {}}, false},
        {"yad", {{}}, false},
        {"yad", {{"typed\n"}}, true},
    };
    for (Program const &p : programs) {
        SCOPED_TRACE(std::string(p.name) + (p.input ? " input box" : " message box"));
        StandIns s;
        s.add(p.name, p.replies);
        testkit::Scenario sc;
        sc.env = {{"PATH", s.path()}, {"DISPLAY", ":99"}, {"SSH_TTY", std::nullopt}, {"XDG_SESSION_DESKTOP", std::nullopt},
                  {"GVX_TEST_SYSNAME", std::nullopt}};
        bool const input = p.input;
        testkit::runScenario(sc, [input] {
            for (std::string const &t : kTexts) {
                if (input) gulvex_inputBox("T", t.c_str(), "");
                else gulvex_messageBox("T", t.c_str(), "ok", "info", 1);
            }
            return std::string("done");
        });
        std::vector<std::string> received;
        for (testkit::Call const &c : s.callsOf(p.name))
            if (c.args.empty() || c.args[0] != "--version") received.push_back(argWithPrefix(c, "--text="));
        ASSERT_EQ(received.size(), kTexts.size());
        std::vector<std::string> const shown = readAsPangoMarkup(s, received);
        ASSERT_EQ(shown.size(), kTexts.size());
        for (std::size_t i = 0; i < kTexts.size(); ++i)
            EXPECT_EQ(shown[i], kTexts[i]) << "received --text=" << received[i];
    }
}

// The forms themselves, written out, for a few texts.
TEST(ShownText, LiteralMarkupForms) {
    StandIns s;
    s.add("yad");
    testkit::Scenario sc;
    sc.env = {{"PATH", s.path()}, {"DISPLAY", ":99"}, {"SSH_TTY", std::nullopt}, {"XDG_SESSION_DESKTOP", std::nullopt},
              {"GVX_TEST_SYSNAME", std::nullopt}};
    struct Case {
        char const *text;
        char const *received;
    } const cases[] = {
        {"Tom & Jerry <b>", "Tom &amp; Jerry &lt;b&gt;"},
        {"C:\\new", "C:\\\\new"},
        {"&amp;", "&amp;amp;"},
        {"a > b", "a &gt; b"},
    };
    testkit::runScenario(sc, [&] {
        for (Case const &c : cases) gulvex_messageBox("T", c.text, "ok", "info", 1);
        return std::string("done");
    });
    auto const calls = s.callsOf("yad");
    ASSERT_EQ(calls.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(argWithPrefix(calls[i], "--text="), cases[i].received);
}
