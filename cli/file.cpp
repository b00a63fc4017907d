// morlank save / open / folder: shows a file dialog and prints the chosen
// path (one per line when several files were chosen).
#include "commands.hpp"

#include "gulvex.h"

#include <cstdio>
#include <string>

namespace morlank {
namespace {

struct FileOptions {
    std::string title, path, description;
    bool hasTitle = false, hasPath = false, hasDescription = false;
    std::vector<std::string> filters;
    bool multiple = false;
};

// Parses the options of `command`; false (after a message) on a bad one.
bool parse(char const *command, Args const &args, bool filters, bool multiple, FileOptions &o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string const &a = args[i];
        bool const valued = a == "--title" || a == "--path" || (filters && (a == "--filter" || a == "--filter-description"));
        if (valued && i + 1 >= args.size()) {
            std::fprintf(stderr, "morlank %s: %s needs a value\n", command, a.c_str());
            return false;
        }
        if (a == "--title") o.title = args[++i], o.hasTitle = true;
        else if (a == "--path") o.path = args[++i], o.hasPath = true;
        else if (valued && a == "--filter") o.filters.push_back(args[++i]);
        else if (valued) o.description = args[++i], o.hasDescription = true;
        else if (multiple && a == "--multiple") o.multiple = true;
        else {
            std::fprintf(stderr, "morlank %s: unknown argument %s\n", command, a.c_str());
            return false;
        }
    }
    return true;
}

char const *orNull(bool given, std::string const &text) { return given ? text.c_str() : nullptr; }

// Prints the answer, one path per line; 0 when there was one, else 1.
int report(char const *answer, bool split) {
    if (!answer) return 1;
    if (answer == GULVEX_QUERY_MARKER) {  // --title gulvex_query: a word, not a path
        std::printf("%s\n", gulvex_response);
        return 0;
    }
    std::string text = answer;
    if (split)
        for (char &c : text)
            if (c == '|') c = '\n';
    std::printf("%s\n", text.c_str());
    return 0;
}

std::vector<char const *> patterns(FileOptions const &o) {
    std::vector<char const *> out;
    for (std::string const &f : o.filters) out.push_back(f.c_str());
    return out;
}

}  // namespace

int saveFile(Args const &args) {
    FileOptions o;
    if (!parse("save", args, true, false, o)) return 64;
    std::vector<char const *> const p = patterns(o);
    return report(gulvex_saveFileDialog(orNull(o.hasTitle, o.title), orNull(o.hasPath, o.path),
                                        static_cast<int>(p.size()), p.empty() ? nullptr : p.data(),
                                        orNull(o.hasDescription, o.description)),
                  false);
}

int openFile(Args const &args) {
    FileOptions o;
    if (!parse("open", args, true, true, o)) return 64;
    std::vector<char const *> const p = patterns(o);
    return report(gulvex_openFileDialog(orNull(o.hasTitle, o.title), orNull(o.hasPath, o.path),
                                        static_cast<int>(p.size()), p.empty() ? nullptr : p.data(),
                                        orNull(o.hasDescription, o.description), o.multiple),
                  o.multiple);
}

int selectFolder(Args const &args) {
    FileOptions o;
    if (!parse("folder", args, false, false, o)) return 64;
    return report(gulvex_selectFolderDialog(orNull(o.hasTitle, o.title), orNull(o.hasPath, o.path)), false);
}

}  // namespace morlank
