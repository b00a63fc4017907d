// The colour chooser: one call's title and starting colour, as every
// backend's builder takes them, and the readers of the answers.  The
// builders live with their programs (src/backends), the order in color.cpp.
#pragma once

#include <optional>
#include <string>

namespace gvx {

// The colour a call starts from.
struct ColorStart {
    std::string text;            // "#rrggbb" as given or formatted; the programs receive it as is
    unsigned char rgb[3] = {};   // the components, 0 to 255
};

// A 7-character default hex text wins (used unchanged, its pairs parsed);
// otherwise the three bytes, formatted in lower case.  Null bytes read as
// black.
ColorStart startingColor(char const *defaultHex, unsigned char const *defaultRgb);

// One call's title and starting colour, as every backend's builder takes
// them.
struct ColorCall {
    std::string title;  // after the quote guard; empty = no title
    ColorStart start;
    bool silent = true;  // gulvex_silent
};

// Reads the pairs at positions 2-3, 4-5 and 6-7 of a text of at most 7
// characters as base-16 numbers (as strtoul does: no digit gives 0, a pair
// cut by the end is read from its one digit).
void hexPairs(std::string const &text, unsigned char rgb[3]);

// "#" followed by exactly six ASCII hex digits.
bool isHexColor(std::string const &text);

// The answer readers.  Each returns the text for the colour result buffer,
// or nothing when the answer is not a colour in the backend's form (three
// numbers of 0 to 255; "#" and six hex digits; zenity's "#" and twelve hex
// digits).  `rgb` may be null; it is written only where the reading rules say so.
enum class ColorReading { Decimal, Hex, Zenity };
std::optional<std::string> readColorAnswer(ColorReading how, std::string line, unsigned char *rgb);

// The longest text the colour result buffer holds.
inline constexpr std::size_t kColorResultSize = 16;

}  // namespace gvx
