// The one model every dialog's backend order is written in: a table of
// rows, each a backend (a program, or the prompt on this process's own
// terminal) with the question that selects it, and the dispatcher that
// picks the first usable row, answers a query with its word, or runs it.
//
//   using Row = Backend<Box>;
//   Row const kOrder[] = {
//       Row::command("zenity", Row::when<gvx_zenityPresent>, buildZenity),
//       Row::command("dialog", usableDialog, buildDialog).viaAnswerFiles().inTerminal(),
//       Row::ownTerminal("basicinput", [](Box const &) { return true; }).inTerminal(),
//   };
#pragma once

#include "core/call.hpp"
#include "core/cancel.hpp"
#include "core/outcome.hpp"
#include "core/runner.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gvx {

// How a chosen backend shows its dialog.
enum class Runs {
    Command,      // a shell command line; what it prints is the answer
    OwnTerminal,  // no command: the dialog's prompt on this process's terminal
    InProcess,    // no command: the library shows it itself (a D-Bus call), through the
                  // row's `show` or the dialog's entry point
};

// How a dialog shown in process ended.
struct InProcessAnswer {
    enum class Status {
        Answered,   // `text` is the answer, as a program would have printed it
        Cancelled,  // the user closed it (or the answer was refused)
        Failed      // it could not be shown: the next usable row is asked
    } status = Status::Failed;
    // The names chosen, each whole (one for a single choice).
    std::vector<std::string> names;
    // The one name of a single choice ("" when none).
    std::string single() const { return names.size() == 1 ? names.front() : std::string(); }
};

// No dialog-specific detail.
struct NoDetail {};

// One row of a backend order.  `Call` is what the dialog's builders take
// (the call's texts after the quote guard); `Detail` is what only this
// dialog's rows differ in (how the colour chooser reads an answer, ...).
template <class Call, class Detail = NoDetail>
struct Backend {
    using Usable = bool (*)(Call const &);
    using Build = std::string (*)(Call const &);
    // The command's standard input, when its builder left a text out of the
    // command line for the program to read there; nothing otherwise.
    using Input = std::optional<std::string> (*)(Call const &);
    using Show = InProcessAnswer (*)(Call const &);

    char const *word = "";    // left in gulvex_response by a query
    char const *program = nullptr;  // the program's name in a failure's message; null: the word
    Usable usable = nullptr;  // asks the probes that select the backend
    Build build = nullptr;    // asks the probes only its command needs, then calls its builder
    Input input = nullptr;    // null: the command reads the caller's standard input
    Show show = nullptr;      // Runs::InProcess: shows the dialog and gives its answer
    Runs runs = Runs::Command;
    bool answerFiles = false;  // the command passes its answer through the answer files
    bool showsWindow = true;   // a query answers "a window" (1, the marker); else 0 or null
    CancelStatuses cancels{};  // the exit statuses by which its program says "cancelled"
    Detail detail{};

    static constexpr Backend command(char const *word, Usable usable, Build build) {
        Backend row;
        row.word = word;
        row.usable = usable;
        row.build = build;
        return row;
    }
    // The question of a row that one probe answers alone, whatever the call:
    // Row::command("yad", Row::when<gvx_yadPresent>, build).
    template <auto probe>
    static bool when(Call const &) {
        return probe() != 0;
    }
    static constexpr Backend ownTerminal(char const *word, Usable usable) {
        Backend row;
        row.word = word;
        row.usable = usable;
        row.runs = Runs::OwnTerminal;
        return row;
    }
    // A row the dialog's entry point shows itself.
    static constexpr Backend inProcess(char const *word, Usable usable) {
        Backend row;
        row.word = word;
        row.usable = usable;
        row.runs = Runs::InProcess;
        return row;
    }
    // A row whose `show` shows the dialog and gives its answer.
    static constexpr Backend inProcess(char const *word, Usable usable, Show show) {
        Backend row = inProcess(word, usable);
        row.show = show;
        return row;
    }
    constexpr Backend viaAnswerFiles() const {
        Backend row = *this;
        row.answerFiles = true;
        return row;
    }
    constexpr Backend withInput(Input feed) const {
        Backend row = *this;
        row.input = feed;
        return row;
    }
    constexpr Backend inTerminal() const {
        Backend row = *this;
        row.showsWindow = false;
        return row;
    }
    // The command ends with its program's exit status, and these statuses
    // mean "cancelled": any other but 0 is a failure of the program.
    constexpr Backend cancelling(CancelStatuses statuses) const {
        Backend row = *this;
        row.cancels = statuses;
        return row;
    }
    // The program's name where the query word says more (zenity3: a zenity
    // that has a colour selection).
    constexpr Backend named(char const *name) const {
        Backend row = *this;
        row.program = name;
        return row;
    }
    constexpr Backend with(Detail value) const {
        Backend row = *this;
        row.detail = value;
        return row;
    }
};

// The first row whose backend is usable for this call, or null.  The rows'
// questions are asked in order and only until one answers yes, so a probe
// runs only when every backend above it was not usable.
template <class Row, std::size_t N, class Call>
Row const *firstUsable(Row const (&order)[N], Call const &call) {
    for (Row const &row : order)
        if (row.usable(call)) return &row;
    return nullptr;
}

// The first usable row after `after` (a row of `order`), or null: where a
// dialog goes on when an in-process row failed to show.
template <class Row, std::size_t N, class Call>
Row const *nextUsable(Row const (&order)[N], Row const *after, Call const &call) {
    for (Row const *row = after + 1; row != order + N; ++row)
        if (row->usable(call)) return row;
    return nullptr;
}

// Query mode: leaves the row's word in gulvex_response; true when the
// backend would show a window.
template <class Row>
bool answerQuery(Row const &row) {
    setResponse(row.word);
    return row.showsWindow;
}

// Runs a command line and reads the last line it prints, in reads of at most
// readSize-1 bytes.  With `answerFiles`, whatever stands at the answer paths
// (a link included) is removed first, so that the command creates its own
// files, and once the answer has been read nothing of it stays behind.
// `input`, when given, is the command's standard input.  A cancelled call
// ends the command and wipes the answer files all the same.
// `windowStatus`, when given, receives the status a terminal window's line
// left in the answer folder (see answerFilesRead).
LastLine runCommand(std::string const &command, bool answerFiles, std::size_t readSize,
                    std::optional<std::string_view> input = std::nullopt,
                    ProcessGroup group = ProcessGroup::Caller, std::optional<int> *windowStatus = nullptr);

// After the command of a row that passes its answer through the answer
// files has ended and its answer has been read: takes the status its line
// left there from inside a terminal window (none when it left none), and
// wipes every file of the folder.
std::optional<int> answerFilesRead();

// The process group of a row's command.  A window's program of a call that
// can be cancelled (a started dialog's) runs in a group of its own, which
// the cancel ends whole.  Every other command stays in the caller's group:
// a row on the terminal (the curses programs, the prompts in a terminal)
// reads from the terminal's foreground group, and the window of a blocking
// call gets the terminal's Ctrl-C with its caller, as any program the
// caller runs does.
template <class Row>
ProcessGroup groupOf(Row const &row) {
    return row.showsWindow && cancelDescriptor() >= 0 ? ProcessGroup::Own : ProcessGroup::Caller;
}

// Builds and runs the command of a chosen row (a Runs::Command row), and
// records a failure of its program for gulvex_lastError.
template <class Row, class Call>
LastLine runRow(Row const &row, Call const &call, std::size_t readSize) {
    std::optional<std::string> const input = row.input ? row.input(call) : std::nullopt;
    std::optional<std::string_view> view;
    if (input) view = *input;
    std::optional<int> windowStatus;
    LastLine line = runCommand(row.build(call), row.answerFiles, readSize, view, groupOf(row), &windowStatus);
    recordCommandEnd(row.program ? row.program : row.word,
                     {line.started, line.startError, line.status, line.errorLine, windowStatus}, row.cancels);
    return line;
}

}  // namespace gvx
