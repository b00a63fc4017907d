// What a save, open or select-folder call asks for, after the quote guard.
#pragma once

#include <string>
#include <vector>

namespace gvx {

enum class FileKind { Save, Open, Folder };

// The caller's texts; empty means none.
struct FileTexts {
    FileKind kind = FileKind::Save;  // the dialog asking
    std::string title;
    std::string defaultPath;
    std::vector<std::string> patterns;
    std::string description;
    bool multiple = false;  // open dialog only
};

}  // namespace gvx
