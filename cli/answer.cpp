// The answer channel and the check before showing a dialog.
#include "tool.hpp"

#include "gulvex.h"

#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace morlank {
namespace {

int answerFd = 1;

void writeAll(int fd, char const *data, std::size_t size) {
    while (size > 0) {
        ssize_t const n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// True when the command's title asks for the query word only.
bool isQueryTitle(std::string const *title) { return title && *title == "gulvex_query"; }

// The terminal the console prompts use (standard input is that terminal
// once keepStandardOutputForAnswers has run); null without one.
char const *terminalName() {
    if (char const *name = ::ttyname(0)) return name;
    return nullptr;
}

// True the first time it is asked for this terminal in this login: a
// marker per terminal device and session (a device number comes back in
// the next login) in the user's own $XDG_RUNTIME_DIR/morlank.  Without
// that folder nothing can be remembered, and the tool stays quiet.
bool firstTimeInThisTerminal() {
    char const *runtime = std::getenv("XDG_RUNTIME_DIR");
    char const *tty = terminalName();
    if (!runtime || runtime[0] != '/' || !tty) return false;
    int const dir = ::open(runtime, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    struct stat st {};
    bool own = ::fstat(dir, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
    if (own) ::mkdirat(dir, "morlank", 0700);
    int const folder = own ? ::openat(dir, "morlank", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    ::close(dir);
    if (folder < 0) return false;
    own = ::fstat(folder, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    std::string name = std::string("told") + tty;
    for (char &c : name)
        if (c == '/') c = '-';
    name += "-" + std::to_string(static_cast<long>(::tcgetsid(0)));
    int const marker = own ? ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
    ::close(folder);
    if (marker < 0) return false;
    ::close(marker);
    return true;
}

// Why the dialog is asked in the terminal rather than in a window.
char const *whyNoWindow() {
    if (gulvex_forceConsole) return "--console was given";
    if (gulvex_probe("displayAtHand") <= 0)
        return std::getenv("DISPLAY") ? "no display: DISPLAY does not answer" : "no display: DISPLAY is not set";
    return "no dialog program is installed (see morlank doctor)";
}

}  // namespace

bool inThisTerminal(char const *word) {
    if (std::strcmp(word, "basicinput") == 0)
        return gulvex_probe("isTerminalRunning") > 0 || gulvex_probeText("terminalCommand") == nullptr;
    return (std::strcmp(word, "dialog") == 0 || std::strcmp(word, "whiptail") == 0) &&
           gulvex_probe("isTerminalRunning") > 0;
}

void keepStandardOutputForAnswers() {
    std::fflush(stdout);
    // A closed standard output becomes /dev/null: a terminal the tool or
    // the library opens later would otherwise take descriptor 1, and the
    // answer (a password) would show on it.
    if (::fcntl(1, F_GETFD) < 0) {
        int const null = ::open("/dev/null", O_WRONLY);
        if (null >= 0 && null != 1) {
            ::dup2(null, 1);
            ::close(null);
        }
    }
    int const saved = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (saved < 0) return;  // no standard output at all: nothing to keep
    answerFd = saved;
    // The library decides from descriptor 1 whether it runs in a terminal
    // (its console prompts, --console, curses programs in this terminal).
    // Standard error takes its place, so that the trace stays off the
    // answers, unless that would hide a terminal: with standard output on a
    // terminal and standard error elsewhere, descriptor 1 stays as it is.
    if (!::isatty(1) || ::isatty(2)) ::dup2(2, 1);
    // The console prompts read the terminal, never what a pipe or a file on
    // standard input holds (the list a "while read" loop reads from).
    if (!::isatty(0)) {
        int const tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
        if (tty > 0) {
            ::dup2(tty, 0);
            ::close(tty);
        }
    }
}

void answer(std::string const &text) {
    if (interrupted()) return;  // an ended dialog has no answer
    std::string const line = text + "\n";
    writeAll(answerFd, line.data(), line.size());
}

void answerf(char const *format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    int const size = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string line(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0) std::vsnprintf(line.data(), line.size() + 1, format, again);
    va_end(again);
    answer(line);
}

bool canShow(char const *word) {
    if (std::strcmp(word, "no_solution") == 0) return false;
    // "basicinput" is a prompt in a new terminal window or on this one.
    if (std::strcmp(word, "basicinput") == 0) return gulvex_probeText("terminalCommand") != nullptr || gulvex_probe("consoleAtHand") > 0;
    return true;
}

int noDialog(char const *command) {
    std::fprintf(stderr,
                 "morlank %s: no dialog can be shown here: no usable dialog program and no terminal "
                 "(see morlank doctor)\n",
                 command);
    return kNoDialog;
}

std::optional<int> settledByQuery(char const *command, std::string const *title, std::function<void()> const &query,
                                  bool tellWhy) {
    // A dialog without a program of its own may ask the input box, which
    // can answer a query with null and no word.
    gulvex_response[0] = '\0';
    query();
    if (isQueryTitle(title)) {
        answer(gulvex_response);
        return kConfirmed;
    }
    if (!canShow(gulvex_response)) return noDialog(command);
    if (tellWhy && inThisTerminal(gulvex_response) && (gulvex_verbose || firstTimeInThisTerminal()))
        std::fprintf(stderr, "morlank %s: no window can be shown (%s): asking in this terminal\n", command,
                     whyNoWindow());
    return std::nullopt;
}

void add(CLI::App &command, EitherWay &value, std::string const &help) {
    std::string const option = std::string("--") + value.name;
    command.add_option(option, value.option, help);
    command.add_option(value.word, value.positional, help + " (as " + option + ")");
}

void addChoice(CLI::App &command, char const *option, std::string &value, char const *help,
               std::vector<std::string> const &words) {
    std::string shown;
    for (std::string const &word : words) shown += (shown.empty() ? "" : "|") + word;
    command.add_option(option, value, help)->check(CLI::IsMember(words))->option_text(shown);
}

std::string const *pick(CLI::App const &command, EitherWay const &value) {
    bool const optionGiven = command.count(std::string("--") + value.name) > 0;
    bool const positionalGiven = command.count(value.word) > 0;
    if (optionGiven && positionalGiven)
        throw UsageError{std::string("the ") + value.name + " is given twice (--" + value.name + " and a word)"};
    return optionGiven ? &value.option : positionalGiven ? &value.positional : nullptr;
}

std::size_t textWeight(std::string const &text) {
    std::size_t weight = 0;
    for (char const c : text) {
        switch (c) {
        case '&': weight += 3; break;
        case '\r': weight += 6; break;
        case '\n':
        case '\\':
        case '<':
        case '>': weight += 2; break;
        default: weight += 1;
        }
    }
    return weight;
}

void checkTextsFit(std::vector<std::string> const &texts) {
    std::size_t weight = 0;
    for (std::string const &text : texts) weight += textWeight(text);
    if (weight > kTextBudget)
        throw UsageError{"the texts of this dialog are too long: they weigh " + std::to_string(weight) + " bytes where " +
                         std::to_string(kTextBudget) + " fit (see man morlank)"};
}

}  // namespace morlank
