// morlank save / open / folder: a file dialog; prints the chosen path (one
// per line when several files were chosen).
#include "tool.hpp"

#include "gulvex.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace morlank {
namespace {

// Registers three subcommands that ask for a path through gulvex and print the answer. One add and
// one run serve them, and Kind selects the options offered, the library call and the form of the
// result. Parsing only fills a FileOptions and stores a runner; main calls that runner after it
// has set the library's globals. The runner checks the texts, asks in query mode, and shows the
// real dialog only if the query settled nothing. Save and folder yield one path, open a list that
// must be freed.
enum class Kind { Save, Open, Folder };

// CLI11 writes into these fields while parsing, so the object must stay at one address until the
// runner has finished. Only the open command offers the two flags; for the others they stay false.
struct FileOptions {
    EitherWay title{"title", "TITLE"};
    std::string path, description;
    std::vector<std::string> filters;
    bool multiple = false;
    bool nulEnded = false;  // open: each name ended by a NUL, not a line feed
};

// Tells an option left out (null) from one given an empty value (""). The pointer borrows from
// value, which must outlive its use.
char const *optionOrNull(CLI::App const &c, char const *option, std::string const &value) {
    return c.count(option) > 0 ? value.c_str() : nullptr;
}

// Prints the answer.
int report(char const *name, char const *chosen) {
    if (!chosen) return unanswered(name);
    answer(chosen);
    return kConfirmed;
}

// Prints the names of the open dialog's list, each ended by a line feed or
// a NUL, and frees it.
int reportList(char *list, bool nulEnded) {
    if (!list) return unanswered("open");
    std::string text;
    // An empty name ends the list: "a\0b\0\0" gives "a\nb\n", or "a\0b\0" with nulEnded.
    for (char const *name = list; *name; name += std::strlen(name) + 1) {
        text += name;
        text += nulEnded ? '\0' : '\n';
    }
    // The names have been copied into text by now, so the list can go before the output is
    // written.
    std::free(list);
    answerBytes(text);
    return kConfirmed;
}

// Makes the library call for both the query and the real dialog; only the title differs. For Open
// the result is a list that the caller frees through reportList.
char const *show(Kind kind, char const *title, CLI::App const &c, FileOptions const &o) {
    // Holds pointers into o.filters, valid until the call returns; without filters the library
    // gets a count of 0 and a null array.
    std::vector<char const *> patterns;
    for (std::string const &f : o.filters) patterns.push_back(f.c_str());
    char const *const *p = patterns.empty() ? nullptr : patterns.data();
    int const n = static_cast<int>(patterns.size());
    char const *path = optionOrNull(c, "--path", o.path);
    char const *description = kind == Kind::Folder ? nullptr : optionOrNull(c, "--filter-description", o.description);
    switch (kind) {
    case Kind::Save: return gulvex_saveFileDialog(title, path, n, p, description);
    case Kind::Open: return gulvex_openFileDialogList(title, path, n, p, description, o.multiple);
    case Kind::Folder: return gulvex_selectFolderDialog(title, path);
    }
    return nullptr;
}

int run(Kind kind, char const *name, CLI::App const &c, FileOptions const &o) {
    std::string const *title = pick(c, o.title);
    std::vector<std::string> texts = o.filters;
    texts.push_back(title ? *title : "");
    texts.push_back(o.path);
    // show passes no description for a folder, so there is none to check.
    if (kind != Kind::Folder) texts.push_back(o.description);
    checkTextsFit(texts);
    if (std::optional<int> const status = settledByQuery(name, title, [&] { show(kind, "gulvex_query", c, o); }))
        return *status;
    char const *chosen = show(kind, orNull(title), c, o);
    // show has one const return type for all kinds; the cast lets reportList free the list.
    if (kind == Kind::Open) return reportList(const_cast<char *>(chosen), o.nulEnded);
    return report(name, chosen);
}

void add(CLI::App &app, Runner &chosen, Kind kind) {
    auto o = std::make_shared<FileOptions>();
    char const *name = kind == Kind::Save ? "save" : kind == Kind::Open ? "open" : "folder";
    char const *summary = kind == Kind::Save   ? "ask for a file name to save to and print it"
                          : kind == Kind::Open ? "ask for one or several existing files and print them"
                                               : "ask for an existing folder and print it";
    CLI::App *c = app.add_subcommand(name, summary);
    if (kind == Kind::Open) {
        c->add_flag("--multiple", o->multiple, "several files may be chosen, printed one per line");
        c->add_flag("-0,--null", o->nulEnded, "end each name with a NUL instead of a line feed (as find -print0)");
    }
    add(*c, o->title, "the window title");
    c->add_option("--path", o->path, kind == Kind::Folder ? "the folder to start in" : "the file or folder to start with");
    if (kind != Kind::Folder) {
        // Each --filter takes exactly one value, so a word after it isn't swallowed as another
        // pattern; two patterns need --filter twice.
        c->add_option("--filter", o->filters, "a pattern such as '*.png' (repeatable)")->allow_extra_args(false);
        c->add_option("--filter-description", o->description, "what the patterns stand for");
    }
    char const *what = kind == Kind::Save   ? "Prints the chosen path; the file need not exist, its directory must.\n"
                       : kind == Kind::Open ? "Prints the chosen file, or with --multiple one chosen file per line\n"
                                              "(with -0 each name ends with a NUL: any name, \"|\" and line feeds too).\n"
                                            : "Prints the chosen folder.\n";
    c->footer(std::string(what) +
              "Exit status: 0 chosen, 1 cancelled, 69 no dialog can be shown, 70 the dialog's program failed "
              "(the reason on standard error), 64 bad usage.");
    // The runner's copy of o keeps the options alive after add returns; c belongs to app, which
    // must therefore outlive the runner.
    c->callback([&chosen, c, o, kind, name] { chosen = [c, o, kind, name] { return run(kind, name, *c, *o); }; });
}

}  // namespace

void addSave(CLI::App &app, Runner &chosen) { add(app, chosen, Kind::Save); }
void addOpen(CLI::App &app, Runner &chosen) { add(app, chosen, Kind::Open); }
void addFolder(CLI::App &app, Runner &chosen) { add(app, chosen, Kind::Folder); }

}  // namespace morlank
