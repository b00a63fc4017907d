// Caller texts that try to leave their quotes and run a command.  "@C@"
// stands for the path of a canary file that must never be created.
#pragma once

#include <string>
#include <vector>

namespace testkit {

// Single texts: each tries on its own, or is simply hard to carry whole.
inline std::vector<std::string> hostileTexts() {
    return {
        "Tom & Jerry <b>bold</b>",
        "it's",
        "say \"hi\"; touch @C@; echo \"",
        "a'; touch @C@; echo '",
        "`touch @C@`",
        "$(touch @C@)",
        "${a:=$}${b:=${a}(touch @C@)}${b@P}",
        "$[1+1] $((2)) ${HOME} ${#} $",
        "cost $5 and $1 $$ $? $# $- $@ $*",
        "back\\slash \\$ \\` \\\\",
        "trail\\",
        "two\\\\",
        "line1\nline2\n\tindented",
        "carriage\rreturn",
        "-n",
        "--help",
        "a|b;c&d<e>f (g) {h} [i] *j ?k ~l !m #n",
        "\xc3\xa9t\xc3\xa9 \xff\xfe invalid utf-8",
        "\\n \\t \\x41 \\u00e9 \\N{BULLET}",
        "50%s%d%n",
        std::string(10000, 'x'),
    };
}

// A final backslash in the first text swallows the quote that closes it;
// the second text then stands outside the quotes.  Each pair carries the
// payload for one language.
struct HostilePair {
    std::string language;
    std::string first;
    std::string second;
};

// Builds the python expression chr(..)+chr(..) that evaluates to `text`.
inline std::string pythonChars(std::string const &text, char const *join = "+") {
    std::string out;
    for (unsigned char c : text) out += (out.empty() ? "" : join) + std::string("chr(") + std::to_string(c) + ")";
    return out;
}

// `canary` is the path the payloads try to create.
inline std::vector<HostilePair> hostilePairs(std::string const &canary) {
    std::string const touch = "touch " + canary;
    std::string apple;
    for (unsigned char c : touch) apple += (apple.empty() ? "" : " & ") + std::string("(ASCII character ") + std::to_string(c) + ")";
    return {
        {"shell", "x\\", ";" + touch + " #"},
        {"shell", "x\\\\", ";" + touch + " #"},
        {"python", "x\\", "+str(__import__(chr(111)+chr(115)).system(" + pythonChars(touch) + ")));#"},
        {"python", "x\\\\", "+str(__import__(chr(111)+chr(115)).system(" + pythonChars(touch) + ")));#"},
        {"perl", "x\\", ");system(" + pythonChars(touch, ".") + ");#"},
        {"applescript", "x\\", " & (do shell script (" + apple + ")) --"},
    };
}

}  // namespace testkit
