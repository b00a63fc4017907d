// The input box: one call's texts, as every backend's builder takes them,
// the result buffer and the prompt on the process's own terminal.  The
// builders live with their programs (src/backends), the order in
// input_box.cpp.
#pragma once

#include <cstddef>
#include <string>

namespace gvx::input {

// The 1024-byte input result buffer, one per calling thread.
inline constexpr std::size_t kResultSize = 1024;
extern thread_local char resultBuffer[kResultSize];

// The caller's three texts after the quote guard.  A null default input asks
// for a password.
struct Texts {
    char const *title = nullptr;
    char const *message = nullptr;
    char const *defaultInput = nullptr;
    bool password() const { return defaultInput == nullptr; }
};

// The answer every command prints: one line, "1" and the typed text when
// confirmed, "0" (and whatever was printed) when not.  This tail prints it
// from the exit status and the text kept in szAnswer, with printf, so that
// the shell neither splits, globs nor unescapes what the user typed.  The
// line ends with the program's exit status, which tells a failure from
// Cancel.
inline constexpr char kFlaggedAnswerTail[] =
    ");x=$?;if [ $x = 0 ];then printf \"1%s\\n\" \"$szAnswer\";else printf \"0%s\\n\" \"$szAnswer\";fi;"
    "exit $x";

// Prints the prompt, reads one line from standard input into the result
// buffer and returns it, or null (own_terminal.cpp).  The console warning
// has been shown before, when it was due.
char *ownTerminalPrompt(Texts const &t);

// Shows the console warning through the message box.
void showConsoleWarning();

}  // namespace gvx::input
