// The message box: one call's arguments, as every backend's builder takes
// them, and the reading of the answer.  The builders live with their
// programs (src/backends), the order in messagebox.cpp.
#pragma once

#include <string>

namespace gvx {

enum class BoxKind { Ok, OkCancel, YesNo, YesNoCancel, Other };

// One call's arguments after the quote guard.  Null texts read as empty;
// `kind` is Other for a null or unknown dialog type.
struct Box {
    std::string title;
    std::string message;
    std::string icon;
    BoxKind kind = BoxKind::Other;
    int defaultButton = 0;
    bool consoleWarning = false;  // a console backend shows the console warning first

    static Box from(char const *title, char const *message, char const *dialogType, char const *iconType,
                    int defaultButton);
    bool asks() const { return kind == BoxKind::OkCancel || kind == BoxKind::YesNo || kind == BoxKind::YesNoCancel; }
};

// Turns the last line a command printed into the result: 1, 2 or 0
// ("1Yes" and "1No" of a yesnocancel menu read as 1 and 2).
int messageBoxAnswer(std::string const &answer, BoxKind kind);

// The prompt on the process's own terminal (console_prompt.cpp).  Prints
// the console warning first when the box says so; the end of input
// answers 0.
int consoleBox(Box const &box);

}  // namespace gvx
