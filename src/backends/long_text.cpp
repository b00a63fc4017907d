/*
 * Measures and folds text in UTF-8 characters, so that a caller can keep a plain label, switch to
 * a scrolling view or break the lines beforehand. longText stops at the first limit passed,
 * foldLines builds the broken copy, and the other functions combine the two.
 */
#include "backends/long_text.hpp"

namespace gvx {
namespace {

// The first byte of a character: anything but a UTF-8 continuation byte.
bool startsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

// An empty text counts as one line, and a trailing line break starts another. With mostLines at
// npos only the width can make the text long.
bool longText(std::string const &text, std::size_t longestLine, std::size_t mostLines) {
    std::size_t lines = 1;
    std::size_t width = 0;
    for (char c : text) {
        if (c == '\n') {
            if (++lines > mostLines) return true;
            width = 0;
        } else if (startsCharacter(c) && ++width > longestLine) {
            return true;
        }
    }
    return false;
}

std::string foldLines(std::string const &text, std::size_t width) {
    // A width of 0 would divide by zero in the reserve below.
    if (width == 0) return text;
    std::string out;
    out.reserve(text.size() + text.size() / width + 1);
    std::size_t count = 0;                  // characters on the line so far
    std::size_t blank = std::string::npos;  // the line's last blank, in `out`
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (c == '\n') {
            out += c;
            count = 0;
            blank = std::string::npos;
            continue;
        }
        if (startsCharacter(c) && count == width) {
            if (c == ' ') {
                // The blank at the edge becomes the break itself.
                out += '\n';
                    count = 0;
                blank = std::string::npos;
                continue;
            }
            if (blank != std::string::npos) {
                out[blank] = '\n';
                count = 0;
                // The characters after the blank now open the new line, so they are counted again:
                // at width 5, "ab cdef" reaches the e with "ab cd" in out, which becomes "ab",
                // break, "cd" with count 2.
                for (std::size_t j = blank + 1; j < out.size(); ++j)
                    if (startsCharacter(out[j])) ++count;
            } else {
                out += '\n';
                    count = 0;
            }
            blank = std::string::npos;
        }
        if (c == ' ') blank = out.size();
        out += c;
        if (startsCharacter(c)) ++count;
    }
    return out;
}

std::optional<std::string> longMessageInput(std::string const &message) {
    if (!longText(message)) return std::nullopt;
    return message;
}

std::string foldedPrompt(std::string const &text) {
    // One line over 150 gets the lines of 131 to 150 folded too; without it they stay whole.
    return longText(text, kLongLine, std::string::npos) ? foldLines(text, 130) : text;
}

std::size_t foldedLineCount(std::string const &text, std::size_t width) {
    std::string const folded = foldLines(text, width);
    std::size_t lines = 1;
    for (char c : folded)
        if (c == '\n') ++lines;
    return lines;
}

}  // namespace gvx
