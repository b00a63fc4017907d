// Caller texts in every quoting context of the command lines, run by the
// real interpreters: the quote guard keeps every text it passes inside its
// quotes, and the escaping helpers carry every text through exactly.
#include "core/quoting.hpp"
#include "gulvex.h"
#include "support/applescript.hpp"
#include "support/hostile.hpp"
#include "support/standins.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using testkit::AppleScriptReading;
using testkit::fileExists;
using testkit::readAppleScript;
using testkit::readFile;

namespace {

std::string replaced(std::string text, std::string const &from, std::string const &to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

// A context puts two texts where the library puts caller texts and returns
// the shell command that writes what the interpreter received, the two texts
// separated by the byte 31, into `out`.
struct Context {
    char const *name;
    char const *language;  // which hostile pairs aim at it
    std::function<std::string(std::string const &, std::string const &, std::string const &out)> raw;
    std::function<std::string(std::string const &, std::string const &, std::string const &out)> escaped;
};

std::vector<Context> contexts() {
    using S = std::string const &;
    return {
        {"shell double quotes", "shell",
         [](S a, S b, S o) { return "printf '%s\\037%s' \"" + a + "\" \"" + b + "\" > " + o; },
         [](S a, S b, S o) { return "printf '%s\\037%s' \"" + gvx::shellDq(a) + "\" \"" + gvx::shellDq(b) + "\" > " + o; }},
        {"bash script in single quotes", "shell",
         [](S a, S b, S o) { return "bash -c 'printf \"%s\\037%s\" \"" + a + "\" \"" + b + "\" > " + o + "'"; },
         [](S a, S b, S o) {
             return "bash -c '" + gvx::shellSq("printf \"%s\\037%s\" \"" + gvx::shellDq(a) + "\" \"" + gvx::shellDq(b) + "\" > " + o) + "'";
         }},
        {"shell single quotes", "shell",
         [](S a, S b, S o) { return "printf '%s\\037%s' '" + a + "' '" + b + "' > " + o; },
         [](S a, S b, S o) { return "printf '%s\\037%s' '" + gvx::shellSq(a) + "' '" + gvx::shellSq(b) + "' > " + o; }},
        {"python literal in a double-quoted script", "python",
         [](S a, S b, S o) {
             return "python3 -S -c \"import sys\ndef f(**k): sys.stdout.buffer.write((k['title']+chr(31)+k['message']).encode('utf-8','surrogateescape'))\n"
                    "f(title='" + a + "',message='" + b + "');\n\" > " + o;
         },
         [](S a, S b, S o) {
             return "python3 -S -c \"import sys\ndef f(**k): sys.stdout.buffer.write((k['title']+chr(31)+k['message']).encode('utf-8','surrogateescape'))\n"
                    "f(title='" + gvx::shellDq(gvx::pythonLiteral(a)) + "',message='" + gvx::shellDq(gvx::pythonLiteral(b)) +
                    "');\n\" > " + o;
         }},
        {"perl literal in a double-quoted script", "perl",
         [](S a, S b, S o) { return "perl -e \"sub f { print join(chr(31), @_) } f('" + a + "', '" + b + "');\" > " + o; },
         [](S a, S b, S o) {
             return "perl -e \"sub f { print join(chr(31), @_) } f('" + gvx::perlArg(a.c_str()) + "', '" + gvx::perlArg(b.c_str()) +
                    "');\" > " + o;
         }},
    };
}

// Runs the command; true when it ran at all (a syntax error is fine: the
// point is that no canary appears).
void run(std::string const &command) {
    std::string const quiet = "{ " + command + "\n} 2>/dev/null";
    if (std::system(quiet.c_str()) == -1) ADD_FAILURE() << "could not start the shell";
}

// --- AppleScript: no interpreter here, so its string literals are read the
// way AppleScript reads them, and what stands outside them is compared with
// the script's own code. ---
// What osascript receives for `-e 'display dialog "A" with title "B"'`: the
// shell single quotes are resolved by a real shell.
std::string appleScriptReceived(std::string const &a, std::string const &b, bool escaped, std::string const &scratch) {
    std::string const line = escaped ? "display dialog \"" + gvx::appleArg(a.c_str()) + "\" with title \"" + gvx::appleArg(b.c_str()) + "\""
                                     : "display dialog \"" + a + "\" with title \"" + b + "\"";
    run("printf '%s' '" + line + "' > " + scratch);
    return readFile(scratch);
}

}  // namespace

TEST(Injection, GuardedTextsStayInsideTheirQuotes) {
    testkit::StandIns scratch;
    std::string const canary = scratch.file("canary");
    std::string const out = scratch.file("out");
    for (Context const &context : contexts()) {
        std::vector<std::pair<std::string, std::string>> inputs;
        for (std::string const &t : testkit::hostileTexts()) inputs.push_back({t, "second"});
        for (auto const &pair : testkit::hostilePairs(canary)) inputs.push_back({pair.first, pair.second});
        for (auto [a, b] : inputs) {
            a = replaced(a, "@C@", canary);
            b = replaced(b, "@C@", canary);
            if (gvx_quoteDetected(a.c_str()) || gvx_quoteDetected(b.c_str())) continue;  // replaced before any command
            run(context.raw(a, b, out));
            EXPECT_FALSE(fileExists(canary)) << context.name << ": " << a << " / " << b;
            ::unlink(canary.c_str());
        }
    }
    for (auto pair : testkit::hostilePairs(canary)) {
        if (pair.language != "applescript") continue;
        EXPECT_TRUE(gvx_quoteDetected(pair.first.c_str())) << "a final backslash is refused";
    }
    for (std::string const &t : testkit::hostileTexts()) {
        if (gvx_quoteDetected(t.c_str())) continue;
        AppleScriptReading const r = readAppleScript(appleScriptReceived(t, "second", false, out));
        EXPECT_EQ(r.code, "display dialog \"\" with title \"\"") << t;
    }
}

// The attack of a final backslash works where only the old rules applied:
// this shows the pairs are real attacks, not texts that fail on their own.
TEST(Injection, AFinalBackslashWouldReachTheInterpreters) {
    testkit::StandIns scratch;
    std::string const canary = scratch.file("canary");
    std::string const out = scratch.file("out");
    for (Context const &context : contexts()) {
        if (std::string(context.name) == "shell single quotes") continue;
        for (auto const &pair : testkit::hostilePairs(canary)) {
            if (pair.language != context.language || pair.first != "x\\") continue;
            run(context.raw(pair.first, replaced(pair.second, "@C@", canary), out));
            EXPECT_TRUE(fileExists(canary)) << context.name << " is not attacked by " << pair.second;
            ::unlink(canary.c_str());
        }
    }
    for (auto const &pair : testkit::hostilePairs(canary)) {
        if (pair.language != "applescript") continue;
        AppleScriptReading const r = readAppleScript(appleScriptReceived(pair.first, pair.second, false, out));
        EXPECT_NE(r.code.find("do shell script"), std::string::npos) << r.code;
    }
}

TEST(Injection, EscapedTextsArriveExactly) {
    testkit::StandIns scratch;
    std::string const canary = scratch.file("canary");
    std::string const out = scratch.file("out");
    std::vector<std::pair<std::string, std::string>> inputs;
    for (std::string const &t : testkit::hostileTexts()) inputs.push_back({t, t});
    for (auto const &pair : testkit::hostilePairs(canary)) inputs.push_back({pair.first, pair.second});
    for (Context const &context : contexts()) {
        for (auto [a, b] : inputs) {
            a = replaced(a, "@C@", canary);
            b = replaced(b, "@C@", canary);
            ::unlink(out.c_str());
            run(context.escaped(a, b, out));
            EXPECT_FALSE(fileExists(canary)) << context.name << ": " << a;
            std::string expected = a + '\x1f' + b;
            EXPECT_EQ(readFile(out), expected) << context.name << ": " << a.substr(0, 80);
            ::unlink(canary.c_str());
        }
    }
    for (auto const &[a, b] : inputs) {
        AppleScriptReading const r = readAppleScript(appleScriptReceived(a, b, true, out));
        EXPECT_EQ(r.code, "display dialog \"\" with title \"\"") << a;
        EXPECT_EQ(r.literals, (std::vector<std::string>{a, b})) << a;
    }
}
