// How a file dialog picks its backend: each dialog lists its rows (a
// backend and the question that selects it) in its own order, the first row
// whose question answers yes serves the call.  The probe answers each
// backend's builder needs are gathered only once the backend is known.
#pragma once

#include "file/pieces.hpp"

#include <initializer_list>
#include <string>

namespace gvx {

enum class FileBackend { AppleScript, Kdialog, ZenityFamily, Yad, Python3, Python2, Curses, InputBox };

struct BackendRow {
    FileBackend backend;
    bool (*applies)();
};

// The questions of the rows.
bool appleScriptApplies();
bool kdialogApplies();
bool zenityFamilyApplies();
bool yadApplies();
bool python3Applies();
bool python2Applies();
// Save and select-folder prefer Xdialog to python.
bool python3UnlessXdialog();
bool python2UnlessXdialog();
bool cursesApplies();

// The first backend whose row applies; InputBox when none does.
FileBackend chooseBackend(std::initializer_list<BackendRow> rows);

// Query mode: stores the backend's word in gulvex_response and returns the
// marker, or null for dialog in a terminal.
char *answerQuery(FileBackend backend);

AppleProbes appleProbes();
KdialogProbes kdialogProbes();
ZenityProbes zenityProbes();
PythonProbes python3Probes();
PythonProbes python2Probes();
CursesProbes cursesProbes();

// The caller's texts of a save or open call after the quote guard: the
// title, default path and description are replaced one by one; the first
// rejected pattern replaces the title and drops every pattern and the
// description.
FileTexts guardFileTexts(char const *title, char const *defaultPath, int patternCount,
                         char const *const *patterns, char const *description);

// The input-box fallback.  In query mode it returns what the input box
// answers to the query.  Otherwise it asks for a path with the prompt
// text followed by the working directory and returns the typed text (empty
// when cancelled); the input box's previous answer is put back afterwards.
char *fallbackQuery(std::string const &title);
std::string askThroughInputBox(std::string const &title, char const *promptText);

}  // namespace gvx
