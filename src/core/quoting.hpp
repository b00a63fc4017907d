// One escaping helper per quoting context.  Each returns the text to put
// between the quotes of its context so that the program behind them reads
// exactly the caller's text.  The quote guard has already replaced texts
// holding quotes; these helpers also keep "\" and "$" literal, which the guard
// lets through.
#pragma once

#include <string>

namespace gvx {

// Between shell double quotes: "\", "$", "`" and the double quote get a
// backslash.
std::string shellDq(std::string const &text);
inline std::string shellDq(char const *text) { return shellDq(std::string(text ? text : "")); }
// The same with its double quotes around it: one whole shell word.
inline std::string shellQuoted(std::string const &text) { return "\"" + shellDq(text) + "\""; }
inline std::string shellQuoted(char const *text) { return "\"" + shellDq(text) + "\""; }

// Between shell single quotes: a single quote becomes '\''.
std::string shellSq(std::string const &text);

// Inside a python '...' literal: backslash, single quote, line feed and
// carriage return become escapes (a line break reads as "\n").
std::string pythonLiteral(std::string const &text);

// Inside a perl '...' literal that is an expression of its own (a call's
// argument): backslash and single quote get a backslash, a carriage return
// becomes '.chr(13).' (perl would read it with a following line feed as a
// line feed).
std::string perlLiteral(std::string const &text);

// Inside an AppleScript "..." literal: backslash and double quote get a
// backslash.
std::string appleLiteral(std::string const &text);

// Python literal inside a double-quoted shell argument ("-c \"...\"").
inline std::string pyArg(std::string const &text) { return shellDq(pythonLiteral(text)); }
inline std::string pyArg(char const *text) { return pyArg(std::string(text ? text : "")); }
// Perl literal inside a double-quoted shell argument.
inline std::string perlArg(char const *text) { return shellDq(perlLiteral(text ? text : "")); }
// AppleScript literal inside a single-quoted shell argument ("-e '...'").
inline std::string appleArg(char const *text) { return shellSq(appleLiteral(text ? text : "")); }

}  // namespace gvx
