#include "input/color_commands.hpp"

#include "core/interpreters.hpp"
#include "core/quoting.hpp"
#include "probe/probes.hpp"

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

std::string decimal(unsigned value) { return std::to_string(value); }

// The python scripts' lines are real line feeds and tabs inside the
// double-quoted shell argument.
constexpr char kPython3Tail[] = ");\nif res[1] is not None:\n\tprint(res[1])\"";
constexpr char kPython2Tail[] = ");\nif res[1] is not None:\n\tprint res[1]\"";

}  // namespace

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

// osascript -e 'try' -e 'tell app (path to frontmost application as Unicode
//   text) to set mycolor to choose color default color {62720,51712,8192}'
//   -e 'set mystring to ((item 1 of mycolor) div 256 as integer) as string'
//   -e 'repeat with i from 2 to the count of mycolor'
//   -e 'set mystring to mystring & " " & ((item i of mycolor) div 256 as integer) as string'
//   -e 'end repeat' -e 'mystring' -e 'on error number -128' -e 'end try'
// (before 10.9 inside tell application "System Events" / Activate / end tell)
std::string appleColorCommand(ColorCommandContext const &c) {
    std::string s = "osascript";
    if (c.osx109)
        s += " -e 'try' -e 'tell app (path to frontmost application as Unicode text) "
             "to set mycolor to choose color default color {";
    else
        s += " -e 'tell application \"System Events\"' -e 'Activate'"
             " -e 'try' -e 'set mycolor to choose color default color {";
    // The panel works with 16-bit components.
    s += decimal(c.start.rgb[0] * 256u) + "," + decimal(c.start.rgb[1] * 256u) + "," + decimal(c.start.rgb[2] * 256u);
    s += "}' ";
    s += "-e 'set mystring to ((item 1 of mycolor) div 256 as integer) as string' ";
    s += "-e 'repeat with i from 2 to the count of mycolor' ";
    s += "-e 'set mystring to mystring & \" \" & ((item i of mycolor) div 256 as integer) as string' ";
    s += "-e 'end repeat' ";
    s += "-e 'mystring' ";
    s += "-e 'on error number -128' ";
    s += "-e 'end try'";
    if (!c.osx109) s += " -e 'end tell'";
    return s;
}

// kdialog --attach=0x1a00004 --getcolor --default '#f5ca20' --title "Pick"
std::string kdialogColorCommand(ColorCommandContext const &c) {
    std::string s = "kdialog";
    if (c.kdialogLevel == 2 && c.xprop) s += attachOption(false);
    s += " --getcolor --default '" + shellSq(c.start.text) + "'";
    if (!c.title.empty()) s += " --title \"" + shellDq(c.title) + "\"";
    return s;
}

// zenity --attach=0x1a00004 --color-selection --show-palette
//   --color='#f5ca20' --title="Pick" 2>/dev/null
// The starting text is quoted: a 7-character text is used as given.
std::string zenityColorCommand(ColorZenityTool tool, ColorCommandContext const &c) {
    std::string s;
    switch (tool) {
    case ColorZenityTool::Zenity:
        s = "zenity";
        if (c.zenityClass >= 4 && !c.remote && c.xprop) s += attachOption(true);
        break;
    case ColorZenityTool::Matedialog: s = "matedialog"; break;
    case ColorZenityTool::Qarma:
        s = "qarma";
        if (!c.remote && c.xprop) s += attachOption(false);
        break;
    }
    s += " --color-selection --show-palette";
    s += " --color='" + shellSq(c.start.text) + "'";
    s += " --title=\"" + shellDq(c.title) + "\"";
    if (c.silent) s += " 2>/dev/null ";
    return s;
}

// yad --color --init-color='#f5ca20' --title="Pick" 2>/dev/null
std::string yadColorCommand(ColorCommandContext const &c) {
    std::string s = "yad --color";
    s += " --init-color='" + shellSq(c.start.text) + "'";
    if (!c.title.empty()) s += " --title=\"" + shellDq(c.title) + "\"";
    if (c.silent) s += " 2>/dev/null ";
    return s;
}

// Xdialog --colorsel "Pick" 0 60 245 202 32 2>&1
// (Xdialog prints its answer on the error stream.)
std::string xdialogColorCommand(ColorCommandContext const &c) {
    std::string s = "Xdialog --colorsel \"" + shellDq(c.title) + "\" 0 60 ";
    s += decimal(c.start.rgb[0]) + " " + decimal(c.start.rgb[1]) + " " + decimal(c.start.rgb[2]);
    s += " 2>&1";
    return s;
}

// python3 -S -c "import tkinter;from tkinter import colorchooser;
//   root=tkinter.Tk();root.withdraw();res=colorchooser.askcolor(color='#f5ca20',title='Pick');
//   if res[1] is not None:
//   	print(res[1])"
std::string python3ColorCommand(ColorCommandContext const &c) {
    std::string s = kPythonUtf8 + c.python3;
    s += " -S -c \"" + std::string(kPythonPathGuard) + "import tkinter;from tkinter import colorchooser;root=tkinter.Tk();root.withdraw();";
    s += "res=colorchooser.askcolor(color='" + pyArg(c.start.text.c_str()) + "'";
    if (!c.title.empty()) s += ",title='" + pyArg(c.title.c_str()) + "'";
    s += kPython3Tail;
    return s;
}

// export PYTHONIOENCODING=utf-8;python2 -S -c "import Tkinter,tkColorChooser;
//   root=Tkinter.Tk();root.withdraw();res=tkColorChooser.askcolor(color='#f5ca20',title='Pick');
//   if res[1] is not None:
//   	print res[1]"
// On macOS "-i" when not run from a terminal, and a line that brings
// Python's window to the front.
std::string python2ColorCommand(ColorCommandContext const &c) {
    std::string s = "export PYTHONIOENCODING=utf-8;" + c.python2;
    if (!c.terminalRunning && c.darwin) s += " -i";
    s += " -S -c \"" + std::string(kPythonPathGuard) + "import Tkinter,tkColorChooser;root=Tkinter.Tk();root.withdraw();";
    if (c.darwin)
        s += "import os;os.system('''osascript -e 'tell app \\\"Finder\\\" to set frontmost of process "
             "\\\"Python\\\" to true' ''');";
    s += "res=tkColorChooser.askcolor(color='" + pyArg(c.start.text.c_str()) + "'";
    if (!c.title.empty()) s += ",title='" + pyArg(c.title.c_str()) + "'";
    s += kPython2Tail;
    return s;
}

void hexPairs(std::string const &text, unsigned char rgb[3]) {
    char scratch[8] = {};
    std::strncpy(scratch, text.c_str(), 7);
    for (int i = 0; i < 3; ++i) {
        char pair[3] = {};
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
                line = std::string("#") + line.substr(1, 2) + line.substr(5, 2) + line.substr(9, 2);
            }
            return readHex(line, rgb);
        }
        if (line.compare(0, 4, "rgb(") == 0) return readDecimalWith("rgb(%u,%u,%u", line, rgb);
        if (line.compare(0, 5, "rgba(") == 0) return readDecimalWith("rgba(%u,%u,%u", line, rgb);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace gvx
