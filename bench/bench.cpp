// gulvex_bench: what a dialog call costs on top of the programs it must run,
// and what the library keeps between calls.
//
// Every figure is a ratio against the same work done directly, measured in
// the same run: with popen (a shell) and, as the physical limit, starting the
// dialog program itself with posix_spawn (no shell):
//   cached call  a message box and an input box once the probes are cached,
//                against popen of the very command line the library traced
//                and against one spawn of the stand-in program;
//   cold call    the first calls of a fresh process, against popen of the
//                probe lines the backend order prescribes (each probe in a
//                shell, as "command -v NAME" and the like) plus the dialog
//                line, against a fresh process's first spawn of the
//                stand-in, and against a cached call of the same process;
//                the processes each side starts (strace);
//   memory       the heap the library holds after a 1 MiB and after a short
//                multiple-selection open-file answer;
//   scale        an open dialog answering 10 000 files against the program
//                printing them, and a 100 kB message against a 100-byte one.
// The library keeps its probe answers for the life of the process, so each
// measurement runs in a child (this program again, in a child role) that
// starts with empty caches.  This process itself never calls the library.
#include "harness.hpp"

#include "gulvex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits.h>
#include <malloc.h>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace bench {
namespace {

// ---------------------------------------------------------------- scenarios

enum class Dialog { Message, Input };
enum class Finish {
    Command,  // the dialog runs one command line
    Console,  // the dialog is the library's own prompt on the terminal
    Nothing,  // no program and no terminal: the call answers at once and prints nothing
};

struct Step {
    Dialog dialog;
    std::vector<std::string> probes;  // the probe lines this call must run, in order
    Finish finish;
    char const *expected;  // the call's answer
    int firstOf = -1;      // this step repeats step firstOf with every probe cached
};

struct Scenario {
    char const *name;
    Place place;
    bool terminal;      // standard input and output on a pseudo-terminal (else a pipe and a file)
    char const *input;  // what is typed, or fed through the pipe
    std::vector<Step> steps;
};

std::string presence(char const *name) { return std::string("command -v ") + name + " 2>/dev/null "; }

std::vector<std::string> presences(std::vector<char const *> const &names) {
    std::vector<std::string> lines;
    for (char const *name : names) lines.push_back(presence(name));
    return lines;
}

// The targets a first call is held to against a cached call of the same
// process: a dialog program's first call at most 1.5 times the cached one;
// the console prompt, with no dialog program, at most 1 ms more.
constexpr double kFirstCallRatio = 1.5;
constexpr double kFirstConsoleExtraNs = 1e6;

// The probes follow the backend orders of the message box and the input
// box.  A presence test runs before the graphic gate, so without a display
// every graphic program in the order is still looked up once.  The curses
// programs are off by default and cost nothing; without a display no
// terminal window is offered, so no emulator (nor bash for it) is looked for.
std::vector<Scenario> const &scenarios() {
    // On a terminal, the graphic rows down to xmessage, then the console
    // prompt: the notification rows stand in for a message box only outside
    // a terminal.  The input box first looks up the same names: its own rows
    // down to python2, then the console warning, a message box, adds
    // xmessage before its prompt.
    static std::vector<char const *> const onTerminal = {
        "osascript", "zenity", "kdialog", "matedialog", "qarma",   "yad",     "gxmessage",
        "gmessage",  "gdialog", "Xdialog", "python3",   "python2", "xmessage"};
    // With no terminal at all, the input box finds no row, and the console
    // warning's message box goes on through the notification rows before
    // its prompt, which answers at once.
    static std::vector<char const *> const noTerminal = {
        "osascript", "zenity",  "kdialog", "matedialog", "qarma",    "yad",  "gxmessage", "gmessage",
        "gdialog",   "Xdialog", "python3", "python2",    "xmessage", "perl", "notify-send"};
    // zenity answers the kdialog row too (no KDE session: kdialog is not
    // looked up), then its version class and xprop for the attach option.
    static std::vector<std::string> const desktop = {presence("osascript"), presence("zenity"), "zenity --version",
                                                     presence("xprop")};
    // The same with zenity alone (the cached calls' PATH): xprop is looked up
    // and missing, so the dialog line has no attach option.
    static std::vector<std::string> const zenityOnly = desktop;
    // Without any dialog program python with tkinter serves: the rows
    // before it look their programs up, then the interpreter and its module.
    static std::vector<std::string> const python = [] {
        std::vector<std::string> lines = presences({"osascript", "zenity", "kdialog", "matedialog", "qarma", "yad",
                                                    "gxmessage", "gmessage", "gdialog", "Xdialog", "python3"});
        lines.push_back("python3 -S -c \"try:\n\timport tkinter;\nexcept:\n\tprint(0);\" 2>/dev/null");
        return lines;
    }();
    static std::vector<Scenario> const all = {
        {"bare PATH on a terminal",
         Place::Bare,
         true,
         "\ntyped\n\n",
         {{Dialog::Message, presences(onTerminal), Finish::Console, "1"},
          {Dialog::Input, {}, Finish::Console, "typed"},
          {Dialog::Message, {}, Finish::Console, "1", 0}}},
        {"bare PATH on a terminal, input box first (the warning, then the prompt)",
         Place::Bare,
         true,
         "\ntyped\n",
         {{Dialog::Input, presences(onTerminal), Finish::Console, "typed"}}},
        {"bare PATH, no terminal, input box first (no answer, nothing printed)",
         Place::Bare,
         false,
         "",
         {{Dialog::Input, presences(noTerminal), Finish::Nothing, "(null)"},
          {Dialog::Message, {}, Finish::Nothing, "0"}}},
        {"desktop PATH",
         Place::Desktop,
         false,
         "",
         {{Dialog::Message, desktop, Finish::Command, "1"}, {Dialog::Input, {}, Finish::Command, "typed"}}},
        {"desktop PATH, input box first", Place::Desktop, false, "", {{Dialog::Input, desktop, Finish::Command, "typed"}}},
        {"zenity PATH (zenity alone, as for the cached calls)",
         Place::Zenity,
         false,
         "",
         {{Dialog::Message, zenityOnly, Finish::Command, "1"}, {Dialog::Message, {}, Finish::Command, "1", 0}}},
        {"python PATH (tkinter, no dialog program)",
         Place::Python,
         false,
         "",
         {{Dialog::Message, python, Finish::Command, "1"}, {Dialog::Input, {}, Finish::Command, "typed"}}},
    };
    return all;
}

char const *dialogName(Dialog d) { return d == Dialog::Message ? "message box" : "input box"; }

std::string callLibrary(Dialog dialog) {
    if (dialog == Dialog::Message) return std::to_string(gulvex_messageBox("Bench", "A message", "ok", "info", 1));
    char const *answer = gulvex_inputBox("Bench", "A question", "default");
    return answer ? answer : "(null)";
}

// ------------------------------------------------------ the direct work

// A probe as the library runs it: one line read, then closed.
void runProbe(std::string const &line) {
    std::FILE *pipe = ::popen(line.c_str(), "r");
    if (!pipe) return;
    char buffer[1024];
    if (std::fgets(buffer, sizeof buffer, pipe)) {}
    ::pclose(pipe);
}

// A dialog line: read to the end, the last line kept.
std::string runDialog(std::string const &line) {
    std::FILE *pipe = ::popen(line.c_str(), "r");
    if (!pipe) return "";
    char buffer[1025];
    std::string last;
    while (std::fgets(buffer, sizeof buffer, pipe)) last = buffer;
    ::pclose(pipe);
    return last;
}

// The stand-in started as the dialog's program, without a shell.
std::vector<std::string> spawnArguments(Dialog dialog) {
    if (dialog == Dialog::Message)
        return {"zenity", "--info", "--title=Bench", "--no-wrap", "--text=A message", "--icon-name=dialog-information"};
    return {"zenity", "--entry", "--title=Bench", "--text=A question", "--entry-text=default"};
}

// A console dialog: what the library prints for it, then one line read.
void console(std::string const &text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    char buffer[1024];
    if (std::fgets(buffer, sizeof buffer, stdin)) {}
}

// -------------------------------------------------------------- child roles

Scenario const &scenarioNamed(std::string const &index) { return scenarios().at(std::stoul(index)); }

// Runs the scenario's calls in this fresh process; per step its time and
// the answer.  A marker before each step delimits it in an strace log.
int coldLibrary(Scenario const &s) {
    std::ostringstream out;
    for (Step const &step : s.steps) {
        marker();
        std::int64_t const start = nowNs();
        std::string const answer = callLibrary(step.dialog);
        out << nowNs() - start << ' ' << answer << '\n';
    }
    marker();
    report(out.str());
    return 0;
}

// The same calls done by hand: the prescribed probes, then the dialog line
// or the console exchange (the file holds one line or console text per
// step, NUL-separated).
int coldDirect(Scenario const &s, std::string const &linesFile) {
    std::string const all = readFile(linesFile);
    std::vector<std::string> lines;
    for (std::size_t pos = 0, end; (end = all.find('\0', pos)) != std::string::npos; pos = end + 1)
        lines.push_back(all.substr(pos, end - pos));
    std::ostringstream out;
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        Step const &step = s.steps[i];
        marker();
        std::int64_t const start = nowNs();
        for (std::string const &probe : step.probes) runProbe(probe);
        std::string const &line = i < lines.size() ? lines[i] : "";
        if (step.finish == Finish::Command) runDialog(line);
        else if (step.finish == Finish::Console) console(line);
        out << nowNs() - start << " -\n";
    }
    marker();
    report(out.str());
    return 0;
}

// A fresh process's first spawns of the stand-in, one per step.
int coldSpawn(Scenario const &s, std::string const &standin) {
    std::ostringstream out;
    for (Step const &step : s.steps) {
        std::int64_t const start = nowNs();
        bool const ran = spawnAndRead(standin, spawnArguments(step.dialog));
        out << nowNs() - start << ' ' << (ran ? "ran" : "failed") << '\n';
    }
    report(out.str());
    return 0;
}

// The calls, each step after a line "@@step" on standard output (a file):
// with gulvex_verbose set the trace lands there, without it exactly what
// the console dialogs print.
int recorded(Scenario const &s, bool verbose) {
    gulvex_verbose = verbose ? 1 : 0;
    std::ostringstream out;
    for (Step const &step : s.steps) {
        std::printf("@@step\n");
        std::fflush(stdout);
        out << callLibrary(step.dialog) << '\n';
        std::fflush(stdout);
    }
    report(out.str());
    return 0;
}

struct Trace {
    std::vector<std::vector<std::string>> presences;  // names looked up, per step
    std::vector<std::string> commands;                // the last lDialogString of each step ("" none)
};

// The texts after each "@@step" line.
std::vector<std::string> segments(std::string const &text) {
    std::vector<std::string> out;
    static constexpr char kMark[] = "@@step\n";
    for (std::size_t pos = text.find(kMark); pos != std::string::npos;) {
        std::size_t const start = pos + sizeof kMark - 1;
        pos = text.find(kMark, start);
        out.push_back(text.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
    }
    return out;
}

// The verbose output: each step after a line "@@step".  A command line
// may span lines (python scripts); it is the last thing a step traces.
Trace parseTrace(std::string const &text) {
    Trace trace;
    for (std::string const &segment : segments(text)) {
        std::vector<std::string> names;
        std::istringstream in(segment);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("detectPresence ", 0) == 0) names.push_back(line.substr(15, line.rfind(' ') - 15));
        trace.presences.push_back(names);
        std::string command;
        std::size_t const at = segment.rfind("lDialogString: ");
        if (at != std::string::npos && (at == 0 || segment[at - 1] == '\n')) {
            command = segment.substr(at + 15);
            if (!command.empty() && command.back() == '\n') command.pop_back();
        }
        trace.commands.push_back(command);
    }
    return trace;
}

// Captures what the library prints on standard output while `body` runs.
std::string captureOutput(std::string const &file, std::function<void()> const &body) {
    std::fflush(stdout);
    int const saved = ::dup(1);
    int const fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::close(fd);
    body();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    return readFile(file);
}

// Cached calls: one call of each dialog fills the caches and traces its
// command line; then rounds of library call, direct popen of that line and
// a spawn of the stand-in, in rotating order.
int cached(int rounds, std::string const &scratchFile, std::string const &standin) {
    std::string const text = captureOutput(scratchFile, [] {
        gulvex_verbose = 1;
        std::printf("@@step\n");
        callLibrary(Dialog::Message);
        std::printf("@@step\n");
        callLibrary(Dialog::Input);
        gulvex_verbose = 0;
    });
    Trace const trace = parseTrace(text);
    if (trace.commands.size() != 2 || trace.commands[0].empty() || trace.commands[1].empty()) {
        report("error no traced command line\n");
        return 1;
    }
    std::ostringstream out;
    Dialog const dialogs[] = {Dialog::Message, Dialog::Input};
    // The library's answers, and the last line the command itself prints.
    char const *const answers[] = {"1", "typed"};
    char const *const lastLines[] = {"1\n", "1typed\n"};
    for (int d = 0; d < 2; ++d) {
        std::vector<double> library, direct, spawned;
        int wrong = 0;
        for (int round = 0; round < rounds; ++round) {
            for (int third = 0; third < 3; ++third) {
                int const turn = (round + third) % 3;
                std::int64_t const start = nowNs();
                if (turn == 0) {
                    std::string const answer = callLibrary(dialogs[d]);
                    library.push_back(double(nowNs() - start));
                    wrong += answer != answers[d];
                } else if (turn == 1) {
                    std::string const last = runDialog(trace.commands[d]);
                    direct.push_back(double(nowNs() - start));
                    wrong += last != lastLines[d];
                } else {
                    bool const ran = spawnAndRead(standin, spawnArguments(dialogs[d]));
                    spawned.push_back(double(nowNs() - start));
                    wrong += !ran;
                }
            }
        }
        out << (d == 0 ? "message" : "input") << ' ' << median(library) << ' ' << median(direct) << ' '
            << pairedRatio(library, direct) << ' ' << wrong << ' ' << median(spawned) << ' '
            << pairedRatio(library, spawned) << ' ' << pairedRatio(direct, spawned) << '\n'
            << "line " << trace.commands[d] << '\n';
    }
    report(out.str());
    return 0;
}

// Memory: mallinfo2 before the first call and after each call, with the
// zenity stand-in answering from answers/file-selection, which links to
// answers/<answer> for each call in turn.
int memory(Scratch const &scratch) {
    std::string const current = scratch.dir("answers") + "/file-selection";
    auto inUse = [] {
        struct mallinfo2 const m = ::mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    auto heldFree = [] { return ::mallinfo2().fordblks; };
    std::size_t const baseline = inUse();
    std::ostringstream out;
    out << "baseline " << baseline << ' ' << heldFree() << '\n';
    for (char const *answer : {"short", "large", "short"}) {
        ::unlink(current.c_str());
        if (::symlink(answer, current.c_str()) != 0) return 1;
        char const *paths = gulvex_openFileDialog("Bench", nullptr, 0, nullptr, nullptr, 1);
        std::size_t const length = paths ? std::strlen(paths) : 0;
        std::size_t const usable = paths ? ::malloc_usable_size(const_cast<char *>(paths)) : 0;
        std::size_t const used = inUse();
        out << answer << ' ' << length << ' ' << usable << ' ' << (long long)used - (long long)baseline << ' '
            << heldFree() << '\n';
    }
    report(out.str());
    return 0;
}

// ------------------------------------------------------------ at scale

// An open dialog answering 10 000 files may cost at most 3 ms more than
// starting its program and reading what it prints; a 100 kB message at most
// 1.5 times a 100-byte one.
constexpr int kManyFiles = 10000;
constexpr double kManyFilesExtraNs = 3e6;
constexpr double kLongMessageRatio = 1.5;

// Lines of words, nothing the quote guard refuses or the shell expands, so
// that the same text can go through printf in a command line by hand.
std::string messageOf(std::size_t size) {
    static char const kWords[] = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor ";
    std::string out;
    while (out.size() < size) {
        out += kWords;
        if (out.size() % 4 == 1) out += '\n';
    }
    out.resize(size);
    return out;
}

struct ScaleLines {
    std::string open, longMessage;
};

// What the library traced for the open dialog and the long message box.
ScaleLines scaleLines(std::string const &scratchFile, std::string const &longText) {
    std::string const text = captureOutput(scratchFile, [&] {
        gulvex_verbose = 1;
        std::printf("@@step\n");
        gulvex_openFileDialog("Bench", nullptr, 0, nullptr, nullptr, 1);
        std::printf("@@step\n");
        gulvex_messageBox("Bench", longText.c_str(), "ok", "info", 1);
        gulvex_verbose = 0;
    });
    Trace const trace = parseTrace(text);
    if (trace.commands.size() != 2) return {};
    return {trace.commands[0], trace.commands[1]};
}

// The open dialog and the long message, each side in turn (order rotating):
//   open     library call; popen of its traced line read to the end; the
//            stand-in spawned, printing the files; the same spawn followed
//            by one permission check per path by hand;
//   message  library call with 100 kB; with 100 bytes; popen of the long
//            box's line with the text put back in it through printf.
int scale(Scratch const &scratch, int rounds, std::string const &standin, std::size_t expectedLength) {
    std::string const selection = scratch.dir("answers") + "/file-selection";
    ::unlink(selection.c_str());
    if (::symlink("many", selection.c_str()) != 0) return 1;
    std::string const longText = messageOf(100 * 1000), shortText = messageOf(100);
    ScaleLines const lines = scaleLines(scratch.dir("tmp") + "/scale-trace", longText);
    std::string const marker = "szAnswer=$(";
    std::size_t const at = lines.longMessage.find(marker);
    if (lines.open.empty() || at == std::string::npos) {
        report("error no traced command line\n");
        return 1;
    }
    std::string printed = lines.longMessage;
    printed.insert(at + marker.size(), "printf '%s' \"" + longText + "\" | ");
    std::vector<std::string> const spawnArgs = {"zenity", "--file-selection", "--multiple", "--title=Bench"};
    int wrong = 0;
    std::vector<double> library, direct, spawned, checked;
    for (int round = 0; round < rounds; ++round) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            int const turn = (round + quarter) % 4;
            std::int64_t const start = nowNs();
            if (turn == 0) {
                char const *answer = gulvex_openFileDialog("Bench", nullptr, 0, nullptr, nullptr, 1);
                library.push_back(double(nowNs() - start));
                wrong += !answer || std::strlen(answer) != expectedLength;
            } else if (turn == 1) {
                runDialog(lines.open);
                direct.push_back(double(nowNs() - start));
            } else if (turn == 2) {
                wrong += !spawnAndRead(standin, spawnArgs);
                spawned.push_back(double(nowNs() - start));
            } else {
                std::string output;
                wrong += !spawnAndRead(standin, spawnArgs, &output);
                int readable = 0;
                for (std::size_t from = 0, end; (end = output.find('\n', from)) != std::string::npos; from = end + 1) {
                    output[end] = '\0';
                    readable += ::faccessat(AT_FDCWD, output.c_str() + from, R_OK, AT_EACCESS) == 0;
                }
                checked.push_back(double(nowNs() - start));
                wrong += readable != kManyFiles;
            }
        }
    }
    std::vector<double> extra, extraOverPopen;
    for (std::size_t i = 0; i < library.size() && i < spawned.size() && i < direct.size(); ++i) {
        extra.push_back(library[i] - spawned[i]);
        extraOverPopen.push_back(library[i] - direct[i]);
    }
    std::ostringstream out;
    out << "open " << median(library) << ' ' << median(direct) << ' ' << median(spawned) << ' ' << median(checked)
        << ' ' << median(extra) << ' ' << median(extraOverPopen) << ' ' << wrong << '\n';

    wrong = 0;
    std::vector<double> longBox, shortBox, byHand;
    for (int round = 0; round < rounds * 4; ++round) {
        for (int third = 0; third < 3; ++third) {
            int const turn = (round + third) % 3;
            std::int64_t const start = nowNs();
            if (turn == 0) {
                wrong += gulvex_messageBox("Bench", longText.c_str(), "ok", "info", 1) != 1;
                longBox.push_back(double(nowNs() - start));
            } else if (turn == 1) {
                wrong += gulvex_messageBox("Bench", shortText.c_str(), "ok", "info", 1) != 1;
                shortBox.push_back(double(nowNs() - start));
            } else {
                wrong += runDialog(printed) != "1\n";
                byHand.push_back(double(nowNs() - start));
            }
        }
    }
    out << "message " << median(longBox) << ' ' << median(shortBox) << ' ' << median(byHand) << ' '
        << pairedRatio(longBox, shortBox) << ' ' << pairedRatio(byHand, shortBox) << ' ' << wrong << '\n';
    report(out.str());
    return 0;
}

int childRole(int argc, char **argv) {
    std::string const role = argv[2];
    if (role == "cold-library" && argc == 4) return coldLibrary(scenarioNamed(argv[3]));
    if (role == "cold-direct" && argc == 5) return coldDirect(scenarioNamed(argv[3]), argv[4]);
    if (role == "cold-spawn" && argc == 5) return coldSpawn(scenarioNamed(argv[3]), argv[4]);
    if (role == "trace" && argc == 4) return recorded(scenarioNamed(argv[3]), true);
    if (role == "console" && argc == 4) return recorded(scenarioNamed(argv[3]), false);
    if (role == "cached" && argc == 6) return cached(std::atoi(argv[3]), argv[4], argv[5]);
    if (role == "memory" && argc == 4) return memory(Scratch(argv[3], false));
    if (role == "scale" && argc == 7)
        return scale(Scratch(argv[3], false), std::atoi(argv[4]), argv[5], std::strtoul(argv[6], nullptr, 10));
    return 2;
}

// ------------------------------------------------------------ the parent

std::string selfPath() {
    char path[PATH_MAX];
    ssize_t const n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) throw std::runtime_error("cannot find this program");
    path[n] = '\0';
    return path;
}

std::string siblingPath(std::string const &self, char const *name) {
    return self.substr(0, self.rfind('/') + 1) + name;
}

std::vector<std::string> lines(std::string const &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct Options {
    int coldRuns = 41;
    int cachedRounds = 500;
    int scaleRounds = 40;
    bool countsRequired = false;  // a missing strace is a fault, not a figure left out
};

// A command line on one line of the report: line breaks and tabs shown
// as \n and \t.
std::string shown(std::string const &command) {
    std::string out;
    for (char c : command) out += c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
    return out;
}

// What the run found: figures above their targets (the machine's load can
// cause those), and faults of the measurement itself (wrong answers,
// process counts other than expected, probes other than the prescribed ones).
struct Tally {
    int above = 0;
    int faults = 0;
};
Tally tally;

// The figures held to a target, for the summary at the end of the run.
std::vector<std::string> targetLines;

void target(std::string const &what, std::string const &figure, bool met) {
    targetLines.push_back("  " + what + ": " + figure + (met ? "  ok" : "  ABOVE TARGET"));
}

char const *verdict(double ratio) {
    if (ratio <= 1.10) return "ok";
    ++tally.above;
    return "ABOVE 1.10";
}

std::string ms(double ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", ns / 1e6);
    return text;
}

std::string ratioText(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3fx", ratio);
    return text;
}

void cachedSection(std::string const &self, Scratch const &scratch, Options const &options) {
    std::printf("Cached call: zenity stand-in that answers at once, %d rounds of library call, direct popen of\n"
                "its command line and a spawn of the stand-in (posix_spawn, no shell) back to back (order\n"
                "rotating); median times, median of the paired ratios\n",
                options.cachedRounds);
    ChildResult const r = run({{self, "--child", "cached", std::to_string(options.cachedRounds),
                                scratch.dir("tmp") + "/cached-trace", scratch.dir("zenity") + "/zenity"},
                               scratch.environment(Place::Zenity),
                               "",
                               ""});
    for (std::string const &text : lines(r.report)) {
        if (text.rfind("line ", 0) == 0) {
            std::printf("    command line: %s\n", shown(text.substr(5)).c_str());
            continue;
        }
        std::istringstream in(text);
        std::string name;
        double library = 0, direct = 0, ratio = 0, spawned = 0, librarySpawn = 0, directSpawn = 0;
        int wrong = 0;
        in >> name >> library >> direct >> ratio >> wrong >> spawned >> librarySpawn >> directSpawn;
        if (name == "error") {
            std::printf("  %s\n", text.c_str());
            ++tally.faults;
            return;
        }
        tally.faults += wrong != 0;
        target(std::string("cached ") + (name == "message" ? "messageBox" : "inputBox") +
                   " / popen of its own line (<= 1.100x)",
               ratioText(ratio), ratio <= 1.10);
        std::printf("  %-12s library %s   popen %s   ratio %s  %s%s\n", name == "message" ? "messageBox" : "inputBox",
                    ms(library).c_str(), ms(direct).c_str(), ratioText(ratio).c_str(), verdict(ratio),
                    wrong ? "  (WRONG ANSWERS)" : "");
        std::printf("               spawn %s   library / spawn %s   popen / spawn %s\n", ms(spawned).c_str(),
                    ratioText(librarySpawn).c_str(), ratioText(directSpawn).c_str());
    }
    if (r.report.empty()) ++tally.faults;
}

void coldSection(std::string const &self, Scratch const &scratch, Options const &options) {
    std::printf("\nCold call: a fresh process each run, %d runs of each side back to back (order rotating);\n"
                "median times, median of the paired ratios; popen = the prescribed probe lines, each in a shell\n"
                "(\"command -v NAME\" and the like), plus the traced dialog line or the same console exchange;\n"
                "spawn = a fresh process's first spawn of the stand-in (posix_spawn, no shell); a repeated call\n"
                "is held to its process's first call: the first at most %.1fx the cached one, or at most\n"
                "%.0f ms more for the console prompt\n",
                options.coldRuns, kFirstCallRatio, kFirstConsoleExtraNs / 1e6);
    std::vector<std::string> const strace = straceCommand(scratch.dir("trace"), "t");
    std::string const standin = scratch.dir("zenity") + "/zenity";
    for (std::size_t index = 0; index < scenarios().size(); ++index) {
        Scenario const &s = scenarios()[index];
        std::string const id = std::to_string(index);
        std::vector<std::string> const env = scratch.environment(s.place);

        // The dialog lines, and the probes the library really ran, from its
        // trace; what the console dialogs print, from a run without it.
        std::string const traceFile = scratch.dir("tmp") + "/trace-" + id;
        run({{self, "--child", "trace", id}, env, s.input, traceFile, s.terminal});
        Trace const trace = parseTrace(readFile(traceFile));
        std::string const consoleFile = scratch.dir("tmp") + "/console-" + id;
        run({{self, "--child", "console", id}, env, s.input, consoleFile, s.terminal});
        std::vector<std::string> const printed = segments(readFile(consoleFile));
        std::string linesText;
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            bool const command = s.steps[i].finish == Finish::Command;
            std::vector<std::string> const &from = command ? trace.commands : printed;
            linesText += (i < from.size() ? from[i] : "") + '\0';
        }
        std::string const linesFile = scratch.dir("tmp") + "/lines-" + id;
        writeFile(linesFile, linesText);

        Child const library{{self, "--child", "cold-library", id}, env, s.input, "", s.terminal};
        Child const direct{{self, "--child", "cold-direct", id, linesFile}, env, s.input, "", s.terminal};
        Child const spawner{{self, "--child", "cold-spawn", id, standin}, env, "", "", s.terminal};
        std::size_t const steps = s.steps.size();
        std::vector<std::vector<double>> libraryNs(steps), directNs(steps), spawnNs(steps);
        int wrong = 0;
        for (int runIndex = 0; runIndex < options.coldRuns; ++runIndex) {
            for (int third = 0; third < 3; ++third) {
                int const turn = (runIndex + third) % 3;
                ChildResult const r = run(turn == 0 ? library : turn == 1 ? direct : spawner);
                auto &into = turn == 0 ? libraryNs : turn == 1 ? directNs : spawnNs;
                std::vector<std::string> const got = lines(r.report);
                for (std::size_t i = 0; i < steps; ++i) {
                    if (i >= got.size()) {
                        ++wrong;
                        continue;
                    }
                    std::istringstream in(got[i]);
                    double ns = 0;
                    std::string answer;
                    in >> ns >> answer;
                    into[i].push_back(ns);
                    if (turn == 0 && answer != s.steps[i].expected) ++wrong;
                    if (turn == 2 && answer != "ran") ++wrong;
                }
            }
        }

        // The processes the library and the popen side start, per call.
        std::vector<ProcessCount> libraryCount, directCount;
        if (!strace.empty()) {
            for (auto [child, prefix, out] : {std::tuple{library, "lib" + id, &libraryCount},
                                              std::tuple{direct, "dir" + id, &directCount}}) {
                std::vector<std::string> argv = straceCommand(scratch.dir("trace"), prefix);
                argv.insert(argv.end(), child.argv.begin(), child.argv.end());
                child.argv = argv;
                run(child);
                *out = countProcesses(scratch.dir("trace"), prefix);
            }
        }

        std::printf("  %s:\n", s.name);
        for (std::size_t i = 0; i < steps; ++i) {
            Step const &step = s.steps[i];
            double const lib = median(libraryNs[i]), dir = median(directNs[i]), spawned = median(spawnNs[i]);
            double const ratio = pairedRatio(libraryNs[i], directNs[i]);
            // A console exchange with every probe cached starts no process:
            // microseconds on both sides, where the ratio measures the first
            // run of code the process has not used before, not work added.
            bool const processFree = step.probes.empty() && step.finish != Finish::Command;
            std::string const what = step.firstOf >= 0 ? std::string(dialogName(step.dialog)) + " again"
                                                       : dialogName(step.dialog);
            std::printf("    %-17s probes %2zu  library %s  popen %s  ratio %s  %s\n", what.c_str(),
                        step.probes.size(), ms(lib).c_str(), ms(dir).c_str(), ratioText(ratio).c_str(),
                        processFree ? "(no process started: not held to the ratio)" : verdict(ratio));
            std::printf("                      spawn %s  library / spawn %s  popen / spawn %s\n",
                        ms(spawned).c_str(), ratioText(pairedRatio(libraryNs[i], spawnNs[i])).c_str(),
                        ratioText(pairedRatio(directNs[i], spawnNs[i])).c_str());
            if (step.firstOf >= 0) {
                std::size_t const first = static_cast<std::size_t>(step.firstOf);
                if (step.finish == Finish::Command) {
                    double const firstRatio = pairedRatio(libraryNs[first], libraryNs[i]);
                    bool const met = firstRatio <= kFirstCallRatio;
                    tally.above += !met;
                    std::printf("                      first call / this cached call %s  %s\n",
                                ratioText(firstRatio).c_str(), met ? "ok" : "ABOVE TARGET");
                    // What the first call costs beyond the cached one and one
                    // start of a program in a fresh process.
                    std::vector<double> beyond;
                    for (std::size_t k = 0; k < libraryNs[first].size() && k < libraryNs[i].size() &&
                                            k < spawnNs[first].size();
                         ++k)
                        beyond.push_back(libraryNs[first][k] - libraryNs[i][k] - spawnNs[first][k]);
                    std::printf("                      first call - this cached call - a first spawn %s\n",
                                ms(median(beyond)).c_str());
                    target(std::string("first message box / the cached one of that process (") + s.name + ", <= " +
                               ratioText(kFirstCallRatio) + ")",
                           ratioText(firstRatio), met);
                } else {
                    std::vector<double> extra;
                    for (std::size_t k = 0; k < libraryNs[first].size() && k < libraryNs[i].size(); ++k)
                        extra.push_back(libraryNs[first][k] - libraryNs[i][k]);
                    double const more = median(extra);
                    bool const met = more <= kFirstConsoleExtraNs;
                    tally.above += !met;
                    std::printf("                      first call - this cached call %s  %s\n", ms(more).c_str(),
                                met ? "ok" : "ABOVE TARGET");
                    target(std::string("first console prompt - the cached one (") + s.name + ", <= " +
                               ms(kFirstConsoleExtraNs) + ")",
                           "+" + ms(more), met);
                }
            }
            // The library starts a shell only for the dialog's command line;
            // the popen side one per probe line as well.
            int const libraryShells = step.finish == Finish::Command ? 1 : 0;
            int const popenShells = int(step.probes.size()) + libraryShells;
            if (i < libraryCount.size() && i < directCount.size()) {
                ProcessCount const &l = libraryCount[i], &d = directCount[i];
                bool const expected = l.shells == libraryShells && d.shells == popenShells;
                tally.faults += !expected;
                std::printf("                      processes %d (popen side %d), programs run %d (popen side %d), "
                            "shells %d (popen side %d)  %s\n",
                            l.processes, d.processes, l.programs, d.programs, l.shells, d.shells,
                            expected ? "as expected" : "UNEXPECTED");
            } else {
                std::printf("                      (strace not installed: processes not counted)\n");
            }
            // The presence tests the library traced must be the prescribed ones.
            std::vector<std::string> prescribed;
            for (std::string const &probe : step.probes)
                if (probe.rfind("command -v ", 0) == 0) prescribed.push_back(probe.substr(11, probe.find(' ', 11) - 11));
            if (i >= trace.presences.size() || trace.presences[i] != prescribed) {
                ++tally.faults;
                std::printf("                      the traced presence tests differ from the prescribed ones\n");
            }
            // A prompt shows on the terminal; without one the call has nobody
            // to ask and prints nothing.
            if (step.finish != Finish::Command) {
                bool const shown = i < printed.size() && !printed[i].empty();
                if (shown != (step.finish == Finish::Console)) {
                    ++tally.faults;
                    std::printf("                      %s\n", shown ? "printed with no terminal to print on"
                                                                  : "the console prompt printed nothing");
                }
            }
            if (step.finish == Finish::Command)
                std::printf("                      dialog line: %s\n",
                            i < trace.commands.size() ? shown(trace.commands[i]).c_str() : "(none traced)");
        }
        if (wrong) {
            ++tally.faults;
            std::printf("    %d wrong or missing answers\n", wrong);
        }
    }
}

// The files a large answer names: paths of realistic length, repeated
// until the answer is just under the 1 MiB the dialog reads.  The stand-in
// prints them one per line, as zenity does with a line break for its
// separator; the library joins them with "|".  Returns the length of each
// joined answer.
std::map<std::string, std::size_t> prepareMemoryAnswers(Scratch const &scratch) {
    std::vector<std::string> paths;
    for (int i = 0; i < 64; ++i) {
        std::string const path = scratch.dir("files") + "/holiday-pictures-2024-" + std::to_string(1000 + i) + ".jpg";
        writeFile(path, "x");
        paths.push_back(path);
    }
    std::string large;
    constexpr std::size_t kLimit = 1024 * 1024 - 1;  // with its line feed, exactly what the block holds
    for (std::size_t i = 0;; ++i) {
        std::string const &next = paths[i % paths.size()];
        if (large.size() + 1 + next.size() > kLimit) break;
        large += (large.empty() ? "" : "\n") + next;
    }
    std::string const small = paths[0] + "\n" + paths[1];
    writeFile(scratch.dir("answers") + "/large", large + "\n");
    writeFile(scratch.dir("answers") + "/short", small + "\n");
    return {{"short", small.size()}, {"large", large.size()}};
}

void memorySection(std::string const &self, Scratch const &scratch) {
    std::map<std::string, std::size_t> const expected = prepareMemoryAnswers(scratch);
    std::printf("\nMemory: multiple-selection open-file answers in one fresh process (mallinfo2: in use =\n"
                "uordblks + hblkhd, relative to before the first call; free = fordblks kept by malloc)\n");
    // Without the thread cache, freed small blocks count as free in
    // mallinfo2 instead of as in use, so "in use" is what is really held.
    std::vector<std::string> env = scratch.environment(Place::Zenity);
    env.push_back("GLIBC_TUNABLES=glibc.malloc.tcache_count=0");
    ChildResult const r = run({{self, "--child", "memory", scratch.root()}, env, "", ""});
    if (r.report.empty()) ++tally.faults;
    for (std::string const &text : lines(r.report)) {
        std::istringstream in(text);
        std::string what;
        in >> what;
        if (what == "baseline") {
            std::size_t used = 0, freeBytes = 0;
            in >> used >> freeBytes;
            std::printf("  before the first call: in use %zu bytes\n", used);
            continue;
        }
        long long length = 0, usable = 0, held = 0, freeBytes = 0;
        in >> length >> usable >> held >> freeBytes;
        std::printf("  after a %-5s answer: answer %7lld bytes, returned block usable %7lld, library holds %7lld "
                    "(block + %lld), malloc keeps %lld free\n",
                    what.c_str(), length, usable, held, held - usable, freeBytes);
        bool const whole = expected.count(what) && length == static_cast<long long>(expected.at(what));
        if (!whole) {
            ++tally.faults;
            std::printf("    (expected an answer of %zu bytes)\n", expected.count(what) ? expected.at(what) : 0);
        }
    }
}

// The files of the long answer: 10 000 in one folder, one per line as
// zenity prints them.  Returns the length of the answer joined by "|".
std::size_t prepareManyFiles(Scratch const &scratch) {
    std::string const folder = scratch.dir("files") + "/many";
    ::mkdir(folder.c_str(), 0700);
    std::string printed;
    std::size_t joined = 0;
    for (int i = 0; i < kManyFiles; ++i) {
        std::string const path = folder + "/holiday-pictures-2024-" + std::to_string(10000 + i) + ".jpg";
        int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) ::close(fd);
        printed += path + "\n";
        joined += path.size() + (i ? 1 : 0);
    }
    writeFile(scratch.dir("answers") + "/many", printed);
    return joined;
}

void scaleSection(std::string const &self, Scratch const &scratch, Options const &options) {
    std::size_t const expected = prepareManyFiles(scratch);
    int const rounds = options.scaleRounds;
    std::printf("\nAt scale: zenity stand-in alone, %d rounds of each side back to back (order rotating)\n", rounds);
    ChildResult const r = run({{self, "--child", "scale", scratch.root(), std::to_string(rounds),
                                scratch.dir("zenity") + "/zenity", std::to_string(expected)},
                               scratch.environment(Place::Zenity), "", ""});
    bool openSeen = false, messageSeen = false;
    for (std::string const &text : lines(r.report)) {
        std::istringstream in(text);
        std::string what;
        in >> what;
        if (what == "open") {
            double lib = 0, direct = 0, spawned = 0, checked = 0, extra = 0, overPopen = 0;
            int wrong = 0;
            in >> lib >> direct >> spawned >> checked >> extra >> overPopen >> wrong;
            openSeen = true;
            std::printf("  open dialog answering %d files (multiple selection, one per line):\n", kManyFiles);
            std::printf("    library %s  popen of its line %s  spawn of the program printing them %s\n", ms(lib).c_str(),
                        ms(direct).c_str(), ms(spawned).c_str());
            std::printf("    spawn and one permission check per path by hand %s\n", ms(checked).c_str());
            std::printf("    library - spawn %s  library - popen %s\n", ms(extra).c_str(), ms(overPopen).c_str());
            bool const met = extra <= kManyFilesExtraNs;
            tally.above += !met;
            target("open dialog answering 10 000 files - the program printing them (spawn), <= " +
                       ms(kManyFilesExtraNs),
                   "+" + ms(extra), met);
            if (wrong) {
                ++tally.faults;
                std::printf("    %d wrong answers\n", wrong);
            }
        } else if (what == "message") {
            double longBox = 0, shortBox = 0, byHand = 0, ratio = 0, byHandRatio = 0;
            int wrong = 0;
            in >> longBox >> shortBox >> byHand >> ratio >> byHandRatio >> wrong;
            messageSeen = true;
            std::printf("  message box with a 100 kB message (the text view) and a 100-byte one (the label):\n");
            std::printf("    library 100 kB %s  library 100 bytes %s  ratio %s\n", ms(longBox).c_str(),
                        ms(shortBox).c_str(), ratioText(ratio).c_str());
            std::printf("    its line with the text through printf in the shell %s  / 100 bytes %s\n",
                        ms(byHand).c_str(), ratioText(byHandRatio).c_str());
            bool const met = ratio <= kLongMessageRatio;
            tally.above += !met;
            target("100 kB message / 100-byte message, <= " + ratioText(kLongMessageRatio), ratioText(ratio), met);
            if (wrong) {
                ++tally.faults;
                std::printf("    %d wrong answers\n", wrong);
            }
        }
    }
    if (!openSeen || !messageSeen) {
        ++tally.faults;
        std::printf("  the scale figures are missing (%s)\n", r.report.c_str());
    }
}

}  // namespace
}  // namespace bench

int main(int argc, char **argv) {
    using namespace bench;
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return childRole(argc, argv);
    // The dialog lines send the error output they silence to descriptor 4,
    // which the library gives every line it runs: the lines run by popen
    // for comparison get it too (/dev/null).
    if (::fcntl(4, F_GETFD) < 0) {
        int const null = ::open("/dev/null", O_WRONLY);
        if (null >= 0 && null != 4) {
            ::dup2(null, 4);
            ::close(null);
        }
    }

    Options options;
    for (int i = 1; i < argc; ++i) {
        bool const smoke = std::strcmp(argv[i], "--smoke") == 0;
        if (smoke || std::strcmp(argv[i], "--quick") == 0) {
            options.coldRuns = 3;
            options.cachedRounds = 20;
            options.scaleRounds = 4;
            // In CI a missing strace fails the run, as a missing program
            // fails the tests there.
            char const *ci = std::getenv("CI");
            options.countsRequired = options.countsRequired || (smoke && ci && std::strcmp(ci, "true") == 0);
        } else {
            bool const help = std::strcmp(argv[i], "--help") == 0;
            std::fprintf(help ? stdout : stderr,
                         "usage: gulvex_bench [--quick | --smoke]\n"
                         "  Measures cached and cold dialog calls against popen of the same command lines\n"
                         "  and against starting the dialog program directly, the processes they start,\n"
                         "  the memory held between calls, and a 10 000-file answer and a 100 kB message.\n"
                         "  --quick  a few rounds only (the figures are rough)\n"
                         "  --smoke  the same as a check; with CI=true the process counts are required (strace)\n"
                         "  Exit status 1 only when the measurement itself went wrong.\n");
            return help ? 0 : 2;
        }
    }
    std::string const self = selfPath();
    Scratch const scratch(siblingPath(self, "gulvex_bench_standin"));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (options.countsRequired && straceCommand(scratch.dir("trace"), "t").empty()) {
        std::printf("strace is not installed: the processes cannot be counted\n");
        ++tally.faults;
    }
    cachedSection(self, scratch, options);
    coldSection(self, scratch, options);
    memorySection(self, scratch);
    scaleSection(self, scratch, options);
    std::printf("\nTargets, this run:\n");
    for (std::string const &line : targetLines) std::printf("%s\n", line.c_str());
    if (tally.above) std::printf("\n%d figure(s) above their targets: rerun on a quieter machine to tell load from cost\n", tally.above);
    else std::printf("\nevery figure within its target\n");
    if (tally.faults) std::printf("%d FAULT(S) in the measurement (see above)\n", tally.faults);
    // Only a fault of the measurement fails the run; ratios depend on the load.
    return tally.faults ? 1 : 0;
}
