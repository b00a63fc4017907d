/*
 * Filters the module search variables down to absolute folders, in two forms: statements to put
 * before a shell command, and a full environment for a program started directly. Both rest on
 * absoluteEntriesOnly, where "nothing" means leave the variable alone and an empty text means
 * remove it.
 */
#include "core/interpreters.hpp"

#include "core/quoting.hpp"

#include <cstdlib>
#include <cstring>

extern char **environ;

namespace gvx {

std::optional<std::string> absoluteEntriesOnly(char const *value) {
    if (!value) return std::nullopt;
    std::string kept;
    bool dropped = false;
    for (char const *entry = value;;) {
        char const *const end = ::strchrnul(entry, ':');
        if (*entry == '/') {
            if (!kept.empty()) kept += ':';
            kept.append(entry, static_cast<std::size_t>(end - entry));
        } else {
            dropped = true;
        }
        if (*end == '\0') break;
        entry = end + 1;
    }
    // ":/opt/lib" starts with an empty entry, so "/opt/lib" is returned; "/a:/b" drops nothing and
    // returns nothing; "lib" alone returns an empty text.
    if (!dropped) return std::nullopt;
    return kept;
}

std::string searchPathStatements() {
    std::string out;
    for (char const *variable : kSearchPathVariables) {
        std::optional<std::string> const kept = absoluteEntriesOnly(std::getenv(variable));
        if (!kept) continue;
        if (kept->empty()) out += std::string("unset ") + variable + ";";
        else out += std::string(variable) + "='" + shellSq(*kept) + "';export " + variable + ";";
    }
    return out;
}

std::optional<std::vector<std::string>> searchPathEnvironment() {
    bool needed = false;
    for (char const *variable : kSearchPathVariables)
        if (absoluteEntriesOnly(std::getenv(variable))) needed = true;
    if (!needed) return std::nullopt;
    std::vector<std::string> out;
    for (char **entry = environ; entry && *entry; ++entry) {
        std::string const text(*entry);
        std::size_t const equals = text.find('=');
        std::string const name = text.substr(0, equals);
        bool handled = false;
        for (char const *variable : kSearchPathVariables) {
            if (equals == std::string::npos || name != variable) continue;
            handled = true;
            // Filters this entry's own value rather than asking getenv, so a name that stands
            // twice in the environment has both entries filtered. When no folder is left the entry
            // is not copied, which matches the unset above.
            std::optional<std::string> const kept = absoluteEntriesOnly(text.c_str() + equals + 1);
            if (!kept) out.push_back(text);
            else if (!kept->empty()) out.push_back(name + "=" + *kept);
        }
        if (!handled) out.push_back(text);
    }
    return out;
}

}  // namespace gvx
