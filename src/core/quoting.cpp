#include "core/quoting.hpp"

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

std::string shellDq(std::string const &text) {
    return transform(text, [](std::string &out, char c) {
        if (c == '\\' || c == '$' || c == '`' || c == '"') out += '\\';
        out += c;
    });
}

std::string shellSq(std::string const &text) {
    return transform(text, [](std::string &out, char c) {
        if (c == '\'') out += "'\\''";
        else out += c;
    });
}

std::string pythonLiteral(std::string const &text) {
    return transform(text, [](std::string &out, char c) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    });
}

std::string perlLiteral(std::string const &text) {
    return transform(text, [](std::string &out, char c) {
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
