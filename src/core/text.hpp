// Small text utilities shared by the command builders.
#pragma once

#include <cstddef>
#include <string>

namespace gvx {

// A null or empty caller text.
inline bool isEmpty(char const *text) { return text == nullptr || *text == '\0'; }
// A caller text as a string; null reads as empty.
inline std::string str(char const *text) { return text ? std::string(text) : std::string(); }
inline bool equals(char const *text, char const *expected) {
    return text != nullptr && std::string(text) == expected;
}

// Every occurrence of `from` (not empty) replaced by `to`, left to right.
std::string replaceAll(std::string text, std::string const &from, std::string const &to);

// A line break becomes a backslash and an n: python and D-Bus scripts keep
// the whole message on one line of their literal.
std::string pythonLines(char const *text);

// notify-send shows one summary line: a line break followed by a tab becomes
// " |  ", other line breaks " | ", tabs two blanks.
std::string flattenOneLine(char const *text);

// Escapes what a program reading Pango markup (zenity, yad) would take for
// markup, so that the text shows as written.
std::string pangoEscape(char const *text);

// Copies `text` into a caller-visible buffer of `capacity` bytes.  Returns
// false, leaving the buffer empty, when it does not fit whole.
bool copyWhole(char *buffer, std::size_t capacity, std::string const &text);

// Copies as much of `text` as fits, always terminated.
void copyCut(char *buffer, std::size_t capacity, std::string const &text);

// Removes one final line feed.
void chompOne(std::string &text);

}  // namespace gvx
