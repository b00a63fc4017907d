// Just enough JSON to read what dunstctl prints: objects, arrays, strings,
// and numbers or words kept as their text.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e::json {

struct Value {
    enum Kind { Object, Array, String, Other } kind = Other;
    std::string text;                                  // String: the decoded text; Other: as written
    std::vector<Value> items;                          // Array elements
    std::vector<std::pair<std::string, Value>> members;  // Object members in order

    Value const *get(std::string const &key) const {
        for (auto const &m : members)
            if (m.first == key) return &m.second;
        return nullptr;
    }
};

std::optional<Value> parse(std::string const &text);

}  // namespace e2e::json
