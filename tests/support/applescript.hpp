// Reads AppleScript source the way AppleScript reads its string literals,
// for checking osascript command lines where no osascript runs.
#pragma once

#include <string>
#include <vector>

namespace testkit {

struct AppleScriptReading {
    std::string code;                   // the source with every literal emptied and comments dropped
    std::vector<std::string> literals;  // the literals' contents, escapes resolved
};

// `source` is the script osascript builds from its -e arguments (joined by
// line breaks).  Literals are "..." with the escapes \" \\ \n \r \t; "--"
// and "#" start a comment to the end of the line, "(*" one to "*)".
inline AppleScriptReading readAppleScript(std::string const &source) {
    AppleScriptReading r;
    for (std::size_t i = 0; i < source.size(); ++i) {
        char const c = source[i];
        if (c == '"') {
            std::string literal;
            for (++i; i < source.size() && source[i] != '"'; ++i) {
                if (source[i] == '\\' && i + 1 < source.size()) {
                    char const e = source[++i];
                    literal += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                } else {
                    literal += source[i];
                }
            }
            r.literals.push_back(literal);
            r.code += "\"\"";
        } else if ((c == '-' && i + 1 < source.size() && source[i + 1] == '-') || c == '#') {
            while (i < source.size() && source[i] != '\n') ++i;
            r.code += '\n';
        } else if (c == '(' && i + 1 < source.size() && source[i + 1] == '*') {
            std::size_t const end = source.find("*)", i + 2);
            i = end == std::string::npos ? source.size() : end + 1;
        } else {
            r.code += c;
        }
    }
    return r;
}

// The script of an osascript call: its -e arguments joined by line breaks.
inline std::string appleScriptOf(std::vector<std::string> const &args) {
    std::string script;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "-e") script += args[++i] + "\n";
    return script;
}

}  // namespace testkit
