#include "core/quoting.hpp"

#include <cstdio>

namespace gvx {
namespace {

template <typename Escape>
std::string transform(std::string const &text, Escape escape) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) escape(out, c);
    return out;
}

}  // namespace

// In GBK, GB18030, BIG5, BIG5-HKSCS and Shift_JIS the second byte of a
// character may be a backslash, and a shell that reads its command line
// under such a locale (bash does) would take a byte above 0x7f followed by
// the escaping backslash for one character, leaving the escaped byte bare.
// There an empty pair of double quotes goes before the backslash: a double
// quote is never the second byte of a character in any of these sets, and
// the shell's result is the same text.
std::string shellDq(std::string const &text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    char previous = 0;
    for (char c : text) {
        if (c == '\\' || c == '$' || c == '`' || c == '"') {
            if (static_cast<unsigned char>(previous) >= 0x80) out += "\"\"";
            out += '\\';
        }
        out += c;
        previous = c;
    }
    return out;
}

std::string shellSq(std::string const &text) {
    return transform(text, [](std::string &out, char c) {
        if (c == '\'') out += "'\\''";
        else out += c;
    });
}

namespace {

// Length of the well-formed UTF-8 sequence starting at text[i], 0 if none.
std::size_t utf8Sequence(std::string const &text, std::size_t i) {
    auto const byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char const lead = byte(i);
    std::size_t length = 0;
    unsigned minimum = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) length = 2, minimum = 0x80;
    else if (lead >= 0xe0 && lead <= 0xef) length = 3, minimum = 0x800;
    else if (lead >= 0xf0 && lead <= 0xf4) length = 4, minimum = 0x10000;
    else return 0;
    if (i + length > text.size()) return 0;
    unsigned code = lead & (0xff >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3f);
    }
    if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

}  // namespace

// Python refuses a script that is not UTF-8, so a byte that is not part of
// a well-formed sequence is written as the escape that python itself uses
// for such bytes (U+DC80 to U+DCFF).
std::string pythonLiteral(std::string const &text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        char const c = text[i];
        std::size_t const length = utf8Sequence(text, i);
        if (length == 0) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\udc%02x", static_cast<unsigned char>(c));
            out += escape;
            ++i;
            continue;
        }
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out.append(text, i, length);
        }
        i += length;
    }
    return out;
}


// Perl reads a carriage return followed by a line feed in its source as a
// line feed, inside literals too: a carriage return is therefore joined on
// as chr(13), outside the quotes.
std::string perlLiteral(std::string const &text) {
    return transform(text, [](std::string &out, char c) {
        if (c == '\r') {
            out += "'.chr(13).'";
            return;
        }
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    });
}

std::string appleLiteral(std::string const &text) {
    return transform(text, [](std::string &out, char c) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    });
}

}  // namespace gvx
