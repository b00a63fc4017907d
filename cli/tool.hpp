// What every subcommand of the morlank tool shares: the exit statuses, the
// answer channel (the tool's own standard output), the check that a dialog
// can be shown at all, and the signals that end a dialog.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morlank {

// The exit statuses a script can rely on.
enum Status : int {
    kConfirmed = 0,   // Ok / Yes, or an answer was given
    kCancelled = 1,   // Cancel / No, a closed window, nothing chosen
    kSecondNo = 2,    // the No of a yes/no/cancel box
    kUsage = 64,      // bad usage: unknown option, bad value, extra words
    kNoDialog = 69,   // no program and no terminal could show the dialog
    kFailed = 70,     // the dialog's program failed, or its answer could not be carried
};

// What a subcommand runs once the command line has been parsed and checked.
using Runner = std::function<int()>;

// Adds each subcommand to `app`; `chosen` is set to its runner when the
// subcommand is on the command line.
void addDoctor(CLI::App &app, Runner &chosen);
void addQuery(CLI::App &app, Runner &chosen);
void addMessage(CLI::App &app, Runner &chosen);
void addInput(CLI::App &app, Runner &chosen);
void addPassword(CLI::App &app, Runner &chosen);
void addSave(CLI::App &app, Runner &chosen);
void addOpen(CLI::App &app, Runner &chosen);
void addFolder(CLI::App &app, Runner &chosen);
void addColor(CLI::App &app, Runner &chosen);
void addNotify(CLI::App &app, Runner &chosen);
void addBeep(CLI::App &app, Runner &chosen);

// A bad value found after parsing: one line on standard error, kUsage.
struct UsageError {
    std::string message;
};

// --- the title, the message and the like ---
// A value that may be given as an option or as a positional word (--title
// or TITLE), never both.  The library runs with gulvex_exactTexts, so each
// text is shown exactly as given, quotes and all.
struct EitherWay {
    EitherWay(char const *name, char const *word) : name(name), word(word) {}
    char const *name;  // the option is --name
    char const *word;  // the positional word, as the help shows it
    std::string option, positional;
};
// Adds the option and the positional word; the word's help adds
// "(as --name)" to `help`.
void add(CLI::App &command, EitherWay &value, std::string const &help);
// The value given, null when neither way was; a UsageError when both were.
std::string const *pick(CLI::App const &command, EitherWay const &value);
// An option whose value is one of `words`; the help shows them as a|b|c.
void addChoice(CLI::App &command, char const *option, std::string &value, char const *help,
               std::vector<std::string> const &words);
// The library runs each dialog as one "/bin/sh -c LINE", and the kernel
// takes at most 128 KiB in one argument: a longer line never starts, and
// the dialog would look cancelled.  The texts of one call (title, message,
// default, path, patterns, description) may therefore weigh kTextBudget
// together, each byte one, except those the escaping may lengthen most: a
// line feed, "\", "<" and ">" weigh two, "&" three (Pango's "&amp;"), a
// carriage return six (perl's '.chr(13).').  Null texts weigh nothing.
// Throws a UsageError beyond that.
inline constexpr std::size_t kTextBudget = 60000;
std::size_t textWeight(std::string const &text);
void checkTextsFit(std::vector<std::string> const &texts);
// What the library takes for a value that may be missing: null when it is.
inline char const *orNull(std::string const *value) { return value ? value->c_str() : nullptr; }

// --- the answer channel ---
// Keeps the tool's standard output for answers: from here on, whatever the
// library prints on standard output (its trace) goes to standard error,
// except while standard output is a terminal and standard error is not.
// Standard input becomes the terminal when it is not one.
void keepStandardOutputForAnswers();
// Writes the text and a line break on the tool's standard output.
void answer(std::string const &text);
// The bytes as they are, nothing added.
void answerBytes(std::string const &bytes);
// The same for a line made as printf makes it.
void answerf(char const *format, ...) __attribute__((format(printf, 1, 2)));
// Asks every dialog in query mode, in the order of `morlank query`, and
// hands each dialog's name to `seen` while gulvex_response holds its word
// ("" when the dialog answered with null and no word).
void queryEveryDialog(std::function<void(char const *dialog)> const &seen);

// --- before showing ---
// True when the backend word that a query left can show a dialog here.
bool canShow(char const *word);
// One line on standard error for `command`; returns kNoDialog.
int noDialog(char const *command);
// The status of a dialog that gave no answer, from gulvex_lastError: Cancel
// is kCancelled (its reason on standard error under --verbose); no backend
// kNoDialog, a failure kFailed, each with the library's reason on standard
// error (one line).
int unanswered(char const *command);
// Asks the dialog in query mode first: `query` calls it with the title
// "gulvex_query".  Gives the status when that settles the command: with the
// query title the word is printed (kConfirmed); a word that cannot show a
// dialog here gives noDialog's line.  Nothing: the dialog is to be shown;
// when it is to be asked in this terminal and `tellWhy`, one line on
// standard error says why no window can be shown, with --verbose and
// otherwise the first time in this terminal (see firstTimeInThisTerminal).
std::optional<int> settledByQuery(char const *command, std::string const *title, std::function<void()> const &query,
                                  bool tellWhy = true);
// True when the backend word that a query left asks in this terminal (the
// prompt on it, or a curses program in it), not in a window.
bool inThisTerminal(char const *word);

// --- signals ---
// SIGINT, SIGTERM and SIGHUP end every process the tool started and make
// the tool exit with 128 + the signal once the library call returns.
void handleSignals();
// True once one of the three signals has arrived.
bool interrupted();
// 128 + the signal when one arrived, else `status`.
int finish(int status);

}  // namespace morlank
