/*
 * Plain string helpers: replacements by one left-to-right scan, and copies into fixed buffers that
 * count the terminator as part of the capacity.
 */
#include "core/text.hpp"

#include <cstring>

namespace gvx {

std::string replaceAll(std::string text, std::string const &from, std::string const &to) {
    // An empty search text would match at the same place forever.
    if (from.empty()) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // The search goes on behind the hit in the source, so inserted text is never searched again:
    // "a" to "aa" ends.
    for (std::size_t hit; (hit = text.find(from, start)) != std::string::npos; start = hit + from.size()) {
        out.append(text, start, hit - start);
        out += to;
    }
    out.append(text, start, std::string::npos);
    return out;
}

std::string pythonLines(char const *text) { return replaceAll(str(text), "\n", "\\n"); }

std::string flattenOneLine(char const *text) {
    // The pair goes first: "a\n\tb" gives "a |  b", while single replacements would leave three
    // blanks after the bar.
    std::string s = replaceAll(str(text), "\n\t", " |  ");
    s = replaceAll(s, "\n", " | ");
    return replaceAll(s, "\t", "  ");
}

std::string pangoEscape(char const *text) {
    std::string out;
    for (char const *p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += *p;
        }
    }
    return out;
}

bool copyWhole(char *buffer, std::size_t capacity, std::string const &text) {
    if (capacity == 0) return false;
    // The terminator needs a byte too: capacity 5 takes four characters at most.
    if (text.size() >= capacity) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

void copyCut(char *buffer, std::size_t capacity, std::string const &text) {
    if (capacity == 0) return;
    std::size_t const n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void chompOne(std::string &text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
}

}  // namespace gvx
