// Texts too long for the label of a dialog program: a line wider than the
// screen, more lines than it has room for, a word (a path, an address) that
// no wrapping breaks.  The builders that know their program has a bounded,
// scrolling view switch to it for such a text; where a program has none,
// the text is broken into lines here before it is escaped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace gvx {

// True when a line of the text holds more than `longestLine` characters
// or the text has more than `mostLines` lines.  Characters are counted as
// UTF-8 sequences, not bytes.
bool longText(std::string const &text, std::size_t longestLine, std::size_t mostLines);

// The limits under which every program shows a text as its label does:
// on a 1280x1024 screen a line of 150 characters or 40 lines still fit.
constexpr std::size_t kLongLine = 150;
constexpr std::size_t kManyLines = 40;
inline bool longText(std::string const &text) { return longText(text, kLongLine, kManyLines); }

// The text with every line longer than `width` characters broken: at its
// last blank within the width (the blank becomes the line break), or, in
// a word longer than the width, after `width` characters.  Line breaks
// already there stay, and a UTF-8 sequence is never cut.
std::string foldLines(std::string const &text, std::size_t width);

// The standard input of a box's command whose program shows a long message
// in its scrolling view, which reads the text there as it is (zenity's and
// yad's --text-info): the message when it is long, nothing when the label
// shows it.  Handed over this way, the text is never copied into the
// command line for the shell to parse and print.
std::optional<std::string> longMessageInput(std::string const &message);

// A prompt for a label that neither wraps nor scrolls (the entries of
// zenity and kdialog, yad's, which wraps but sizes its window for the
// unwrapped text): folded at 130 characters when a line is longer than
// kLongLine, else as it is.
std::string foldedPrompt(std::string const &text);

// The number of lines the text takes once folded at `width`.
std::size_t foldedLineCount(std::string const &text, std::size_t width);

}  // namespace gvx
