// What the save, open and select-folder dialogs share: one backend order
// (each row picks the builder of the asking dialog), the quote guard of
// their texts and the input-box fallback.
#pragma once

#include "core/dispatch.hpp"
#include "file/texts.hpp"

#include <optional>
#include <string>

namespace gvx {

// What only the file dialogs' rows differ in.
struct FileRowDetail {
    bool oneFile = false;          // chooses one file whatever the open call allows (dialog, Xdialog)
    bool linesAreEntries = false;  // a multiple choice is printed one path per line
};

using FileRow = Backend<FileTexts, FileRowDetail>;

// The first usable backend for the dialog `t.kind` asks for; null when
// none is (the input box is then asked instead).
FileRow const *fileBackend(FileTexts const &t);

// Shows the dialog when `row` runs in process.  One that could not show it
// gives way to the next usable row (`row` then points there, null when
// there is none); nothing is returned once `row` is a program's row (or
// null).  The answer has not been checked yet.
std::optional<InProcessAnswer> showInProcess(FileRow const *&row, FileTexts const &t);

// The caller's texts of a file dialog's call after the quote guard: the
// title, default path and description are replaced one by one; the first
// rejected pattern replaces the title and drops every pattern and the
// description.  A default path naming an existing folder gets a final "/".
FileTexts guardFileTexts(FileKind kind, char const *title, char const *defaultPath, int patternCount,
                         char const *const *patterns, char const *description);

// The input-box fallback.  In query mode it returns what the input box
// answers to the query.  Otherwise it asks for a path with the prompt
// text followed by the folder of the default path (the working directory
// when that path names none) and returns the typed text, a relative one
// joined to that folder (empty when cancelled); the input box's previous
// answer is put back afterwards.
char *fallbackQuery(std::string const &title);
std::string askThroughInputBox(std::string const &title, char const *promptText, std::string const &defaultPath);

}  // namespace gvx
