/*
 * Converts between colour texts and component bytes on both sides of a backend run. Before the
 * run, the caller's default becomes one text and three matching bytes; afterwards, the answer line
 * is checked against the form its backend prints and brought to "#rrggbb". Hex answers are
 * validated before their pairs are parsed, because the pair parser itself accepts anything. A
 * refused answer leaves the caller's array unchanged.
 */
#include "input/color.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gvx {
namespace {

std::string formatHex(unsigned char const rgb[3]) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

}  // namespace

// Only the length decides: "#fff" is passed over for the three bytes, while any 7-character text
// is kept as it stands.
ColorStart startingColor(char const *defaultHex, unsigned char const *defaultRgb) {
    ColorStart start;
    if (defaultHex && std::strlen(defaultHex) == 7) {
        start.text = defaultHex;
        hexPairs(start.text, start.rgb);
    } else {
        if (defaultRgb) std::memcpy(start.rgb, defaultRgb, 3);
        start.text = formatHex(start.rgb);
    }
    return start;
}

void hexPairs(std::string const &text, unsigned char rgb[3]) {
    // Zero-filled because strncpy adds no terminator when it copies all 7 characters.
    char scratch[8] = {};
    std::strncpy(scratch, text.c_str(), 7);
    for (int i = 0; i < 3; ++i) {
        char pair[3] = {};
        // Offsets 1, 3 and 5. For "#f5c" the pairs are "f5", "c" and nothing, giving 245, 12 and
        // 0.
        std::size_t const at = 1 + 2 * static_cast<std::size_t>(i);
        if (at < std::strlen(scratch)) std::strncpy(pair, scratch + at, 2);
        rgb[i] = static_cast<unsigned char>(std::strtoul(pair, nullptr, 16));
    }
}

bool isHexColor(std::string const &text) {
    if (text.size() != 7 || text[0] != '#') return false;
    for (std::size_t i = 1; i < 7; ++i) {
        char const ch = text[i];
        bool const hex = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
        if (!hex) return false;
    }
    return true;
}

namespace {

// "r g b" (or the inside of rgb()/rgba()): three numbers of 0 to 255, or no
// colour at all (an answer that does not read whole leaves the array as it
// was).  Without an array the answer text is empty.
std::optional<std::string> readDecimalWith(char const *format, std::string const &line, unsigned char *rgb) {
    unsigned value[3] = {256, 256, 256};
    // Text after the third number is ignored, so "rgba(245,202,32,1)" reads as 245, 202, 32 and
    // the alpha is dropped.
    if (std::sscanf(line.c_str(), format, &value[0], &value[1], &value[2]) != 3) return std::nullopt;
    for (unsigned v : value)
        if (v > 255) return std::nullopt;
    if (!rgb) return std::string();
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<unsigned char>(value[i]);
    return formatHex(rgb);
}

// "#" and exactly six hex digits.
std::optional<std::string> readHex(std::string const &line, unsigned char *rgb) {
    if (!isHexColor(line)) return std::nullopt;
    if (rgb) hexPairs(line, rgb);
    return line;
}

bool allHex(std::string const &text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

}  // namespace

std::optional<std::string> readColorAnswer(ColorReading how, std::string line, unsigned char *rgb) {
    switch (how) {
    case ColorReading::Decimal: return readDecimalWith("%u %u %u", line, rgb);
    case ColorReading::Hex: return readHex(line, rgb);
    case ColorReading::Zenity:
        if (!line.empty() && line[0] == '#') {
            if (line.size() > 7) {
                // #RRRRGGGGBBBB: the high byte of each 16-bit component.
                if (line.size() != 13 || !allHex(line.substr(1))) return std::nullopt;
                // "#f5f5caca2020" becomes "#f5ca20", which then takes the same path as a short
                // answer.
                line = std::string("#") + line.substr(1, 2) + line.substr(5, 2) + line.substr(9, 2);
            }
            return readHex(line, rgb);
        }
        // A line shorter than the prefix simply compares unequal, so an empty line ends as no
        // colour.
        if (line.compare(0, 4, "rgb(") == 0) return readDecimalWith("rgb(%u,%u,%u", line, rgb);
        if (line.compare(0, 5, "rgba(") == 0) return readDecimalWith("rgba(%u,%u,%u", line, rgb);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace gvx
