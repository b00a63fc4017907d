// Settings, accessors and the two exported text helpers.
#include "gulvex.h"
#include "support/scenario.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

using testkit::orNull;

// The scenario joins its readings into one string, with a comma after each group, so signs and
// digits run together. For example, "1-1" is gulvex_silent at 1 followed by -1 for a null name,
// and -1 is also what the int getter gives for the text setting gulvex_version.
TEST(Settings, InitialValuesAndAccessors) {
    auto out = testkit::runScenario({}, [] {
        std::string r;
        r += orNull(gulvex_getGlobalChar("gulvex_version")) + ",";
        r += orNull(gulvex_getGlobalChar("")) + "," + orNull(gulvex_getGlobalChar(nullptr)) + ",";
        r += orNull(gulvex_getGlobalChar("gulvex_verbose")) + ",";
        r += std::to_string(gulvex_getGlobalInt("gulvex_silent")) + std::to_string(gulvex_getGlobalInt(nullptr)) + ",";
        r += std::to_string(gulvex_getGlobalInt("gulvex_version")) + ",";
        // The setter's result, the getter and the exported variable must agree, hence "111"; a
        // getter reading a separate copy would break this.
        r += std::to_string(gulvex_setGlobalInt("gulvex_forceConsole", 1));
        r += std::to_string(gulvex_getGlobalInt("gulvex_forceConsole")) + std::to_string(gulvex_forceConsole) + ",";
        // A text setting refuses an int: -1 comes back and the version stays as it was, which
        // reads "-13.15.1" once joined.
        r += std::to_string(gulvex_setGlobalInt("gulvex_version", 2)) + orNull(gulvex_version) + ",";
        // Names match by exact case: an empty name and "gulvex_Verbose" both give -1, and
        // gulvex_verbose keeps its 0, hence "-1-10".
        r += std::to_string(gulvex_setGlobalInt("", 2)) + std::to_string(gulvex_setGlobalInt("gulvex_Verbose", 2)) +
             std::to_string(gulvex_verbose) + ",";
        // Compares pointers, not contents: the getter must hand out the response buffer itself.
        r += gulvex_getGlobalChar("gulvex_response") == gulvex_response ? "resp" : "other";
        r += gulvex_response[0] == '\0' ? "-empty" : "-set";
        return r;
    });
    EXPECT_EQ(out.value, "3.15.1,(null),(null),(null),1-1,-1,111,-13.15.1,-1-10,resp-empty");
}

// 7 differs from the -1 of an unknown name and from a plain on or off, so a name missing from
// either accessor, or a value reduced to 0 or 1, shows up.
TEST(Settings, EveryIntSettingIsReachable) {
    for (char const *name : {"gulvex_verbose", "gulvex_silent", "gulvex_allowCursesDialogs", "gulvex_forceConsole",
                             "gulvex_assumeGraphicDisplay", "gulvex_exactTexts",
                             "gulvex_consoleWarning"}) {
        auto out = testkit::runScenario({}, [name] {
            gulvex_setGlobalInt(name, 7);
            return std::to_string(gulvex_getGlobalInt(name));
        });
        EXPECT_EQ(out.value, "7") << name;
    }
}

// GULVEX_EXACT_TEXTS=1 turns gulvex_exactTexts on at the first dialog
// call, and only then: a caller's own setting afterwards stands.
TEST(Settings, ExactTextsFromTheEnvironmentAtTheFirstCall) {
    struct Case {
        std::optional<std::string> value;
        char const *expected;  // before, after the first call, after a 0 is set and a second call
    } const cases[] = {{std::nullopt, "000"}, {"0", "000"}, {"yes", "000"}, {"1", "010"}};
    // Only "1" switches the setting on. Its "010" reads: 0 before any dialog call, 1 after the
    // first, 0 once the caller has cleared it, even though the variable is still set during the
    // second call.
    for (Case const &c : cases) {
        testkit::Scenario sc;
        sc.env = {{"GULVEX_EXACT_TEXTS", c.value}, {"PATH", "/nonexistent"}};
        auto out = testkit::runScenario(sc, [] {
            // Read through the getter before any dialog call, to show that the getter alone does
            // not apply the environment.
            std::string r = std::to_string(gulvex_getGlobalInt("gulvex_exactTexts"));
            gulvex_notifyPopup("gulvex_query", "M", "info");
            r += std::to_string(gulvex_exactTexts);
            gulvex_setGlobalInt("gulvex_exactTexts", 0);
            gulvex_notifyPopup("gulvex_query", "M", "info");
            return r + std::to_string(gulvex_exactTexts);
        });
        EXPECT_EQ(out.value, c.expected) << testkit::orNull(c.value ? c.value->c_str() : nullptr);
    }
}

TEST(Settings, NeedsTextStartsWithTheBubbleAndEndsWithoutLineBreak) {
    std::string const needs = gulvex_needs;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(needs.rfind(" ___________\n/           \\ \n", 0), 0u);
    EXPECT_NE(needs.find("\\_____  ____/\n      \\|\nmorlank on UNIX needs:\n"), std::string::npos);
    EXPECT_NE(needs.find("|  morlank  |\n"), std::string::npos);
    // The closing sentence is 36 characters long; comparing exactly that tail also catches a line
    // break after it.
    EXPECT_EQ(needs.substr(needs.size() - 36), "or existing console for basic input.");
    EXPECT_STREQ(gulvex_getGlobalChar("gulvex_needs"), gulvex_needs);
}

// A dollar counts only before a letter, an underscore, "(" or "{"; before a digit, a blank, "-", a
// byte of 128 or more, or the end it passes. A backslash counts only as the last character, so
// "mid\dle" passes. Null and empty texts pass too.
TEST(QuoteGuard, ClassifiesTexts) {
    struct Case {
        char const *text;
        int rejected;
    } const cases[] = {
        {nullptr, 0},       {"", 0},          {"plain text", 0},   {"it's", 1},        {"say \"hi\"", 1},
        {"`id`", 1},        {"$HOME", 1},     {"$_x", 1},          {"$(id)", 1},       {"cost $5", 0},
        {"$$1", 0},         {"end $", 0},     {"a $ b", 0},        {"$-", 0},          {"50%", 0},
        // Mended: "${" and a final backslash also leave their quotes.
        {"${x:=y}", 1},     {"dir\\", 1},     {"two\\\\", 1},      {"mid\\dle", 0},    {"\\", 1},
        // Bytes of 128 and more are classified without undefined behaviour.
        {"\xc3\xa9t\xc3\xa9", 0}, {"$\xc3\xa9", 0}, {"$\xff", 0}, {"\xff\xfe", 0},
    };
    for (Case const &c : cases) EXPECT_EQ(gvx_quoteDetected(c.text), c.rejected) << orNull(c.text);
}

TEST(ReplaceSubStr, ReplacesJoinsAndCopies) {
    char out[128];
    gvx_replaceSubStr("one\ntwo\nthree", "\n", "\\n", out);
    EXPECT_STREQ(out, "one\\ntwo\\nthree");
    gvx_replaceSubStr("one\ntwo\nthree", "\n", nullptr, out);
    EXPECT_STREQ(out, "onetwothree");
    // Filled beforehand so that a null source is seen to write an empty string instead of leaving
    // the destination alone.
    std::strcpy(out, "junk");
    gvx_replaceSubStr(nullptr, "a", "b", out);
    EXPECT_STREQ(out, "");
    gvx_replaceSubStr("keep", nullptr, "x", out);
    EXPECT_STREQ(out, "keep");
    // An empty search text would match at every position, so it has to mean a plain copy, as a
    // null one does.
    gvx_replaceSubStr("keep", "", "x", out);
    EXPECT_STREQ(out, "keep");
    gvx_replaceSubStr("aaaa", "aa", "b", out);  // occurrences never overlap
    EXPECT_STREQ(out, "bb");
}

// The destination may be the source itself: the result is the one a separate
// buffer gets, and nothing is written past the room of the longer of source
// and result (the bytes after it keep their guard value).
TEST(ReplaceSubStr, InPlaceGivesTheSameResultAndStaysInside) {
    struct Case {
        char const *source, *from, *to, *expected;
    } const cases[] = {
        {"aXa", "a", "bb", "bbXbb"},         // grows: the writing would overtake the reading
        {"a/b/c", "/", "\\\\", "a\\\\b\\\\c"},
        {"abcabc", "bc", nullptr, "aa"},     // shrinks
        {"abcabc", "bc", "xy", "axyaxy"},    // same length
        {"aaa", "aa", "b", "ba"},
        {"no match", "z", "zz", "no match"},
    };
    for (Case const &c : cases) {
        // For "aXa" becoming "bbXbb" the room is 5 + 1 = 6 bytes, and the guard fills bytes 6 to
        // 13.
        std::size_t const room = std::max(std::strlen(c.source), std::strlen(c.expected)) + 1;
        std::string buffer(room + 8, '#');
        std::memcpy(buffer.data(), c.source, std::strlen(c.source) + 1);
        gvx_replaceSubStr(buffer.data(), c.from, c.to, buffer.data());
        EXPECT_STREQ(buffer.c_str(), c.expected) << c.source;
        // Only bytes past the room are checked: after a shrinking replacement, what lies between
        // the new terminator and the guard is left open.
        EXPECT_EQ(buffer.substr(room), std::string(8, '#')) << c.source;
    }
}
