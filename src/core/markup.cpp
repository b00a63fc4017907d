/*
 * Rewrites message texts so that dialog programs show their characters literally; the two
 * functions work independently.
 */
#include "core/markup.hpp"

namespace gvx {

std::string doubleBackslashes(std::string const &text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string kdialogPlain(std::string const &text) {
    // A lone ">" does not trigger the rich form, but inside it ">" is escaped too: "a<b>" becomes
    // "a&lt;b&gt;" within the span.
    if (text.find_first_of("<&") == std::string::npos) return text;
    std::string out = "<html><span style='white-space:pre-wrap'>";
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\n': out += "<br>"; break;
        default: out += c;
        }
    }
    out += "</span></html>";
    return out;
}

}  // namespace gvx
