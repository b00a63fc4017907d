// What the tests expect, written out here as rules of their own rather than
// taken from the library's functions: a fault in the library's guard or
// escapers then shows as a difference instead of changing both sides.
#pragma once

#include <regex>
#include <string>

namespace testkit {

// The texts that the quote guard must replace: a quote of either kind, a
// grave accent, a dollar before "(", "{", "_" or a letter, or a backslash at
// the very end.
inline bool mustBeRefused(std::string const &text) {
    static std::regex const rule(R"(['"`]|\$[({_A-Za-z]|\\$)");
    return std::regex_search(text, rule);
}

inline std::string guardedForm(std::string const &text, std::string const &replacement) {
    return mustBeRefused(text) ? replacement : text;
}

inline std::string doubledBackslashes(std::string const &text) {
    std::string out;
    for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

// "&", "<" and ">" as entities and backslashes doubled; a line break
// becomes `lineBreak` when one is given.
inline std::string entitiesAndBackslashes(std::string const &text, char const *lineBreak = nullptr) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += lineBreak ? lineBreak : "\n"; break;
        default: out += c;
        }
    }
    return out;
}

// zenity and yad: Pango markup, read after GLib's backslash escapes.
inline std::string gtkForm(std::string const &text) { return entitiesAndBackslashes(text); }

// kdialog: a text holding "<" or "&" is given as rich text that keeps its
// blanks and line breaks; backslashes are doubled for its escapes.
inline std::string kdialogForm(std::string const &text) {
    if (text.find('<') == std::string::npos && text.find('&') == std::string::npos) return doubledBackslashes(text);
    return "<html><span style='white-space:pre-wrap'>" + entitiesAndBackslashes(text, "<br>") + "</span></html>";
}

// kdialog's input label: "&" marks an access key, so each one is doubled
// before the rich-text form.
inline std::string kdialogLabelForm(std::string const &text) {
    std::string doubled;
    for (char c : text) doubled += c == '&' ? std::string("&&") : std::string(1, c);
    return kdialogForm(doubled);
}

// zenity's entry label: "_" marks an access key and is doubled; backslashes
// are doubled for GLib's escapes.
inline std::string zenityEntryForm(std::string const &text) {
    std::string out;
    for (char c : text) out += c == '_' ? std::string("__") : c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

// notify-send's one summary line: a line break and a tab become " |  ",
// other line breaks " | ", tabs two blanks.
inline std::string oneLineForm(std::string const &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\t') {
            out += " |  ";
            ++i;
        } else if (text[i] == '\n') {
            out += " | ";
        } else if (text[i] == '\t') {
            out += "  ";
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace testkit
