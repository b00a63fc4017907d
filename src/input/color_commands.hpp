// The colour chooser's command builders and answer readers.  Everything here
// is pure: the texts and the probe answers come in, a command line or a
// colour comes out.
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

// What the builders need besides the starting colour.
struct ColorCommandContext {
    std::string title;        // after the quote guard; empty = no title
    ColorStart start;
    bool osx109 = false;      // macOS 10.9 or later
    int kdialogLevel = 0;     // 2 = kdialog can attach to the active window
    int zenityClass = 0;      // zenity version class
    bool xprop = false;       // xprop is usable
    bool remote = false;      // SSH_TTY is set
    bool silent = true;       // gulvex_silent
    bool darwin = false;
    bool terminalRunning = false;  // standard output is a terminal
    std::string python3 = "python3";
    std::string python2 = "python2";
};

// (Named apart from the message box's ZenityTool: both live in namespace gvx.)
enum class ColorZenityTool { Zenity, Matedialog, Qarma };

std::string appleColorCommand(ColorCommandContext const &c);
std::string kdialogColorCommand(ColorCommandContext const &c);
std::string zenityColorCommand(ColorZenityTool tool, ColorCommandContext const &c);
std::string yadColorCommand(ColorCommandContext const &c);
std::string xdialogColorCommand(ColorCommandContext const &c);
std::string python3ColorCommand(ColorCommandContext const &c);
std::string python2ColorCommand(ColorCommandContext const &c);

// Reads the pairs at positions 2-3, 4-5 and 6-7 of a text of at most 7
// characters as base-16 numbers (as strtoul does: no digit gives 0, a pair
// cut by the end is read from its one digit).
void hexPairs(std::string const &text, unsigned char rgb[3]);

// "#" followed by exactly six ASCII hex digits.
bool isHexColor(std::string const &text);

// The answer readers.  Each returns the text for the colour result buffer,
// or nothing when the answer is not a colour in the backend's form (three
// numbers of 0 to 255; "#" and six hex digits; zenity's "#" and twelve hex
// digits).  `rgb`
// may be null; it is written only where the reading rules say so.
enum class ColorReading { Decimal, Hex, Zenity };
std::optional<std::string> readColorAnswer(ColorReading how, std::string line, unsigned char *rgb);

// The longest text the colour result buffer holds.
inline constexpr std::size_t kColorResultSize = 16;

}  // namespace gvx
