/*
 * Reads JSON text by recursive descent into a tree of Value nodes. value() calls string() for
 * quoted text and object keys, and itself for nested items, all of them advancing one shared
 * index. A malformed piece gives an empty optional that each level passes up, so the caller gets a
 * complete value or none.
 */
#include "json.hpp"

#include <cctype>
#include <cstdlib>

namespace e2e::json {
namespace {

struct Parser {
    // Held by reference: the text must outlive the Parser.
    std::string const &s;
    std::size_t i = 0;

    void blanks() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    // Four hex digits reach at most 0xFFFF, so three bytes suffice. For example 0xE9 takes the
    // middle branch and becomes C3 A9.
    static void appendUtf8(std::string &out, unsigned long cp) {
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Expects i on the opening quote and, on success, leaves it just past the closing one.
    std::optional<std::string> string() {
        if (i >= s.size() || s[i] != '"') return std::nullopt;
        std::string out;
        for (++i; i < s.size(); ++i) {
            char const c = s[i];
            if (c == '"') {
                ++i;
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (++i >= s.size()) return std::nullopt;
            switch (s[i]) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u':
                    // The last of the four digits sits at i + 4 and must lie inside the text.
                    if (i + 4 >= s.size()) return std::nullopt;
                    appendUtf8(out, std::strtoul(s.substr(i + 1, 4).c_str(), nullptr, 16));
                    // Stops on the last digit; the loop's own ++i steps over it.
                    i += 4;
                    break;
                default: out += s[i];
            }
        }
        return std::nullopt;
    }
    std::optional<Value> value() {
        blanks();
        if (i >= s.size()) return std::nullopt;
        Value v;
        if (s[i] == '"') {
            std::optional<std::string> text = string();
            if (!text) return std::nullopt;
            v.kind = Value::String;
            v.text = *text;
            return v;
        }
        if (s[i] == '[' || s[i] == '{') {
            bool const object = s[i] == '{';
            char const close = object ? '}' : ']';
            v.kind = object ? Value::Object : Value::Array;
            ++i;
            blanks();
            // An empty container has to be caught here, since the loop below demands an item on
            // every pass.
            if (i < s.size() && s[i] == close) {
                ++i;
                return v;
            }
            for (;;) {
                std::string key;
                if (object) {
                    blanks();
                    std::optional<std::string> k = string();
                    blanks();
                    if (!k || i >= s.size() || s[i] != ':') return std::nullopt;
                    ++i;
                    key = *k;
                }
                std::optional<Value> item = value();
                if (!item) return std::nullopt;
                if (object) v.members.emplace_back(key, std::move(*item));
                else v.items.push_back(std::move(*item));
                blanks();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == close) {
                    ++i;
                    return v;
                }
                return std::nullopt;
            }
        }
        std::size_t const start = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != ',' && s[i] != '}' && s[i] != ']')
            ++i;
        // Nothing was read because a delimiter stands where a value is due: "[1,]" fails here.
        if (i == start) return std::nullopt;
        // Numbers, true, false and null keep their spelling, unconverted.
        v.text = s.substr(start, i - start);
        return v;
    }
};

}  // namespace

std::optional<Value> parse(std::string const &text) {
    Parser p{text};
    return p.value();
}

}  // namespace e2e::json
