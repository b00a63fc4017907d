// The texts the program modules' builder tests hand to the builders.
#pragma once

#include "file/texts.hpp"
#include "message/messagebox.hpp"

#include <string>
#include <utility>
#include <vector>

namespace backendtest {

// A message box with the first button as default.
inline gvx::Box box(char const *type, char const *title, char const *message, char const *icon) {
    return gvx::Box::from(title, message, type, icon, 1);
}

// A file dialog's texts: its default path, filter patterns, their
// description and the title.
inline gvx::FileTexts texts(std::string path, std::vector<std::string> patterns = {}, std::string description = "",
                            std::string title = "T") {
    gvx::FileTexts t;
    t.title = std::move(title);
    t.defaultPath = std::move(path);
    t.patterns = std::move(patterns);
    t.description = std::move(description);
    return t;
}

}  // namespace backendtest
